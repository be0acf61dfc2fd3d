// The Linux build in a real terminal, for the screens the page must match:
// the program run in an 80x25 tmux pane on a server of its own, keys sent
// as a person types them, the screen read back row by row.
import { execFileSync } from "node:child_process";
import { rmSync } from "node:fs";

export class LinuxTerminal {
  constructor(binary) {
    this.socket = `tavir-web-test-${process.pid}-${Date.now()}`;
    const environment = "env -i PATH=/usr/bin:/bin HOME=/ TERM=xterm-256color LANG=C.UTF-8 LC_ALL=C.UTF-8";
    this.tmux("-f", "/dev/null", "start-server", ";", "set-option", "-g", "remain-on-exit", "on", ";",
      "new-session", "-d", "-x", "80", "-y", "25", `${environment} ${binary}`);
  }

  tmux(...args) {
    return execFileSync("tmux", ["-L", this.socket, ...args], { encoding: "utf8" });
  }

  // Literal text, or one of tmux's key names (Enter, Left, C-t, ...).
  sendText(text) {
    this.tmux("send-keys", "-t", "0", "-l", text);
  }
  sendKey(name) {
    this.tmux("send-keys", "-t", "0", name);
  }

  screen() {
    const rows = this.tmux("capture-pane", "-p", "-t", "0").split("\n").slice(0, 25);
    while (rows.length < 25) rows.push("");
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

  // Ends the server and removes its socket, which tmux leaves behind.
  close() {
    let socketPath = null;
    try {
      socketPath = this.tmux("display-message", "-p", "#{socket_path}").trim();
      this.tmux("kill-server");
    } catch {
      // already gone
    }
    if (socketPath) rmSync(socketPath, { force: true });
  }
}
