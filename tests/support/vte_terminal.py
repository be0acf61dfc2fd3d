#!/usr/bin/python3
# A VTE terminal (GNOME Terminal's widget) in a window of its own, driven
# through standard input and output by the tests:
#
#   vte_terminal.py COLUMNS ROWS FOLDER COMMAND  (with DISPLAY set)
#
# runs COMMAND under /bin/sh in FOLDER with 10000 lines of history, with
# WINDOWID set to the window's X id as other terminals do. Then it takes one
# request a line:
#   type HEX           the bytes (hex) as typed keys
#   resize COLUMNS ROWS
#   text               the history and then the screen, oldest first, each
#                      line after a "|" (trailing blanks dropped)
# and answers each with "done" (after text's lines). The window's size
# follows the terminal's rows and columns, not the other way round, so a
# resize is the terminal's own, as when a user drags a window.
import os
import sys

import gi

gi.require_version("Gtk", "3.0")
gi.require_version("GdkX11", "3.0")
gi.require_version("Vte", "2.91")
from gi.repository import GdkX11, GLib, Gtk, Vte  # noqa: E402,F401


def answer(text):
    sys.stdout.write(text + "\n")
    sys.stdout.flush()


def main():
    columns, rows, folder, command = int(sys.argv[1]), int(sys.argv[2]), sys.argv[3], sys.argv[4]
    terminal = Vte.Terminal()
    terminal.set_scrollback_lines(10000)
    terminal.set_size(columns, rows)
    window = Gtk.Window()
    # Not resizable: the window takes the terminal's size, which a resize
    # request sets, instead of giving its own allocation back to it.
    window.set_resizable(False)
    window.add(terminal)
    window.connect("destroy", Gtk.main_quit)
    window.show_all()

    def spawned(_terminal, pid, error, *_data):
        if error is not None or pid < 0:
            sys.stderr.write("vte_terminal.py: %s cannot start: %s\n" % (command, error))
            Gtk.main_quit()

    environment = ["%s=%s" % item for item in os.environ.items()]
    environment.append("WINDOWID=%d" % window.get_window().get_xid())
    terminal.spawn_async(Vte.PtyFlags.DEFAULT, folder, ["/bin/sh", "-c", command], environment,
                         GLib.SpawnFlags.DEFAULT, None, None, -1, None, spawned)

    def text():
        adjustment = terminal.get_vadjustment()
        first = int(adjustment.get_lower())
        last = int(adjustment.get_upper()) - 1
        content = terminal.get_text_range(first, 0, last, terminal.get_column_count() - 1, None, None)[0] or ""
        lines = [line.rstrip(" ") for line in content.split("\n")]
        # The range ends with the last row's line end.
        if lines and lines[-1] == "":
            lines.pop()
        for line in lines:
            answer("|" + line)

    def request(source, _condition):
        line = source.readline()
        if not line:
            Gtk.main_quit()
            return False
        words = line.split()
        if words[0] == "type":
            terminal.feed_child(bytes.fromhex(words[1]) if len(words) > 1 else b"")
        elif words[0] == "resize":
            terminal.set_size(int(words[1]), int(words[2]))
        elif words[0] == "text":
            text()
        answer("done")
        return True

    GLib.io_add_watch(sys.stdin, GLib.IO_IN | GLib.IO_HUP, request)
    Gtk.main()


main()
