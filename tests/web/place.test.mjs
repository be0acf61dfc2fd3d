// The page's place, without a browser: the magnetic model against the
// model's published test values and against two packages that ship it,
// its dates and weak-field zones, the replies typed for a place, what the
// screen is judged to ask, and the link's checks.
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { createRequire } from "node:module";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import { test } from "node:test";

import { decimalYear, deviationAt, magneticField } from "../../web/magnetic_model.mjs";
import { closingQuestion } from "./golden_session.mjs";
import { linkFragment, readLink } from "../../web/place_link.mjs";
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
  westwardLongitude,
} from "../../web/place_replies.mjs";

const webDir = join(dirname(fileURLToPath(import.meta.url)), "..", "..", "web");
const require = createRequire(join(webDir, "package.json"));
const geomagnetism = require("geomagnetism");
const { calculateMagneticField } = require("magvar");

// The model's own test values (WMM2025 report), as geomagnetism ships them:
// decimal year, height (km), latitude, longitude, X, Y, Z, H, F, I, D.
function publishedValues() {
  const file = join(dirname(require.resolve("geomagnetism/package.json")), "test", "values.csv");
  const [header, ...lines] = readFileSync(file, "utf8").trim().split(/\r?\n/);
  const names = header.split(",");
  return lines
    .map((line) => Object.fromEntries(line.split(",").map((value, i) => [names[i], Number(value)])))
    .filter((row) => row.date >= 2025 && row.date < 2030);
}

test("the model gives the published WMM2025 test values: declination within 0.01°, H within 1 nT", () => {
  const values = publishedValues();
  assert.ok(values.length >= 100, `${values.length} test values for 2025 to 2030`);
  for (const row of values) {
    const field = magneticField(row.lat, row.lon, row.alt, row.date);
    const where = `${row.date} ${row.alt} km ${row.lat} ${row.lon}`;
    assert.ok(Math.abs(field.declination - row.decl) <= 0.01, `${where}: ${field.declination} against ${row.decl}`);
    assert.ok(Math.abs(field.horizontal - row.h) <= 1, `${where}: H ${field.horizontal} against ${row.h}`);
    assert.ok(Math.abs(field.down - row.z) <= 1, `${where}: Z ${field.down} against ${row.z}`);
  }
});

// Every 10° of latitude to 80°, every 15° of longitude, dates across the
// five years, leap day included; the compass's useless zone left out.
const gridDates = ["2025-01-01", "2025-07-02", "2026-03-15", "2027-01-01", "2028-02-29", "2029-06-30", "2029-11-12"];
function* grid() {
  for (const day of gridDates) {
    const date = new Date(`${day}T00:00:00Z`);
    for (let latitude = -80; latitude <= 80; latitude += 10)
      for (let longitude = -180; longitude < 180; longitude += 15) yield { date, latitude, longitude };
  }
}

test("the model agrees with magvar and geomagnetism on a grid of places and dates within 0.01°", () => {
  let compared = 0;
  for (const { date, latitude, longitude } of grid()) {
    const year = decimalYear(date);
    const field = magneticField(latitude, longitude, 0, year);
    if (field.horizontal < 2000) continue;
    const where = `${date.toISOString().slice(0, 10)} ${latitude} ${longitude}`;
    const magvar = calculateMagneticField(year, latitude, longitude, 0).declination;
    assert.ok(Math.abs(field.declination - magvar) <= 0.01, `${where}: ${field.declination} against magvar's ${magvar}`);
    // geomagnetism counts a year as 365 days: the same day, a little apart.
    const other = geomagnetism.model(date).point([latitude, longitude]).decl;
    assert.ok(Math.abs(field.declination - other) <= 0.01, `${where}: ${field.declination} against geomagnetism's ${other}`);
    compared++;
  }
  assert.ok(compared > 2500, `${compared} places compared`);
});

test("the model's dates: the page gives no number before 2025.0 or from 2030.0 on", () => {
  const cases = [
    { day: "2024-12-31", state: "early" },
    { day: "2025-01-01", state: "ok", year: 2025 },
    { day: "2028-12-31", state: "ok", year: 2028 + 365 / 366 },
    { day: "2029-12-31", state: "ok", year: 2029 + 364 / 365 },
    { day: "2030-01-01", state: "expired", year: 2030 },
    { day: "2031-06-01", state: "expired" },
  ];
  for (const { day, state, year } of cases) {
    const found = deviationAt(32, -97, new Date(`${day}T18:30:00Z`));
    assert.equal(found.state, state, day);
    if (year !== undefined) assert.ok(Math.abs(found.year - year) < 1e-12, `${day}: year ${found.year}`);
    assert.equal(found.declination === undefined, state === "early" || state === "expired", day);
  }
});

test("the weak-field zones follow the horizontal intensity: caution under 6,000 nT, blackout under 2,000 nT", () => {
  const date = new Date("2027-01-01T00:00:00Z");
  const year = decimalYear(date);
  const seen = new Set();
  for (const latitude of [-90, -85, -80, -75, -70, -65, -60, 60, 65, 70, 75, 80, 85, 88, 90])
    for (let longitude = -180; longitude < 180; longitude += 10) {
      const found = deviationAt(latitude, longitude, date);
      const h = calculateMagneticField(year, latitude, longitude, 0).h;
      if (Math.abs(h - 2000) < 1 || Math.abs(h - 6000) < 1) continue;
      const expected = h < 2000 ? "blackout" : h < 6000 ? "caution" : "ok";
      assert.equal(found.state, expected, `${latitude} ${longitude}: H ${h}`);
      seen.add(expected);
    }
  assert.deepEqual([...seen].sort(), ["blackout", "caution", "ok"]);
});

test("the replies for a place: plain decimal, two decimals of deviation, four of latitude and westward longitude", () => {
  const cases = [
    { args: ["Dallas", 2.5249, 32.7767, -96.797], replies: { name: "Dallas", deviation: "2.52", latitude: "32.7767", longitude: "96.7970" } },
    { args: ["Berlin", 5.005, 52.52, 13.405], replies: { name: "Berlin", deviation: "5.00", latitude: "52.5200", longitude: "346.5950" } },
    { args: ["Sydney", 12.8761, -33.8688, 151.2093], replies: { name: "Sydney", deviation: "12.88", latitude: "-33.8688", longitude: "208.7907" } },
    // No exponent for a tiny value, no minus sign on a rounded zero.
    { args: ["Here", -0.004, 1e-7, -1e-7], replies: { name: "Here", deviation: "0.00", latitude: "0.0000", longitude: "0.0000" } },
    { args: ["", -12.345, -0.00004, 1e-7], replies: { name: "", deviation: "-12.35", latitude: "0.0000", longitude: "0.0000" } },
    { args: ["x", 0, 90, 180], replies: { name: "x", deviation: "0.00", latitude: "90.0000", longitude: "180.0000" } },
    { args: ["x", 0, -90, -180], replies: { name: "x", deviation: "0.00", latitude: "-90.0000", longitude: "180.0000" } },
  ];
  for (const { args, replies } of cases) assert.deepEqual(repliesFor(...args), replies, args.join(" "));
  for (const [west, east] of [[96.797, -96.797], [346.6, 13.4], [0, 0], [180, 180], [359, 1], [181, 179], [360, 0]])
    assert.ok(Math.abs(eastwardLongitude(west) - east) < 1e-9, `${west} west is ${eastwardLongitude(west)} east`);
  assert.equal(westwardLongitude(13.4), "346.6000");
  for (const [west, text] of [[96.797, "96.7970"], [96.79706, "96.7971"], [359.99996, "0.0000"], [360, "0.0000"], [0, "0.0000"], [-0, "0.0000"], [359.9999, "359.9999"]])
    assert.equal(westwardFixed(west), text, String(west));
  assert.throws(() => plainFixed(1e21, 2), RangeError);
  assert.throws(() => plainFixed(Number.NaN, 2), RangeError);
});

test("a whole chart's keys, from the continue question and from the closing question", () => {
  const replies = { name: "Dal las", deviation: "9.00", latitude: "32.0000", longitude: "97.0000" };
  assert.equal(chartKeys("continue", replies), "y\rDal las\r9.00\rd32.0000\r97.0000\rs");
  assert.equal(chartKeys("closing", replies, "p"), "\rDal las\r9.00\rd32.0000\r97.0000\rp");
  assert.throws(() => chartKeys(null, replies), /no chart/);
  assert.throws(() => chartKeys("deviation", replies), /no chart/);
  assert.throws(() => chartKeys("continue", replies, " "), /output choice/);
});

test("what the screen asks, from the cursor's row", () => {
  const closing = closingQuestion;
  const cases = [
    { row: "Continue (Y/n)? ", column: 16, asked: "continue" },
    { row: "Continue (Y/n)? y", column: 17, asked: null },
    // The cursor moved back into a reply: something is typed after it.
    { row: "Continue (Y/n)? y", column: 16, asked: null },
    { row: closing, column: closing.length, asked: "closing" },
    { row: closing, column: closing.length - 1, asked: null },
    { row: "Magnetic Deviation? ", column: 20, asked: "deviation" },
    { row: "Magnetic Deviation? 9", column: 21, asked: null },
    { row: "  Latitude: ? ", column: 14, asked: "latitude" },
    { row: " Longitude: ? ", column: 14, asked: "longitude" },
    // The degrees-and-minutes prompts and the name take no number button.
    { row: "  Latitude Degrees :? ", column: 22, asked: null },
    { row: " Longitude Degrees:? ", column: 21, asked: null },
    { row: "Location name: ", column: 15, asked: null },
    { row: "", column: 0, asked: null },
  ];
  for (const { row, column, asked } of cases) assert.equal(askedFor(row.padEnd(80), column), asked, JSON.stringify([row, column]));
});

// A glyph table as the program's has it for the codes these cases use.
const glyphs = Array.from({ length: 256 }, (_, code) => (code >= 32 && code < 127 ? String.fromCharCode(code) : `<${code}>`));
Object.assign(glyphs, { 1: "☺", 127: "⌂", 130: "é", 171: "½", 176: "░", 255: "\u00a0" });
const typeable = typeableCharacters(glyphs);

test("the numbers and names that may be typed, and those refused", () => {
  const numbers = [
    ["9", null], ["-9.5", null], ["+7", null], [".5", null], ["5.", null], ["0", null],
    ["3.4028234e38", /plain decimal/], ["1e5", /plain decimal/], ["1D2", /plain decimal/], ["&H1F", /plain decimal/],
    ["", /empty/], [" 9", /plain decimal/], ["9,5", /plain decimal/], ["1.2.3", /plain decimal/], ["--1", /plain decimal/],
    ["12 5", /plain decimal/], ["9%", /plain decimal/], ["Infinity", /plain decimal/], ["NaN", /plain decimal/],
    ["1".padEnd(39, "0"), null], ["4".padEnd(40, "0"), /too large/], ["1".padEnd(256, "0"), /longer than 255/],
  ];
  for (const [text, problem] of numbers) {
    const found = numberProblem(text);
    if (problem === null) assert.equal(found, null, text);
    else assert.match(found ?? "", problem, text);
  }
  const names = [
    ["Dallas", null], ["", null], ["  Lisbon, Portugal  ", null], ["Café ½ ░", null], ["a\u00a0b", null], ["x".repeat(255), null],
    ["x".repeat(256), /longer than 255/], ["a\rb", /U\+000D/], ["\u001b[2J", /U\+001B/], ["a\u007fb", /U\+007F/],
    ["☺", /U\+263A/], ["⌂", /U\+2302/], ["€", /U\+20AC/], ["😀", /U\+1F600/], ["\u0000", /U\+0000/],
  ];
  for (const [name, problem] of names) {
    const found = nameProblem(name, typeable);
    if (problem === null) assert.equal(found, null, JSON.stringify(name));
    else assert.match(found ?? "", problem, JSON.stringify(name));
  }
});

test("a link's values are typed only when every one passes", () => {
  const cases = [
    { link: "#place=Dallas&dev=9&lat=32&lon=97", replies: { name: "Dallas", deviation: "9", latitude: "32", longitude: "97" } },
    { link: "place=Dal+las&dev=-0.5&lat=.5&lon=3.", replies: { name: "Dal las", deviation: "-0.5", latitude: ".5", longitude: "3." } },
    { link: "#dev=1&lat=2&lon=3", replies: { name: "Here", deviation: "1", latitude: "2", longitude: "3" } },
    { link: "#place=Caf%C3%A9&dev=1&lat=2&lon=3", replies: { name: "Café", deviation: "1", latitude: "2", longitude: "3" } },
    { link: "", replies: null },
    { link: "#", replies: null },
    { link: "#place=Dallas&dev=9e1&lat=32&lon=97", problem: /deviation is not a plain decimal/ },
    { link: "#place=Dallas&dev=9&lat=32&lon=1" + "0".repeat(40), problem: /longitude is too large/ },
    { link: "#place=Dallas&dev=9&lat=32", problem: /lacks the longitude/ },
    { link: "#place=Dallas&dev=9&lat=32&lat=33&lon=97", problem: /latitude twice/ },
    { link: "#place=Dallas&dev=9&lat=32&lon=97&then=%0D", problem: /holds "then"/ },
    { link: "#place=Da%0Dllas&dev=9&lat=32&lon=97", problem: /place name holds a character .*U\+000D/ },
    { link: "#place=%1B%5B2J&dev=9&lat=32&lon=97", problem: /U\+001B/ },
    { link: "#place=%E2%82%AC&dev=9&lat=32&lon=97", problem: /U\+20AC/ },
    { link: "#place=%E0%A4&dev=9&lat=32&lon=97", problem: /not readable/ },
    { link: "#place=" + "x".repeat(256) + "&dev=9&lat=32&lon=97", problem: /longer than 255/ },
    { link: "#place=Dallas&dev=9%0D&lat=32&lon=97", problem: /deviation is not a plain decimal/ },
  ];
  for (const { link, replies, problem } of cases) {
    const read = readLink(link, typeable);
    if (problem) assert.match(read?.problem ?? "", problem, link);
    else assert.deepEqual(replies === null ? read : read?.replies, replies, link);
  }
});

test("a chart's link reads back as the same replies", () => {
  for (const name of ["Here", "Dal las & co", "a=b#c?d", "100% Café ½", "  blanks  ", "+plus+", ""]) {
    const replies = { name, deviation: "-2.52", latitude: "-33.8688", longitude: "208.7907" };
    const fragment = linkFragment(replies);
    assert.match(fragment, /^#place=[^#]*&dev=-2\.52&lat=-33\.8688&lon=208\.7907$/);
    assert.deepEqual(readLink(fragment, typeable), { replies }, fragment);
  }
});
