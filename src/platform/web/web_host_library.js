// The imports of web_host.h. Each hands the call to the host object the page
// (or the node runner) gives the module as `tavirHost`; the two waits
// suspend the wasm run with Asyncify until the host's promise resolves.
mergeInto(LibraryManager.library, {
  tavir_host_is_console: function (stream) {
    return Module.tavirHost.isConsole(stream) ? 1 : 0;
  },
  tavir_host_input_byte: function () {
    return Module.tavirHost.inputByte();
  },
  tavir_host_write_output: function (bytes, length) {
    Module.tavirHost.writeOutput(HEAPU8.slice(bytes, bytes + length));
  },
  tavir_host_write_terminal: function (bytes, length) {
    Module.tavirHost.writeTerminal(HEAPU8.slice(bytes, bytes + length));
  },
  tavir_host_screen_rows: function () {
    return Module.tavirHost.screenRows();
  },
  tavir_host_screen_in_use: function () {
    return Module.tavirHost.screenInUse() ? 1 : 0;
  },
  tavir_host_take_typed: function (bytes, capacity) {
    const typed = Module.tavirHost.takeTyped(capacity);
    HEAPU8.set(typed, bytes);
    return typed.length;
  },
  tavir_host_wait_typed: function (timeoutMilliseconds) {
    return Asyncify.handleAsync(function () {
      return Module.tavirHost.waitTyped(timeoutMilliseconds);
    });
  },
  tavir_host_discard_typed: function () {
    Module.tavirHost.discardTyped();
  },
  tavir_host_pause: function (milliseconds) {
    return Asyncify.handleSleep(function (wakeUp) {
      setTimeout(wakeUp, milliseconds);
    });
  },
  tavir_host_printer_byte: function (byte) {
    Module.tavirHost.printerByte(byte);
  },
  tavir_host_printer_document: function (ended) {
    Module.tavirHost.printerDocument(ended !== 0);
  },
  tavir_host_run_ended: function (status) {
    Module.tavirHost.runEnded(status);
  },
});
