// The place beside the program: the device's position, the magnetic
// deviation from the World Magnetic Model, and a link that keeps a chart.
// What it gives reaches the program only as typed keys, and only when the
// screen asks for them. The position stays in the page: nothing here makes
// a request.
import { deviationAt, modelEnd, modelName, modelStart } from "./magnetic_model.mjs";
import { defaultName, linkFragment, readLink } from "./place_link.mjs";
import {
  askedFor,
  chartKeys,
  eastwardLongitude,
  nameProblem,
  numberProblem,
  plainFixed,
  repliesFor,
  typeableCharacters,
  westwardFixed,
} from "./place_replies.mjs";

const page = window.tavirPage;
const linkKey = "tavir-link-typed";
const positionTimeout = 20000;

function element(tag, attributes = {}, ...children) {
  const made = document.createElement(tag);
  for (const [name, value] of Object.entries(attributes)) {
    if (name === "text") made.textContent = value;
    else made.setAttribute(name, value);
  }
  made.append(...children);
  return made;
}

function field(id, label, value, extra = {}) {
  const input = element("input", { id, type: "text", value, autocomplete: "off", spellcheck: "false", ...extra });
  return { input, label: element("label", { for: id, text: label }) };
}

const name = field("place-name", "Place name", defaultName, { maxlength: "255" });
const deviation = field("place-deviation", "Magnetic deviation, degrees east", "", { inputmode: "decimal" });
const latitude = field("place-latitude", "Latitude, degrees north", "", { inputmode: "decimal" });
const longitude = field("place-longitude", "Longitude, degrees west (0 to 360)", "", { inputmode: "decimal" });
const locate = element("button", { type: "button", id: "locate", text: "Use my location" });
const findDeviation = element("button", { type: "button", id: "find-deviation", text: "Deviation for this place" });
const chartHere = element("button", { type: "button", id: "chart-here", text: "Chart for here", disabled: "" });
const output = element(
  "select",
  { id: "chart-output" },
  element("option", { value: "s", text: "Screen" }),
  element("option", { value: "p", text: "Screen and printer" }),
);
const numberButtons = {
  deviation: element("button", { type: "button", "data-reply": "deviation", text: "Type the deviation", disabled: "" }),
  latitude: element("button", { type: "button", "data-reply": "latitude", text: "Type the latitude", disabled: "" }),
  longitude: element("button", { type: "button", "data-reply": "longitude", text: "Type the longitude", disabled: "" }),
};
const copyLink = element("button", { type: "button", id: "copy-link", text: "Copy link", disabled: "" });
const linkText = element("input", { id: "link-text", type: "text", readonly: "", hidden: "", "aria-label": "The chart's link" });
const againButton = element("button", { type: "button", id: "type-link-again", text: "Type the link's chart again", hidden: "" });
const positionLine = element("p", { id: "position-line", role: "status" });
const deviationLine = element("p", { id: "deviation-line", role: "status" });
const southLine = element("p", {
  id: "south-line",
  hidden: "",
  text: "This latitude is south of the equator: the program is meant for the northern hemisphere, and its chart may not fit here.",
});
const typingLine = element("p", { id: "typing-line", role: "status" });
const linkLine = element("p", { id: "link-line", role: "status" });

const panel = element(
  "section",
  { id: "position", "aria-labelledby": "position-heading" },
  element("h2", { id: "position-heading", text: "The place" }),
  element(
    "p",
    {},
    locate,
    " ",
    element("span", {
      class: "aside",
      text: "The position stays in this page: no request carries it, and every file comes from the page's own copy.",
    }),
  ),
  positionLine,
  element(
    "div",
    { class: "place-fields" },
    ...[name, deviation, latitude, longitude].flatMap(({ label, input }) => [element("div", {}, label, input)]),
  ),
  element("p", {}, findDeviation),
  deviationLine,
  element(
    "p",
    {},
    chartHere,
    " ",
    element("label", { for: "chart-output", text: "Output " }),
    output,
    " ",
    numberButtons.deviation,
    " ",
    numberButtons.latitude,
    " ",
    numberButtons.longitude,
  ),
  southLine,
  element(
    "p",
    { class: "aside" },
    "The buttons type when the screen asks: a whole chart at “Continue (Y/n)?” or at the closing question, a number at its own prompt.",
  ),
  typingLine,
  element(
    "p",
    {},
    copyLink,
    " ",
    element("span", { class: "aside", text: "The link holds the place's position: share it only with whom may know it." }),
    " ",
    linkText,
  ),
  linkLine,
  element("p", {}, againButton),
);
const anchor = document.querySelector(".about");
anchor.parentNode.insertBefore(panel, anchor);

// The screen's question, from the cursor's row.
function question() {
  const buffer = page.terminal.buffer.active;
  const row = buffer.getLine(buffer.baseY + buffer.cursorY);
  return row ? askedFor(row.translateToString(false, 0, 80), buffer.cursorX) : null;
}

let typeable = null;
let asked = null;
// Keys typed and not yet answered: the buttons wait for the program's next
// drawing. At a question the program draws nothing until a key comes, so
// that drawing is the answer to these keys.
let waiting = false;
// The chart the page typed and whose closing question hasn't come yet, and
// the one on the screen now.
let chartTyped = null;
let chartShown = null;
let linkReplies = null;
let linkFragmentRead = null;

function sendKeys(keys) {
  waiting = true;
  page.type(keys);
  // Typing goes on in the terminal, as after the page's own keys.
  page.terminal.focus();
  update();
}

function typeChart(replies, what) {
  sendKeys(chartKeys(asked, replies, output.value));
  chartTyped = replies;
  chartShown = null;
  typingLine.textContent = `Typed the dialogue for ${what}.`;
}

// `drawn`: the program has drawn since the last look. A drawing while the
// closing question stood means its chart is gone, even where a quick
// series of keys brings the question back within one drawing.
function update(drawn = false) {
  if (drawn) {
    waiting = false;
    if (asked === "closing") chartShown = null;
  }
  asked = question();
  if (drawn && asked === "closing" && chartTyped) {
    chartShown = chartTyped;
    chartTyped = null;
  }
  const ready = !waiting && typeable !== null;
  const atChart = asked === "continue" || asked === "closing";
  chartHere.disabled = !(ready && atChart);
  for (const [which, button] of Object.entries(numberButtons)) button.disabled = !(ready && asked === which);
  copyLink.disabled = !(asked === "closing" && chartShown);
  if (ready && atChart && linkReplies) {
    const replies = linkReplies;
    linkReplies = null;
    sessionStorage.setItem(linkKey, linkFragmentRead);
    typeChart(replies, `the link's place, ${replies.name}`);
  }
}

// One field's reply in the form the page types, or its problem.
const numberFields = {
  deviation: { input: deviation.input, low: -180, high: 180, form: (value) => plainFixed(value, 2) },
  latitude: { input: latitude.input, low: -90, high: 90, form: (value) => plainFixed(value, 4) },
  longitude: { input: longitude.input, low: 0, high: 360, form: westwardFixed },
};
function fieldReply(which) {
  if (which === "name") {
    const wrong = nameProblem(name.input.value, typeable);
    return wrong ? { problem: `The place name ${wrong}.` } : { reply: name.input.value };
  }
  const { input, low, high, form } = numberFields[which];
  const text = input.value.trim();
  const wrong = numberProblem(text);
  if (wrong) return { problem: `The ${which} ${wrong}.` };
  if (Number(text) < low || Number(text) > high) return { problem: `The ${which} is outside ${low} to ${high}.` };
  return { reply: form(Number(text)) };
}

// The whole chart's replies, or every problem with them.
function fieldReplies() {
  const replies = {};
  const problems = [];
  for (const which of ["name", "deviation", "latitude", "longitude"]) {
    const { reply, problem } = fieldReply(which);
    if (problem) problems.push(problem);
    else replies[which] = reply;
  }
  return problems.length ? { problem: problems.join(" ") } : { replies };
}

function showSouth() {
  const value = Number(latitude.input.value.trim());
  southLine.hidden = !(numberProblem(latitude.input.value.trim()) === null && value < 0);
}

function isoDay(date) {
  return date.toISOString().slice(0, 10);
}

// The deviation for the latitude and longitude in the fields, today.
function showDeviation() {
  deviation.input.value = "";
  const problems = [];
  for (const [which, { input }, low, high] of [
    ["latitude", latitude, -90, 90],
    ["longitude", longitude, 0, 360],
  ]) {
    const wrong = numberProblem(input.value.trim());
    if (wrong) problems.push(`The ${which} ${wrong}.`);
    else if (Number(input.value) < low || Number(input.value) > high) problems.push(`The ${which} is outside ${low} to ${high}.`);
  }
  showSouth();
  if (problems.length) {
    deviationLine.textContent = problems.join(" ");
    return;
  }
  const today = new Date();
  const found = deviationAt(Number(latitude.input.value), eastwardLongitude(Number(longitude.input.value)), today);
  const span = `${modelStart.toFixed(0)} to ${(modelEnd - 1).toFixed(0)}`;
  if (found.state === "expired") {
    deviationLine.textContent = `The magnetic model has expired: ${modelName} holds for ${span}, and today is ${isoDay(today)}. No deviation is given; type one you know.`;
    return;
  }
  if (found.state === "early") {
    deviationLine.textContent = `Today, ${isoDay(today)}, comes before the magnetic model (${modelName}, for ${span}): check the device's clock. No deviation is given.`;
    return;
  }
  if (found.state === "blackout") {
    deviationLine.textContent = `The horizontal magnetic field here is under 2,000 nT (${Math.round(found.horizontal)} nT), where a compass is useless: no deviation is given.`;
    return;
  }
  const text = plainFixed(found.declination, 2);
  deviation.input.value = text;
  const side = Number(text) < 0 ? `${text.slice(1)}° west` : `${text}° east`;
  let line = `Magnetic deviation ${side} (${modelName}, ${isoDay(today)}).`;
  if (found.state === "caution")
    line += ` Caution: the horizontal field here is under 6,000 nT (${Math.round(found.horizontal)} nT), and a compass may be unreliable.`;
  deviationLine.textContent = line;
}

locate.addEventListener("click", () => {
  if (!("geolocation" in navigator)) {
    positionLine.textContent = "This browser gives no position: type the latitude and longitude instead.";
    return;
  }
  if (!window.isSecureContext) {
    positionLine.textContent =
      "The browser gives the position only to a page served over HTTPS or from this computer: type the latitude and longitude instead.";
    return;
  }
  positionLine.textContent = "Asking the browser for the position…";
  navigator.geolocation.getCurrentPosition(
    ({ coords }) => {
      const replies = repliesFor("", 0, coords.latitude, coords.longitude);
      latitude.input.value = replies.latitude;
      longitude.input.value = replies.longitude;
      const accuracy = coords.accuracy >= 1000 ? `${(coords.accuracy / 1000).toFixed(1)} km` : `${Math.round(coords.accuracy)} m`;
      positionLine.textContent = `Position: latitude ${replies.latitude} (north positive), longitude ${replies.longitude} (west, 0 to 360), within about ${accuracy}.`;
      showDeviation();
    },
    (error) => {
      const lines = {
        [error.PERMISSION_DENIED ?? 1]: "The position was refused (the browser's permission is off for this page): type the latitude and longitude instead.",
        [error.TIMEOUT ?? 3]: `The position did not come within ${positionTimeout / 1000} seconds: try again outdoors, or type the latitude and longitude.`,
      };
      positionLine.textContent =
        lines[error.code] ?? "The position is unavailable on this device now: type the latitude and longitude instead.";
    },
    { enableHighAccuracy: true, timeout: positionTimeout, maximumAge: 60000 },
  );
});

findDeviation.addEventListener("click", showDeviation);
latitude.input.addEventListener("input", showSouth);

chartHere.addEventListener("click", () => {
  const { replies, problem } = fieldReplies();
  if (problem) {
    typingLine.textContent = `Nothing typed: ${problem}`;
    return;
  }
  typeChart(replies, replies.name === "" ? "this place" : replies.name);
});

for (const [which, button] of Object.entries(numberButtons)) {
  button.addEventListener("click", () => {
    const { reply, problem } = fieldReply(which);
    if (problem) {
      typingLine.textContent = `Nothing typed: ${problem}`;
      return;
    }
    sendKeys(reply);
    typingLine.textContent = `Typed the ${which}, ${reply}: Enter takes it.`;
  });
}

copyLink.addEventListener("click", async () => {
  const link = new URL(location.href);
  link.hash = linkFragment(chartShown);
  linkText.value = link.href;
  linkText.hidden = false;
  try {
    await navigator.clipboard.writeText(link.href);
    linkLine.textContent = "The chart's link is copied.";
  } catch {
    linkText.select();
    linkLine.textContent = "The browser kept the clipboard closed: the link is shown beside the button, to copy by hand.";
  }
});

// The link in the address, read once: a reload of the same link in the
// same tab doesn't type it again unless asked.
function readAddress() {
  linkReplies = null;
  againButton.hidden = true;
  if (location.hash === "" || !typeable) return;
  const read = readLink(location.hash, typeable);
  if (read === null) return;
  if (read.problem) {
    linkLine.textContent = `The link is refused, and nothing is typed: ${read.problem}`;
    return;
  }
  for (const [which, input] of [
    ["name", name.input],
    ["deviation", deviation.input],
    ["latitude", latitude.input],
    ["longitude", longitude.input],
  ])
    input.value = read.replies[which];
  showSouth();
  linkFragmentRead = location.hash;
  if (sessionStorage.getItem(linkKey) === location.hash) {
    linkLine.textContent = `This link's chart for ${read.replies.name} was typed when the page first opened it.`;
    againButton.hidden = false;
    againButton.onclick = () => {
      againButton.hidden = true;
      linkReplies = read.replies;
      update();
    };
    return;
  }
  linkLine.textContent = `The link's chart for ${read.replies.name} is typed once the introduction shows.`;
  linkReplies = read.replies;
}

// The link is read once the program's glyphs are known, which may be
// after its introduction is drawn.
let addressRead = false;
function onScreen(drawn) {
  if (!addressRead && page.glyphs()) {
    addressRead = true;
    typeable = typeableCharacters(page.glyphs());
    readAddress();
  }
  update(drawn);
}
page.terminal.onWriteParsed(() => onScreen(true));
// A link opened in a tab that already shows the page changes only the
// fragment: it is read then.
window.addEventListener("hashchange", () => {
  if (addressRead) readAddress();
  update();
});
const waitForProgram = setInterval(() => {
  onScreen(false);
  if (addressRead) clearInterval(waitForProgram);
}, 100);
