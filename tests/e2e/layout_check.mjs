// The layout check of the app tests: what sticks out of its box in a window's page as shown.

// What a user cannot see in full in the page as shown:
// - boxes wider inside than outside (text cut off with an ellipsis counts too);
// - boxes that clip their content and hold more than they show below (a line clamp counts too),
//   the window itself included when it does not scroll;
// - boxes that reach past the window's left or right edge;
// - drop-downs whose chosen entry is wider than the box that shows it.
// Hidden boxes and text meant only for assistive technology are skipped.
function overflowsInPage() {
  const describe = (element) =>
    `${element.tagName.toLowerCase()}${element.id ? `#${element.id}` : ""}${[...element.classList].map((name) => `.${name}`).join("")}` +
    ` "${(element.textContent ?? "").trim().slice(0, 40)}"`;
  const clips = (style) => style.overflowY === "hidden" || style.overflowY === "clip";
  const problems = [];
  const root = document.documentElement;
  const viewportWidth = root.clientWidth;
  const viewportHeight = root.clientHeight;
  if (root.scrollWidth > viewportWidth) problems.push(`the page scrolls sideways (${root.scrollWidth} > ${viewportWidth})`);
  // The body's overflow is the window's when the root leaves its own visible.
  const rootClips = clips(getComputedStyle(root));
  const windowClips = rootClips || clips(getComputedStyle(document.body));
  if (windowClips && root.scrollHeight > viewportHeight + 1) problems.push(`the page holds ${root.scrollHeight}px in the window's ${viewportHeight}px and cannot scroll`);

  // A drop-down sized to its chosen entry alone, with the same rules, answers the width it needs.
  const widthNeeded = (select) => {
    const probe = select.cloneNode(false);
    probe.removeAttribute("id");
    probe.append(new Option(select.selectedOptions[0]?.text ?? ""));
    Object.assign(probe.style, { position: "fixed", visibility: "hidden", width: "auto", minWidth: "0", maxWidth: "none" });
    select.after(probe);
    const width = probe.getBoundingClientRect().width;
    probe.remove();
    return width;
  };

  for (const element of document.body.querySelectorAll("*")) {
    if (element.closest(".sr-only, [hidden], svg")) continue;
    const box = element.getBoundingClientRect();
    if (box.width === 0 || box.height === 0) continue;
    const style = getComputedStyle(element);
    if (style.visibility === "hidden" || style.display === "contents") continue;
    // An input's own text may be longer than the field; the field shows it by scrolling.
    const typed = element.matches("input, textarea");
    if (!typed && element.clientWidth > 0 && element.scrollWidth > element.clientWidth + 1) {
      problems.push(`${describe(element)} holds ${element.scrollWidth}px in ${element.clientWidth}px`);
    }
    const clipsOwnContent = clips(style) && (rootClips || element !== document.body);
    if (!typed && clipsOwnContent && element.clientHeight > 0 && element.scrollHeight > element.clientHeight + 1) {
      problems.push(`${describe(element)} cuts its content at the bottom: ${element.scrollHeight}px high in ${element.clientHeight}px`);
    }
    if (element.matches("select")) {
      const needed = widthNeeded(element);
      if (needed > box.width + 1) problems.push(`${describe(element)} shows its choice "${element.selectedOptions[0]?.text}" (${Math.round(needed)}px) in ${Math.round(box.width)}px`);
    }
    if (box.left < -1) problems.push(`${describe(element)} starts at ${Math.round(box.left)}px, past the window's left edge`);
    if (box.right > viewportWidth + 1) problems.push(`${describe(element)} reaches ${Math.round(box.right)}px, past the window's right edge at ${viewportWidth}px`);
  }
  return problems;
}

// Each problem as a line naming the element; none when the page fits.
export function layoutProblems(page) {
  return page.evaluate(overflowsInPage);
}
