// Runs in every window before the page's own scripts. The shell wraps it as
//   (function () { <qwebchannel.js> ; (<this file>)(windowLabel, linkOpener, QWebChannel); })()
// so nothing but the frozen internals object reaches the page's global scope.
(windowLabel, linkOpener, QWebChannel) => {
  "use strict";

  const pendingCalls = new Map();
  const eventHandlers = new Map();
  const unsentCalls = [];
  let bridge = null;
  let nextId = 1;

  function send(id, command, argumentsJson) {
    if (bridge) bridge.invoke(id, command, argumentsJson);
    else unsentCalls.push([id, command, argumentsJson]);
  }

  function invoke(command, args = {}) {
    let argumentsJson;
    try {
      argumentsJson = JSON.stringify(args);
    } catch (error) {
      return Promise.reject(`invalid args for command \`${command}\`: ${error}`);
    }
    return new Promise((resolve, reject) => {
      const id = nextId++;
      pendingCalls.set(id, { resolve, reject });
      send(id, String(command), argumentsJson ?? "{}");
    });
  }

  function unlisten(event, eventId) {
    eventHandlers.delete(eventId);
    return invoke("plugin:event|unlisten", { event, eventId });
  }

  // Resolves with a function that stops listening, once the shell has accepted the listener.
  async function listen(event, handler) {
    const eventId = nextId++;
    eventHandlers.set(eventId, { event, handler });
    try {
      await invoke("plugin:event|listen", { event, handler: eventId });
    } catch (failure) {
      eventHandlers.delete(eventId);
      throw failure;
    }
    return () => unlisten(event, eventId);
  }

  function deliverReply(id, succeeded, json) {
    const call = pendingCalls.get(id);
    if (!call) return;
    pendingCalls.delete(id);
    (succeeded ? call.resolve : call.reject)(JSON.parse(json));
  }

  function deliverEvent(event, payloadJson) {
    const payload = JSON.parse(payloadJson);
    for (const [id, listener] of eventHandlers) {
      if (listener.event !== event) continue;
      try {
        listener.handler({ event, id, payload });
      } catch (error) {
        console.error(error);
      }
    }
  }

  // A link meant for a new window, or clicked with Ctrl or Shift, opens in the system's
  // default handler instead of the app's window.
  function openLinksOutside(event) {
    if (event.button !== 0 || event.metaKey || event.altKey) return;
    const anchor = event.target instanceof Element ? event.target.closest("a[href]") : null;
    if (!(anchor instanceof HTMLAnchorElement)) return;
    if (!(anchor.target === "_blank" || event.ctrlKey || event.shiftKey)) return;
    if (!["http:", "https:", "mailto:", "tel:"].includes(anchor.protocol)) return;
    event.preventDefault();
    invoke("plugin:opener|open_url", { url: anchor.href }).catch((failure) => console.error(failure));
  }

  if (typeof qt !== "undefined" && qt.webChannelTransport) {
    new QWebChannel(qt.webChannelTransport, (channel) => {
      bridge = channel.objects.bridge;
      bridge.replied.connect(deliverReply);
      bridge.eventEmitted.connect(deliverEvent);
      for (const call of unsentCalls.splice(0)) bridge.invoke(...call);
    });
  }
  if (linkOpener) window.addEventListener("click", openLinksOutside, true);

  Object.defineProperty(window, "__BRENVOLY_INTERNALS__", {
    value: Object.freeze({ label: windowLabel, invoke, listen, unlisten }),
  });
}
