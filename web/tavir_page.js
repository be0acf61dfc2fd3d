// The page around the program: the terminal widget, the run's host (keys
// in, drawing out, the printer, the end), the controls for the keys the
// browser keeps, the printout, and the service worker.
"use strict";

(() => {
  const columns = 80;
  const rows = 25;
  // The narrowest cell that stays readable; a narrower screen scrolls.
  const narrowestCell = 7;

  const notice = document.getElementById("notice");
  const frame = document.getElementById("screen-frame");
  const ended = document.getElementById("ended");
  const endedText = document.getElementById("ended-text");
  const printButton = document.getElementById("print");
  const printout = document.getElementById("printout");

  if (location.protocol === "file:") {
    notice.textContent =
      "This page must come from a web server (see the README): a browser runs no program from a file:// page.";
    return;
  }

  // Attribute 7, light grey on black, is the terminal's own colours.
  const terminal = new Terminal({
    cols: columns,
    rows,
    scrollback: 0,
    fontFamily: '"DejaVu Sans Mono", "Liberation Mono", Menlo, Consolas, monospace',
    fontSize: 16,
    theme: { background: "#000000", foreground: "#aaaaaa", cursor: "#aaaaaa", cursorAccent: "#000000" },
    cursorStyle: "underline",
    // The program's bytes are drawn as they are: it places every line itself.
    convertEol: false,
  });
  terminal.open(document.getElementById("screen"));

  // The font size that makes 80 columns fill the width, cells no narrower
  // than the readable least.
  function fitWidth() {
    const screen = frame.querySelector(".xterm-screen");
    const cell = screen.getBoundingClientRect().width / columns;
    if (!cell) return;
    const fitting = (frame.clientWidth - 2) / columns;
    const exact = terminal.options.fontSize * (Math.max(narrowestCell, fitting) / cell);
    // In quarter points: down to fit the width, up to stay readable.
    const size = fitting >= narrowestCell ? Math.floor(exact * 4) / 4 : Math.ceil(exact * 4) / 4;
    if (Math.abs(size - terminal.options.fontSize) >= 0.25) terminal.options.fontSize = size;
  }
  // The view follows the cursor where the screen is wider than the frame.
  function followCursor() {
    if (frame.scrollWidth <= frame.clientWidth) return;
    const cell = frame.scrollWidth / columns;
    const x = terminal.buffer.active.cursorX * cell;
    if (x < frame.scrollLeft || x > frame.scrollLeft + frame.clientWidth - cell)
      frame.scrollLeft = Math.max(0, x - frame.clientWidth / 2);
  }
  for (let i = 0; i < 3; i++) fitWidth();
  window.addEventListener("resize", () => {
    for (let i = 0; i < 3; i++) fitWidth();
  });
  terminal.onCursorMove(followCursor);
  terminal.onBell(() => window.tavirPage.bells++);

  document.getElementById("screen-reader").addEventListener("change", (event) => {
    terminal.options.screenReaderMode = event.target.checked;
  });

  // Typed bytes wait here until the run takes them.
  const encoder = new TextEncoder();
  let typed = [];
  let wakeWaiter = null;
  function type(text) {
    typed.push(...encoder.encode(text));
    if (wakeWaiter) wakeWaiter();
  }
  terminal.onData(type);
  terminal.onBinary((data) => {
    for (let i = 0; i < data.length; i++) typed.push(data.charCodeAt(i) & 0xff);
    if (wakeWaiter) wakeWaiter();
  });
  // An on-page key gives its bytes as the terminal would, and leaves the
  // focus on the terminal so that typing goes on there.
  for (const button of document.querySelectorAll("[data-send]")) {
    button.addEventListener("mousedown", (event) => event.preventDefault());
    button.addEventListener("click", () => {
      type(button.dataset.send);
      terminal.focus();
    });
  }

  // The printer's text: each form feed ends a page.
  let glyphs = null;
  let printed = [];
  function printedText() {
    let text = "";
    for (let i = 0; i < printed.length; i++) {
      const byte = printed[i];
      if (byte === 13 && printed[i + 1] === 10) continue;
      if (byte === 10 || byte === 12) text += String.fromCharCode(byte);
      else text += glyphs[byte];
    }
    return text;
  }
  function showPrintout() {
    printout.replaceChildren();
    const pages = printedText().split("\f");
    if (pages.length > 1 && pages[pages.length - 1].trim() === "") pages.pop();
    for (const page of pages) {
      const pre = document.createElement("pre");
      pre.textContent = page.replace(/^\n/, "");
      printout.append(pre);
    }
    printButton.hidden = printed.length === 0;
  }
  printButton.addEventListener("click", () => window.print());

  // The page's head has started compiling the module as it comes in,
  // while the scripts still load.
  const wasm = window.tavirModule ?? WebAssembly.compileStreaming(fetch("tavir.wasm"));

  function startRun() {
    ended.hidden = true;
    typed = [];
    printed = [];
    showPrintout();
    terminal.reset();
    terminal.focus();
    notice.textContent = "";
    let module = null;
    const host = {
      isConsole: () => true,
      inputByte: () => -1,
      writeOutput: (bytes) => terminal.write(bytes),
      writeTerminal: (bytes) => terminal.write(bytes),
      takeTyped: (capacity) => {
        const taken = typed.splice(0, capacity);
        return Uint8Array.from(taken);
      },
      waitTyped: (timeout) =>
        new Promise((resolve) => {
          let timer = null;
          const wake = () => {
            wakeWaiter = null;
            if (timer !== null) clearTimeout(timer);
            resolve();
          };
          if (typed.length > 0) return resolve();
          wakeWaiter = wake;
          if (timeout >= 0) timer = setTimeout(wake, timeout);
        }),
      discardTyped: () => {
        typed = [];
      },
      printerByte: (byte) => printed.push(byte),
      printerDocument: () => showPrintout(),
      runEnded: (status) => {
        // The last drawing is in the widget once its writes are done.
        terminal.write("", () => {
          endedText.textContent = `The program has ended (exit status ${status}).`;
          ended.hidden = false;
          notice.textContent = "The program has ended.";
          document.getElementById("start-again").focus();
          window.tavirPage.runs.push(status);
        });
      },
    };
    createTavir({
      tavirHost: host,
      instantiateWasm: (imports, receive) => {
        wasm
          .then((compiled) => WebAssembly.instantiate(compiled, imports).then((instance) => receive(instance, compiled)))
          .catch(showFailure);
        return {};
      },
      print: (text) => console.log(text),
      printErr: (text) => console.error(text),
      onAbort: (what) => showFailure(new Error(`the program stopped: ${what}`)),
    }).then((instance) => {
      module = instance;
      if (!glyphs) glyphs = Array.from({ length: 256 }, (_, code) => module.UTF8ToString(module._tavir_glyph(code)));
    }, showFailure);
  }
  function showFailure(error) {
    notice.textContent = `The program could not run in this browser: ${error.message}`;
  }
  document.getElementById("start-again").addEventListener("click", startRun);

  // For the page's own tests, and for anyone who wants the text: the screen
  // as 25 rows of 80 characters, and the printer's text.
  window.tavirPage = {
    terminal,
    runs: [],
    bells: 0,
    screenRows: () =>
      Array.from({ length: rows }, (_, row) => terminal.buffer.active.getLine(row).translateToString(false, 0, columns)),
    printedText,
    // For the page's own additions: keys typed as a person types them, and
    // the program's glyph for each code (null until the program is loaded).
    type,
    glyphs: () => glyphs,
  };

  startRun();

  // Once the page has loaded (the module with it), so that the worker's
  // copies are revalidations and never a second download.
  if ("serviceWorker" in navigator) {
    window.addEventListener("load", () => {
      navigator.serviceWorker.register("service_worker.js").catch((error) => {
        notice.textContent = `Offline use is not available here: ${error.message}`;
      });
    });
  }
})();
