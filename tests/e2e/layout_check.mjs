// The layout check of the app tests: what sticks out of its box in a window's page as shown.

// What sticks out of its box in the page as shown: boxes wider inside than outside, and boxes
// that reach past the window's right edge. Text cut off with an ellipsis counts too, since its
// box is wider inside. Hidden boxes and text meant only for assistive technology are skipped.
function overflowsInPage() {
  const describe = (element) =>
    `${element.tagName.toLowerCase()}${element.id ? `#${element.id}` : ""}${[...element.classList].map((name) => `.${name}`).join("")}` +
    ` "${(element.textContent ?? "").trim().slice(0, 40)}"`;
  const problems = [];
  const viewportWidth = document.documentElement.clientWidth;
  if (document.documentElement.scrollWidth > viewportWidth) problems.push(`the page scrolls sideways (${document.documentElement.scrollWidth} > ${viewportWidth})`);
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
    if (box.right > viewportWidth + 1) problems.push(`${describe(element)} reaches ${Math.round(box.right)}px, past the window's ${viewportWidth}px`);
  }
  return problems;
}

// Each problem as a line naming the element; none when the page fits.
export function layoutProblems(page) {
  return page.evaluate(overflowsInPage);
}
