// The page bridge: installed by the page host as the first script of every
// page, it gives the page `nativeBridge` (invoke, listen, ownWindow) over the
// host's routes. The host writes the secret that names the page's window
// in place of the window token below.
//
// Replies: a 2xx answer carries the JSON reply, any other the bare error text.
// The bridge's own failures, and the host's refusals that are no command's
// answer, reach the page in Vietnamese like the rest of it; the commands'
// texts pass as they are.
// Events come over one EventSource per page; its first message names the
// stream, under which `listen` registers each event name with the host, so
// that a settled `listen` means that the host delivers the event.
(() => {
  "use strict";
  const windowToken = "@QUILLON_WINDOW_TOKEN@";
  const origin = location.origin;

  const HOST_TEXTS = new Map([
    ["Forbidden", "Quillon không nhận trang này nữa (trang của một lần mở trước): hãy mở lại cửa sổ cấu hình từ Quillon"],
    ["The program is closing", "Quillon đang thoát"],
    ["The program is not ready", "Quillon chưa sẵn sàng"],
    ["The program did not answer in time", "Quillon không trả lời kịp"],
  ]);

  async function post(path, body) {
    let response;
    try {
      response = await fetch(path, {
        method: "POST",
        headers: { "Content-Type": "application/json", "X-Quillon-Window": windowToken },
        body: JSON.stringify(body),
        credentials: "same-origin",
        cache: "no-store",
      });
    } catch (error) {
      throw "Không liên lạc được với Quillon (chương trình đã thoát?)";
    }
    const text = await response.text();
    if (!response.ok) throw HOST_TEXTS.get(text) || text;
    return text;
  }

  async function invoke(command, args) {
    const body = { command: String(command) };
    if (args !== undefined && args !== null) body.args = args;
    return JSON.parse(await post("/__bridge/invoke", body));
  }

  const handlers = new Map();  // event name -> Set of handler functions
  let streamId = null;
  let streamReady = null;

  function deliver(event, payload) {
    const set = handlers.get(event);
    if (!set) return;
    for (const handler of [...set]) {
      try { handler({ event, payload }); } catch (error) { console.error(error); }
    }
  }

  function openStream() {
    if (streamReady) return streamReady;
    streamReady = new Promise((resolve, reject) => {
      const source = new EventSource("/__bridge/events?window=" + encodeURIComponent(windowToken));
      source.onmessage = (message) => {
        let data;
        try { data = JSON.parse(message.data); } catch { return; }
        if (data.event !== "__stream") return deliver(data.event, data.payload);
        const reopened = streamId !== null;
        streamId = data.payload.stream;
        resolve();
        // A stream reopened after a lost connection is a new one for the host.
        if (reopened) for (const event of handlers.keys()) post("/__bridge/listen", { stream: streamId, event }).catch(console.error);
      };
      source.onerror = () => {
        if (source.readyState !== EventSource.CLOSED) return;  // the browser reconnects by itself
        streamId = null;
        streamReady = null;
        reject("Không mở được kênh sự kiện của Quillon");
      };
    });
    return streamReady;
  }

  async function listen(event, handler) {
    if (typeof handler !== "function") throw "listen cần một hàm xử lý";
    const name = String(event);
    // The handler is in place before the host is asked, so that an event the
    // host sends as soon as it registers the stream finds it.
    if (!handlers.has(name)) handlers.set(name, new Set());
    handlers.get(name).add(handler);
    try {
      await openStream();
      await post("/__bridge/listen", { stream: streamId, event: name });
    } catch (error) {
      const set = handlers.get(name);
      if (set && set.delete(handler) && set.size === 0) handlers.delete(name);
      throw error;
    }
    return async () => {
      const set = handlers.get(name);
      if (!set || !set.delete(handler) || set.size > 0) return;
      handlers.delete(name);
      await post("/__bridge/unlisten", { stream: streamId, event: name });
    };
  }

  const WINDOW_OPERATIONS = ["hide", "show", "close", "minimize", "maximize", "unmaximize",
    "setFocus", "center", "setSize", "setPosition", "setAlwaysOnTop", "setIgnoreCursorEvents"];

  function ownWindow() {
    const operations = {};
    for (const operation of WINDOW_OPERATIONS)
      operations[operation] = () => post("/__bridge/window", { operation }).then(() => undefined);
    return Object.freeze(operations);
  }

  // The desktop draws some windows itself (the on-screen display) in the
  // theme that the pages show, which they keep in their storage: it hears of
  // the theme each time the page sets it on its root element (at start-up and
  // at every switch), so that the bridge need not know how the pages keep it.
  // Reports go one at a time, so that the last one is the one that stays.
  let reportedTheme = null;
  let themeReports = Promise.resolve();

  function reportShownTheme() {
    const theme = document.documentElement.getAttribute("data-theme") === "light" ? "light" : "dark";
    if (theme === reportedTheme) return;
    reportedTheme = theme;
    themeReports = themeReports
      .then(() => post("/__bridge/theme", { theme }))
      .catch((error) => console.error("The theme did not reach the program: " + String(error)));
  }
  new MutationObserver(reportShownTheme).observe(document.documentElement, {
    attributes: true,
    attributeFilter: ["data-theme"],
  });

  // The pages never leave the program's own origin.
  function isForeign(url) {
    try { return new URL(url, location.href).origin !== origin; } catch { return true; }
  }
  for (const type of ["click", "auxclick"]) {
    document.addEventListener(type, (event) => {
      const link = event.target && event.target.closest ? event.target.closest("a[href]") : null;
      if (link && isForeign(link.href)) event.preventDefault();
    }, true);
  }
  const openWindow = window.open;
  window.open = (url, ...rest) => (url !== undefined && isForeign(url) ? null : openWindow.call(window, url, ...rest));

  Object.defineProperty(window, "nativeBridge", {
    value: Object.freeze({ invoke, listen, ownWindow }),
    writable: false,
    configurable: false,
  });
})();
