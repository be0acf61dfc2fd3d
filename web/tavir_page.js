// The page around the program: the terminal widget with its scrollback,
// the run's host (keys in, drawing out, the printer, the end), copy and
// paste, the controls for the keys the browser keeps, the printout, and the
// service worker.
"use strict";

(() => {
  const columns = 80;
  // The program's least: its introduction's fixed rows and the bottom row.
  const leastRows = 15;
  // A chart with its title, headings and closing question, and the bottom
  // row: the font is made small enough for this many rows, as long as the
  // cells stay at least `leastCellHeight` high.
  const chartRows = 39;
  const leastCellHeight = 15;
  const largestFont = 24;
  // The narrowest cell that stays readable; a narrower screen scrolls.
  const narrowestCell = 7;
  const scrollbackLines = 5000;

  const notice = document.getElementById("notice");
  const frame = document.getElementById("screen-frame");
  const keys = document.getElementById("keys");
  const ended = document.getElementById("ended");
  const endedText = document.getElementById("ended-text");
  const startAgain = document.getElementById("start-again");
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
    rows: 25,
    scrollback: scrollbackLines,
    fontFamily: '"DejaVu Sans Mono", "Liberation Mono", Menlo, Consolas, monospace',
    fontSize: 16,
    theme: { background: "#000000", foreground: "#aaaaaa", cursor: "#aaaaaa", cursorAccent: "#000000" },
    cursorStyle: "underline",
    // The program's bytes are drawn as they are: it places every line itself.
    convertEol: false,
  });
  terminal.open(document.getElementById("screen"));
  const screenElement = frame.querySelector(".xterm-screen");

  // Typed bytes wait here until the run takes them; a waiting run wakes
  // when there are some, or when the screen's rows change.
  const encoder = new TextEncoder();
  let typed = [];
  let wakeWaiter = null;
  let typedCount = 0;
  // Set by a resize: the repaint that follows is not told again.
  let skipTelling = false;
  function wake() {
    if (wakeWaiter) wakeWaiter();
  }

  // --- The screen's size -------------------------------------------------

  function cellSize() {
    const box = screenElement.getBoundingClientRect();
    return { width: box.width / columns, height: box.height / terminal.rows };
  }
  // The height the screen may take: the window's, less what is above the
  // screen and, when the key bar is below it, the key bar (what comes after
  // the keys may be scrolled to).
  function spaceForScreen() {
    const view = window.innerHeight;
    const frameBox = frame.getBoundingClientRect();
    const top = frameBox.top + window.scrollY;
    const extra = frame.offsetHeight - screenElement.getBoundingClientRect().height;
    const keysBox = keys.getBoundingClientRect();
    const below = keysBox.top >= frameBox.bottom - 1 ? keysBox.bottom - frameBox.bottom : 0;
    return view - top - extra - below - 4;
  }
  function setFont(size) {
    if (Math.abs(size - terminal.options.fontSize) >= 0.125) terminal.options.fontSize = size;
  }
  // The font: 80 columns in the width, the chart's rows in the height, but
  // cells no lower than `leastCellHeight` for the sake of rows and no
  // narrower than readable for the sake of the width. The rows: as many as
  // the height holds, at least the program's least (the page scrolls).
  let fitting = false;
  // The browser's zoom, where it shows: Chromium keeps the window's outer
  // size in screen pixels while a zoom shrinks the inner one in CSS pixels.
  // Both ratios, since a docked panel or the browser's bars change one.
  function pageZoom() {
    if (!window.outerWidth || !window.outerHeight) return 1;
    const zoom = Math.min(window.outerWidth / window.innerWidth, window.outerHeight / window.innerHeight);
    return zoom >= 1.1 ? zoom : 1;
  }
  function fitScreen() {
    if (fitting) return;
    fitting = true;
    try {
      const space = spaceForScreen();
      const width = frame.parentElement.clientWidth - 8;
      let cell = cellSize();
      if (!cell.width || !cell.height) return;
      const perPoint = { width: cell.width / terminal.options.fontSize, height: cell.height / terminal.options.fontSize };
      // Zoomed, the font is the one of the window unzoomed, whose screen
      // spans its height beside the controls: its text grows with the
      // zoom, and the screen scrolls sideways.
      const zoom = pageZoom();
      const fitWidth = (zoom > 1 ? window.innerWidth * zoom - 276 : width) / columns / perPoint.width;
      const fitChart = (zoom > 1 ? window.innerHeight * zoom - 8 : space) / chartRows / perPoint.height;
      const leastHigh = leastCellHeight / perPoint.height;
      const leastWide = narrowestCell / perPoint.width;
      let size = Math.min(fitWidth, Math.max(fitChart, leastHigh), largestFont);
      size = Math.max(Math.floor(size * 4) / 4, Math.ceil(leastWide * 4) / 4);
      setFont(size);
      // Cell sizes round to device pixels: step to the size that holds.
      for (let i = 0; i < 8; i++) {
        cell = cellSize();
        if (cell.height < leastCellHeight && (zoom > 1 || cell.width * columns + 0.5 < width)) setFont(terminal.options.fontSize + 0.25);
        else if (zoom === 1 && cell.width * columns > width + 0.5 && cell.width > narrowestCell + 0.25)
          setFont(terminal.options.fontSize - 0.25);
        else break;
      }
      cell = cellSize();
      const rows = Math.max(leastRows, Math.floor((spaceForScreen() + 0.5) / cell.height));
      if (rows !== terminal.rows) {
        terminal.resize(columns, rows);
        // Before the first run's drawing there is nothing to skip.
        skipTelling = screenInUse();
        wake();
      }
    } finally {
      fitting = false;
    }
  }
  let fitPending = false;
  function fitSoon() {
    if (fitPending) return;
    fitPending = true;
    requestAnimationFrame(() => {
      fitPending = false;
      fitScreen();
    });
  }
  // The view follows the cursor where the screen is wider than the frame.
  function followCursor() {
    if (frame.scrollWidth <= frame.clientWidth) return;
    const cell = frame.scrollWidth / columns;
    const x = terminal.buffer.active.cursorX * cell;
    if (x < frame.scrollLeft || x > frame.scrollLeft + frame.clientWidth - cell)
      frame.scrollLeft = Math.max(0, x - frame.clientWidth / 2);
  }
  fitScreen();
  window.addEventListener("resize", fitSoon);
  terminal.onCursorMove(followCursor);
  // Where the page is lower than the screen and its keys (a phone's soft
  // keyboard takes half the height), the cursor's row and the key bar are
  // kept in view as the reply is typed.
  function keepCursorInView() {
    const view = window.visualViewport ?? { height: window.innerHeight, offsetTop: 0 };
    const keysBox = keys.getBoundingClientRect();
    const box = screenElement.getBoundingClientRect();
    const cell = box.height / terminal.rows;
    const cursorTop = box.top + terminal.buffer.active.cursorY * cell;
    const visibleTop = view.offsetTop;
    const visibleBottom = view.offsetTop + view.height;
    if (cursorTop >= visibleTop && cursorTop + cell <= visibleBottom && keysBox.bottom <= visibleBottom) return;
    // The key bar at the bottom of the view, unless the cursor's row would
    // then be above it.
    let shift = keysBox.bottom - visibleBottom;
    if (cursorTop - shift < visibleTop) shift = cursorTop - visibleTop;
    window.scrollBy(0, shift);
  }
  terminal.onCursorMove(() => {
    if (document.documentElement.scrollHeight > (window.visualViewport?.height ?? window.innerHeight)) keepCursorInView();
  });
  window.visualViewport?.addEventListener("resize", keepCursorInView);

  // --- The scrollback: wheel and swipe scroll it, never reach the program --

  // With a scrollback the widget scrolls it on the wheel; without one (an
  // alternate screen) it would send arrow keys, which is refused here.
  terminal.attachCustomWheelEventHandler(() => terminal.buffer.active.type === "normal");
  let swipe = null;
  frame.addEventListener(
    "touchstart",
    (event) => {
      swipe = event.touches.length === 1 ? { y: event.touches[0].clientY, rest: 0 } : null;
    },
    { passive: true },
  );
  frame.addEventListener(
    "touchmove",
    (event) => {
      if (!swipe || event.touches.length !== 1) return;
      const y = event.touches[0].clientY;
      const lines = (swipe.y - y + swipe.rest) / cellSize().height;
      const whole = Math.trunc(lines);
      swipe.rest = (lines - whole) * cellSize().height;
      swipe.y = y;
      if (whole !== 0) terminal.scrollLines(whole);
      event.preventDefault();
    },
    { passive: false },
  );
  frame.addEventListener("touchend", () => (swipe = null));

  // --- The bell ---------------------------------------------------------

  let lastFlash = -Infinity;
  terminal.onBell(() => {
    window.tavirPage.bells++;
    // A short flash, at most two a second however fast the bells come.
    const now = performance.now();
    if (now - lastFlash < 500) return;
    lastFlash = now;
    frame.classList.add("bell");
    setTimeout(() => frame.classList.remove("bell"), 150);
  });

  // --- For screen readers: each line once, and the chart as a table ------

  // Lines above the marker `told` have been told; `toldPrompt` marks the
  // cursor's line when it was told as a prompt, so that the finished reply
  // is not told again. The bottom row (the key labels) is never told.
  const screenLog = document.getElementById("screen-log");
  let told = null;
  let toldPrompt = null;
  function tell(text) {
    const line = document.createElement("p");
    line.textContent = text;
    screenLog.append(line);
    while (screenLog.childElementCount > 200) screenLog.firstElementChild.remove();
  }
  function lineText(index) {
    return terminal.buffer.active.getLine(index)?.translateToString(true).trim() ?? "";
  }
  // When the run waits for a key: the lines written since, then the
  // prompt. After a resize the repainted screen is not told again.
  function tellNewLines() {
    const buffer = terminal.buffer.active;
    const cursor = buffer.baseY + buffer.cursorY;
    const lastTold = buffer.baseY + terminal.rows - 2;
    const alive = (marker) => marker !== null && !marker.isDisposed;
    const from = alive(told) ? told.line : 0;
    if (!skipTelling) {
      for (let line = from; line < Math.min(cursor, lastTold + 1); line++) {
        if (alive(toldPrompt) && toldPrompt.line === line) continue;
        // A rule of hyphens says nothing.
        const text = lineText(line);
        if (/[A-Za-z0-9]/.test(text)) tell(text);
      }
    }
    skipTelling = false;
    if (cursor <= lastTold && !(alive(toldPrompt) && toldPrompt.line === cursor) && lineText(cursor) !== "") {
      tell(lineText(cursor));
      toldPrompt?.dispose();
      toldPrompt = terminal.registerMarker(0);
    }
    told?.dispose();
    told = terminal.registerMarker(0);
  }

  // The chart's rows as the program wrote them: the name in the first 16
  // columns, then the orbit and the three angles, or the not-visible text.
  const chartSection = document.getElementById("chart-section");
  const chartTable = document.getElementById("chart-table");
  let tabled = null;
  function showChartTable() {
    const text = chartText();
    if (text === null || text === tabled) return;
    tabled = text;
    const lines = text.trimEnd().split("\n");
    const rule = "-".repeat(70);
    const first = lines.indexOf(rule, lines.indexOf(rule) + 1) + 1;
    chartTable.caption.textContent = `${lines[0].trim()}. ${lines[1].trim().replace(/\s+/g, " ")}`;
    const body = chartTable.tBodies[0];
    body.replaceChildren();
    for (const line of lines.slice(first)) {
      const row = body.insertRow();
      const name = document.createElement("th");
      name.scope = "row";
      name.textContent = line.slice(0, 16).trimEnd();
      row.append(name);
      const fields = line.slice(16).trim().split(/\s+/);
      row.insertCell().textContent = fields[0];
      if (line.includes("Not Visible")) {
        const cell = row.insertCell();
        cell.colSpan = 3;
        cell.textContent = "not visible";
      } else {
        for (const field of fields.slice(1, 4)) row.insertCell().textContent = field;
        row.className = "visible";
      }
    }
    chartSection.hidden = false;
  }

  // A number prompt on the cursor's row asks a phone for its digits.
  const numberPrompt = /^(Magnetic Deviation|\s*(Latitude|Longitude)(: | Degrees ?:)|\s*(Minutes|Seconds) ?:)\? /;
  const textArea = frame.querySelector(".xterm-helper-textarea");
  function followPrompt() {
    const buffer = terminal.buffer.active;
    const row = buffer.getLine(buffer.baseY + buffer.cursorY)?.translateToString(false) ?? "";
    const mode = numberPrompt.test(row) ? "decimal" : "text";
    if (textArea.inputMode !== mode) textArea.inputMode = mode;
  }

  // The page waits for the program: what it wrote is told and tabled.
  function programWaits() {
    tellNewLines();
    showChartTable();
    followPrompt();
  }

  // --- Keys ----------------------------------------------------------------

  function typeBytes(bytes) {
    typed.push(...bytes);
    typedCount += bytes.length;
    wake();
  }
  function type(text) {
    typeBytes(encoder.encode(text));
  }
  // Everything the widget sends is typed: keys, a paste (its line ends
  // already Enter), and its answers to the program's questions (the cursor
  // position report).
  terminal.onData(type);
  terminal.onBinary((data) => typeBytes(Array.from(data, (c) => c.charCodeAt(0) & 0xff)));

  // The web's keys before the terminal's: Tab leaves the screen; with a
  // selection, the copy keys copy; the paste keys paste. The browser's own
  // copy and paste then happen on the widget's text area, whose copy and
  // paste handlers give the selection and type the paste.
  function copySelection() {
    // The widget's copy handler fills the clipboard with the selection.
    document.execCommand("copy");
  }
  terminal.attachCustomKeyEventHandler((event) => {
    const key = event.key.length === 1 ? event.key.toLowerCase() : event.key;
    const ctrl = event.ctrlKey && !event.altKey && !event.metaKey;
    const plain = !event.ctrlKey && !event.altKey && !event.metaKey;
    if (key === "Tab" && plain) return false;
    const selected = terminal.hasSelection();
    if (ctrl && !event.shiftKey && (key === "c" || key === "Insert") && selected) return false;
    if (ctrl && event.shiftKey && key === "c") {
      if (event.type === "keydown" && selected) copySelection();
      event.preventDefault();
      return false;
    }
    if (ctrl && key === "v") return false;
    if (plain && event.shiftKey && key === "Insert") return false;
    return true;
  });

  // An on-page key gives its bytes as the terminal would. It leaves the
  // focus where it was: a press does not take it, so a tap never brings up
  // the soft keyboard, and a key pressed with Enter or Space keeps it.
  for (const button of document.querySelectorAll("[data-send]")) {
    button.addEventListener("mousedown", (event) => event.preventDefault());
    button.addEventListener("click", () => type(button.dataset.send));
  }
  // A click beside the controls gives the keys to the screen, unless it
  // ends a selection of the page's text.
  const controlSelector = "button, input, select, textarea, a[href], label, summary, [tabindex], [contenteditable]";
  document.addEventListener("click", (event) => {
    if (event.pointerType === "touch") return;
    if (event.target instanceof Element && event.target.closest(controlSelector)) return;
    if (frame.contains(event.target)) return;
    const selection = window.getSelection();
    if (selection && !selection.isCollapsed) return;
    terminal.focus();
  });

  // --- The printer's text: each form feed ends a page --------------------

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

  // --- Copy the chart ----------------------------------------------------

  // Every line the terminal holds, its scrollback first.
  function allLines() {
    const buffer = terminal.buffer.active;
    return Array.from({ length: buffer.length }, (_, i) => buffer.getLine(i).translateToString(true).trimEnd());
  }
  // The last chart on the screen or in the scrollback, from its title to
  // its last satellite, as the program wrote it; null before the first.
  function chartText() {
    const lines = allLines();
    for (let end = lines.length - 1; end >= 0; end--) {
      if (!lines[end].startsWith("  Press <SPACE BAR> to END")) continue;
      for (let start = end - 1; start >= 0; start--) {
        if (lines[start].trimStart().startsWith("Satellite Aiming Chart for ")) {
          return lines.slice(start, end).join("\n") + "\n";
        }
      }
    }
    return null;
  }
  async function copyText(text) {
    try {
      await navigator.clipboard.writeText(text);
      return true;
    } catch {
      // An older browser, or no clipboard access: a copy command of our own.
      const copied = (event) => {
        event.clipboardData.setData("text/plain", text);
        event.preventDefault();
      };
      document.addEventListener("copy", copied, { capture: true, once: true });
      const done = document.execCommand("copy");
      document.removeEventListener("copy", copied, { capture: true });
      return done;
    }
  }
  document.getElementById("copy-chart").addEventListener("click", async () => {
    const text = chartText();
    if (text === null) {
      notice.textContent = "There is no chart to copy yet.";
      return;
    }
    notice.textContent = (await copyText(text))
      ? "The chart is copied: paste it where you want it."
      : "The browser refused to copy the chart.";
  });

  // --- A run --------------------------------------------------------------

  // The page's head has started compiling the module as it comes in,
  // while the scripts still load.
  const wasm = window.tavirModule ?? WebAssembly.compileStreaming(fetch("tavir.wasm"));

  function screenInUse() {
    const buffer = terminal.buffer.active;
    if (buffer.baseY > 0) return true;
    for (let row = 0; row < terminal.rows; row++) if (buffer.getLine(row).translateToString(true) !== "") return true;
    return false;
  }

  function startRun() {
    ended.hidden = true;
    typed = [];
    printed = [];
    showPrintout();
    // The widget keeps its scrollback and screen: the run's first drawing
    // moves the screen into the scrollback, as a second run in a terminal.
    terminal.clearSelection();
    terminal.scrollToBottom();
    terminal.focus();
    notice.textContent = "";
    let module = null;
    const host = {
      isConsole: () => true,
      inputByte: () => -1,
      writeOutput: (bytes) => terminal.write(bytes),
      writeTerminal: (bytes) => terminal.write(bytes),
      screenRows: () => terminal.rows,
      screenInUse,
      takeTyped: (capacity) => {
        const taken = typed.splice(0, capacity);
        return Uint8Array.from(taken);
      },
      waitTyped: (timeout) =>
        new Promise((resolve) => {
          let timer = null;
          const rows = terminal.rows;
          const wakeUp = () => {
            wakeWaiter = null;
            if (timer !== null) clearTimeout(timer);
            resolve();
          };
          if (typed.length > 0) return resolve();
          terminal.write("", programWaits);
          wakeWaiter = () => {
            if (typed.length > 0 || terminal.rows !== rows) wakeUp();
          };
          if (timeout >= 0) timer = setTimeout(wakeUp, timeout);
        }),
      discardTyped: () => {
        typed = [];
      },
      printerByte: (byte) => printed.push(byte),
      printerDocument: () => showPrintout(),
      runEnded: (status) => {
        // The last drawing is in the widget once its writes are done.
        terminal.write("", () => {
          programWaits();
          endedText.textContent =
            status === 0 ? "tavir has ended." : "tavir has ended after an error: the screen says which.";
          ended.hidden = false;
          notice.textContent = "";
          startAgain.focus();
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
  startAgain.addEventListener("click", startRun);

  // For the page's own tests, and for anyone who wants the text: the rows
  // of the screen (not of the scrollback), the scrollback's and screen's
  // lines, the last chart, and the printer's text.
  window.tavirPage = {
    terminal,
    runs: [],
    bells: 0,
    typedCount: () => typedCount,
    screenRows: () => {
      const buffer = terminal.buffer.active;
      return Array.from({ length: terminal.rows }, (_, row) =>
        buffer.getLine(buffer.baseY + row).translateToString(false, 0, columns),
      );
    },
    allLines,
    chartText,
    printedText,
    // For the page's own additions: keys typed as a person types them, and
    // the program's glyph for each code (null until the program is loaded).
    type,
    glyphs: () => glyphs,
  };

  // The first run starts at the screen's size, once the fonts are in. With
  // none loading it starts at once: `ready` would wait for the page's last
  // module as well.
  const fontsIn = document.fonts && document.fonts.status !== "loaded" ? document.fonts.ready : Promise.resolve();
  fontsIn.then(() => {
    fitScreen();
    startRun();
  });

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
