// Placeholder screen until the front end lands: shows which window this is and whether the
// back end answers, and publishes `invoke` the way the front end will.
const shell = window.__BRENVOLY_INTERNALS__;
window.invoke = shell.invoke;

const root = document.getElementById("root");

function line(className, text) {
  const element = document.createElement("p");
  element.className = className;
  element.textContent = text;
  return element;
}

const heading = document.createElement("h1");
heading.textContent = "Brenvoly Remote";
const status = line("placeholder-status", "Connecting to the back end…");
root.replaceChildren(heading, line("placeholder-window", `Window: ${shell.label}`), status);

shell.invoke("get_local_device_info").then(
  (device) => {
    status.textContent = `Back end ready, version ${device.appVersion}.`;
  },
  (failure) => {
    status.textContent = `Back end unavailable: ${typeof failure === "string" ? failure : JSON.stringify(failure)}`;
  },
);

shell.listen("host-lifecycle-exit", () => {
  status.textContent = "Exiting…";
});
