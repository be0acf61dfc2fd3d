// The Linux build in a real terminal, for the screens the page must match:
// the program run in a tmux pane of 80 columns and the page's rows, on a
// server of its own, keys sent as a person types them, the screen read back
// row by row.
import { execFileSync } from "node:child_process";
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";

export class LinuxTerminal {
  constructor(binary, rows = 25) {
    this.rows = rows;
    // The server's socket in a folder of its own (-S): with a socket name
    // (-L), tmux makes a folder in the temporary folder and leaves it.
    this.folder = mkdtempSync(join(tmpdir(), "tavir-web-tmux-"));
    this.socket = join(this.folder, "socket");
    const environment = "env -i PATH=/usr/bin:/bin HOME=/ TERM=xterm-256color LANG=C.UTF-8 LC_ALL=C.UTF-8";
    this.tmux("-f", "/dev/null", "start-server", ";", "set-option", "-g", "remain-on-exit", "on", ";",
      "new-session", "-d", "-x", "80", "-y", String(rows), `${environment} ${binary}`);
  }

  tmux(...args) {
    return execFileSync("tmux", ["-S", this.socket, ...args], { encoding: "utf8" });
  }

  // Literal text, or one of tmux's key names (Enter, Left, C-t, ...). The
  // text may begin with a minus sign, which isn't an option here.
  sendText(text) {
    this.tmux("send-keys", "-t", "0", "-l", "--", text);
  }
  sendKey(name) {
    this.tmux("send-keys", "-t", "0", name);
  }

  // The window has `rows` rows now, as when a person resizes it.
  resize(rows) {
    this.rows = rows;
    this.tmux("resize-window", "-t", "0", "-y", String(rows));
  }

  screen() {
    const rows = this.tmux("capture-pane", "-p", "-t", "0").split("\n").slice(0, this.rows);
    while (rows.length < this.rows) rows.push("");
    return rows.map((row) => row.padEnd(80));
  }

  // The screen once it has stopped changing and shows `text`.
  async settledScreen(text, timeout = 5000) {
    const start = Date.now();
    let last = null;
    for (;;) {
      const screen = this.screen();
      const shown = screen.join("\n");
      if (shown.includes(text) && shown === last) return screen;
      if (Date.now() - start > timeout) throw new Error(`the terminal never showed ${JSON.stringify(text)}:\n${shown}`);
      last = shown;
      await new Promise((resolve) => setTimeout(resolve, 100));
    }
  }

  // Ends the server and removes its folder, socket and all.
  close() {
    try {
      this.tmux("kill-server");
    } catch {
      // already gone
    }
    rmSync(this.folder, { recursive: true, force: true });
  }
}
