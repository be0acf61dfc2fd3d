// Debian's Firefox ESR driven through WebDriver BiDi, the browser's own
// protocol, over a WebSocket (the ws package): a headless browser on a
// profile of its own in a temporary folder, and a page object with the few
// calls the shared browser tests use (see browser_cases.mjs).
import { spawn } from "node:child_process";
import { createRequire } from "node:module";
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";

import { installedBrowser } from "./installed_browser.mjs";

const here = dirname(fileURLToPath(import.meta.url));
const require = createRequire(join(here, "..", "..", "web", "package.json"));
const WebSocket = require("ws");

function firefoxPath() {
  return installedBrowser(
    "FIREFOX",
    ["firefox-esr", "firefox"],
    "no firefox-esr on PATH (apt-get install firefox-esr, or set FIREFOX)",
  );
}

// The machine's network is closed: the browser's own background
// connections are turned off.
const preferences = {
  "app.update.disabledForTesting": true,
  "browser.shell.checkDefaultBrowser": false,
  "browser.startup.homepage_override.mstone": "ignore",
  "datareporting.policy.dataSubmissionEnabled": false,
  "datareporting.healthreport.uploadEnabled": false,
  "toolkit.telemetry.enabled": false,
  "network.captive-portal-service.enabled": false,
  "network.connectivity-service.enabled": false,
  "browser.safebrowsing.malware.enabled": false,
  "browser.safebrowsing.phishing.enabled": false,
  "extensions.update.enabled": false,
  "services.settings.server": "http://127.0.0.1:9/",
};

// WebDriver's key values for the keys the tests name.
const keyValues = {
  Enter: "\uE007",
  Tab: "\uE004",
  Backspace: "\uE003",
  Escape: "\uE00C",
  Insert: "\uE016",
  Delete: "\uE017",
  Home: "\uE011",
  End: "\uE010",
  ArrowLeft: "\uE012",
  ArrowUp: "\uE013",
  ArrowRight: "\uE014",
  ArrowDown: "\uE015",
  Shift: "\uE008",
  Control: "\uE009",
  Alt: "\uE00A",
};

function keyValue(name) {
  if (keyValues[name]) return keyValues[name];
  if ([...name].length === 1) return name;
  throw new Error(`no WebDriver key value for ${name}`);
}

class BidiConnection {
  constructor(socket) {
    this.socket = socket;
    this.next = 1;
    this.waiting = new Map();
    socket.on("message", (data) => {
      const message = JSON.parse(data.toString());
      if (message.id === undefined) return;
      const waiter = this.waiting.get(message.id);
      if (!waiter) return;
      this.waiting.delete(message.id);
      if (message.type === "error") waiter.reject(new Error(`${message.error}: ${message.message}`));
      else waiter.resolve(message.result);
    });
  }

  send(method, params = {}) {
    const id = this.next++;
    return new Promise((resolve, reject) => {
      this.waiting.set(id, { resolve, reject });
      this.socket.send(JSON.stringify({ id, method, params }));
    });
  }
}

// A browser for one test file; `close` ends it and removes its profile.
export async function startFirefox() {
  const profile = mkdtempSync(join(tmpdir(), "tavir-firefox-"));
  writeFileSync(
    join(profile, "user.js"),
    Object.entries(preferences)
      .map(([name, value]) => `user_pref(${JSON.stringify(name)}, ${JSON.stringify(value)});\n`)
      .join(""),
  );
  const child = spawn(
    firefoxPath(),
    ["--headless", "--no-remote", "--profile", profile, "--remote-debugging-port=0", "about:blank"],
    { stdio: ["ignore", "ignore", "pipe"], env: { ...process.env, MOZ_CRASHREPORTER_DISABLE: "1" } },
  );
  const exited = new Promise((resolve) => child.once("exit", resolve));
  const address = await new Promise((resolve, reject) => {
    let text = "";
    const timer = setTimeout(() => reject(new Error(`firefox gave no WebDriver BiDi address:\n${text}`)), 30000);
    child.stderr.on("data", (chunk) => {
      text += chunk;
      const found = /WebDriver BiDi listening on (ws:\/\/\S+)/.exec(text);
      if (found) {
        clearTimeout(timer);
        resolve(found[1]);
      }
    });
    child.once("exit", () => reject(new Error(`firefox ended at once:\n${text}`)));
  });
  const socket = new WebSocket(`${address}/session`);
  await new Promise((resolve, reject) => {
    socket.once("open", resolve);
    socket.once("error", reject);
  });
  const connection = new BidiConnection(socket);
  await connection.send("session.new", { capabilities: { alwaysMatch: { acceptInsecureCerts: false } } });
  return {
    connection,
    async newPage(viewport) {
      const { context } = await connection.send("browsingContext.create", { type: "tab" });
      await connection.send("browsingContext.setViewport", { context, viewport });
      return new FirefoxPage(connection, context);
    },
    async close() {
      try {
        await Promise.race([connection.send("browser.close"), exited]);
      } catch {
        // already going
      }
      socket.terminate();
      const timer = setTimeout(() => child.kill("SIGKILL"), 10000);
      await exited;
      clearTimeout(timer);
      rmSync(profile, { recursive: true, force: true });
    },
  };
}

// The calls of the shared browser tests, as playwright's page offers them.
class FirefoxPage {
  constructor(connection, context) {
    this.connection = connection;
    this.context = context;
  }

  async goto(url) {
    await this.connection.send("browsingContext.navigate", { context: this.context, url, wait: "complete" });
  }

  // Runs `fn(arg)` in the page; the value comes back through JSON.
  async evaluate(fn, arg) {
    const expression = `(async () => JSON.stringify(await (${fn.toString()})(${JSON.stringify(arg) ?? "undefined"}) ?? null))()`;
    const reply = await this.connection.send("script.evaluate", {
      expression,
      target: { context: this.context },
      awaitPromise: true,
      userActivation: true,
    });
    if (reply.type === "exception") throw new Error(`in the page: ${reply.exceptionDetails.text}`);
    return JSON.parse(reply.result.value);
  }

  async waitForFunction(fn, arg, timeout = 30000) {
    const start = Date.now();
    for (;;) {
      if (await this.evaluate(fn, arg)) return;
      if (Date.now() - start > timeout) throw new Error(`the page never satisfied ${fn.toString()}`);
      await this.waitForTimeout(50);
    }
  }

  waitForTimeout(milliseconds) {
    return new Promise((resolve) => setTimeout(resolve, milliseconds));
  }

  async perform(actions) {
    await this.connection.send("input.performActions", { context: this.context, actions });
    await this.connection.send("input.releaseActions", { context: this.context });
  }

  // "Control+Shift+c" as playwright names a chord.
  async press(chord) {
    const keys = chord.split("+").map(keyValue);
    const actions = [];
    for (const key of keys) actions.push({ type: "keyDown", value: key });
    for (const key of keys.reverse()) actions.push({ type: "keyUp", value: key });
    await this.perform([{ type: "key", id: "keyboard", actions }]);
  }

  async type(text) {
    const actions = [];
    for (const character of text) actions.push({ type: "keyDown", value: character }, { type: "keyUp", value: character });
    await this.perform([{ type: "key", id: "keyboard", actions }]);
  }

  async wheel(x, y, deltaY) {
    await this.perform([
      { type: "wheel", id: "wheel", actions: [{ type: "scroll", x: Math.round(x), y: Math.round(y), deltaX: 0, deltaY }] },
    ]);
  }

  // The mouse's `actions`, as one input source.
  async mouse(actions) {
    await this.perform([{ type: "pointer", id: "mouse", parameters: { pointerType: "mouse" }, actions }]);
  }

  async drag(from, to) {
    await this.mouse([
      { type: "pointerMove", x: Math.round(from.x), y: Math.round(from.y) },
      { type: "pointerDown", button: 0 },
      { type: "pointerMove", x: Math.round((from.x + to.x) / 2), y: Math.round((from.y + to.y) / 2), duration: 50 },
      { type: "pointerMove", x: Math.round(to.x), y: Math.round(to.y), duration: 50 },
      { type: "pointerUp", button: 0 },
    ]);
  }

  async click(x, y) {
    await this.mouse([
      { type: "pointerMove", x: Math.round(x), y: Math.round(y) },
      { type: "pointerDown", button: 0 },
      { type: "pointerUp", button: 0 },
    ]);
  }

  async close() {
    await this.connection.send("browsingContext.close", { context: this.context });
  }
}
