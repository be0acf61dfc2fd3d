#pragma once

#include <cstddef>
#include <cstdint>

// The page's side of the run (or the node runner's): functions of the
// JavaScript host object that the web platform calls, defined in
// web_host_library.js. The two waits suspend the run (Asyncify) until the
// host resolves them, so the page keeps working while the dialogue waits.
extern "C" {

// Whether standard input (0) or standard output (1) is the page's terminal.
int tavir_host_is_console(int stream);
// The next byte of redirected standard input, or -1 at its end.
int tavir_host_input_byte();
void tavir_host_write_output(const std::uint8_t* bytes, std::size_t length);
void tavir_host_write_terminal(const std::uint8_t* bytes, std::size_t length);
// The rows the page's terminal has now (it always has 80 columns); the page
// keeps it at 15 rows or more. It changes with the page's size, and a wait
// for a key ends when it does.
int tavir_host_screen_rows();
// Whether the page's terminal shows something already (an earlier run's
// screen), which the first drawing then moves into its scrollback.
int tavir_host_screen_in_use();

// Moves up to `capacity` of the bytes typed so far into `bytes`; never waits.
std::size_t tavir_host_take_typed(std::uint8_t* bytes, std::size_t capacity);
// Waits until something is typed or the terminal's rows change, or at most
// `timeoutMilliseconds` when it is not negative.
void tavir_host_wait_typed(int timeoutMilliseconds);
// Drops what was typed and not yet taken.
void tavir_host_discard_typed();
void tavir_host_pause(int milliseconds);

void tavir_host_printer_byte(std::uint8_t byte);
// The document so far is all that the chart needs (`ended` 0), or the
// document is over with its page eject (`ended` 1).
void tavir_host_printer_document(int ended);

// The run is over with this exit status.
void tavir_host_run_ended(int status);
}
