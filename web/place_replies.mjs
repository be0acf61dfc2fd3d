// The replies the page types for a place, and what it checks before it
// types any: the program takes the name as a whole line and each number as
// one item, so a name is refused unless every character is one the page's
// keyboard types as a printable glyph, and a number unless it is plain
// decimal that the program reads without "Overflow".

// The reply editor's limit.
export const replyLimit = 255;

const plainDecimal = /^[+-]?(?:\d+(?:\.\d*)?|\.\d+)$/;

// Why `text` cannot be typed as a number reply, or null when it can.
export function numberProblem(text) {
  if (typeof text !== "string" || text === "") return "is empty";
  if (text.length > replyLimit) return `is longer than ${replyLimit} characters`;
  if (!plainDecimal.test(text)) return "is not a plain decimal number (digits, at most one point, an optional sign)";
  // Stored in single precision: what rounds past its largest value overflows.
  if (!Number.isFinite(Math.fround(Number(text)))) return "is too large for the program";
  return null;
}

// The characters a name may hold: the glyphs of the printable codes, 32 to
// 126 and 128 to 255, from the program's own table (`glyphs[code]`). The
// control codes' glyphs would be typed as control codes, so they are out.
export function typeableCharacters(glyphs) {
  const typeable = new Set();
  for (let code = 32; code < 256; code++) if (code !== 127) typeable.add(glyphs[code]);
  return typeable;
}

// Why `name` cannot be typed as the location's name, or null.
export function nameProblem(name, typeable) {
  if (typeof name !== "string") return "is missing";
  const characters = Array.from(name);
  if (characters.length > replyLimit) return `is longer than ${replyLimit} characters`;
  const bad = characters.find((character) => !typeable.has(character));
  if (bad !== undefined) {
    const code = bad.codePointAt(0).toString(16).toUpperCase().padStart(4, "0");
    return `holds a character the page cannot type (U+${code})`;
  }
  return null;
}

// Plain decimal with a fixed number of decimals, never an exponent, and no
// minus sign on a value that rounds to zero.
export function plainFixed(value, decimals) {
  if (!Number.isFinite(value) || Math.abs(value) >= 1e21) throw new RangeError(`${value} has no plain form`);
  const text = value.toFixed(decimals);
  return /^-0\.?0*$/.test(text) ? text.slice(1) : text;
}

// The program's longitude: degrees west of Greenwich, 0 up to 360, from a
// longitude east positive (-180 to 180); four decimals.
export function westwardLongitude(eastLongitude) {
  return westwardFixed(((-eastLongitude % 360) + 360) % 360);
}

// A westward longitude of 0 to 360 with four decimals; 360 is 0.
export function westwardFixed(westLongitude) {
  const text = plainFixed(westLongitude, 4);
  return text === "360.0000" ? "0.0000" : text;
}

// The longitude east positive from the program's westward one.
export function eastwardLongitude(westLongitude) {
  const east = -westLongitude % 360;
  return east > 180 ? east - 360 : east <= -180 ? east + 360 : east;
}

// The replies for a chart of a place: the name as it is, the deviation with
// two decimals, latitude and longitude with four (the chart's heading shows
// a hundredth).
export function repliesFor(name, deviation, latitude, eastLongitude) {
  return {
    name,
    deviation: plainFixed(deviation, 2),
    latitude: plainFixed(latitude, 4),
    longitude: westwardLongitude(eastLongitude),
  };
}

// The keys of a whole chart's dialogue from the question on the screen:
// the continue question takes "y" and Enter, the closing question any key
// but the space bar (Enter); then the name, the deviation, decimal entry,
// latitude, longitude, and the output choice ("s" or "p").
export function chartKeys(question, replies, output = "s") {
  const lead = { continue: "y\r", closing: "\r" }[question];
  if (lead === undefined) throw new Error(`no chart is typed at ${question}`);
  if (output !== "s" && output !== "p") throw new Error(`the output choice ${output} is neither s nor p`);
  return `${lead}${replies.name}\r${replies.deviation}\r${"d"}${replies.latitude}\r${replies.longitude}\r${output}`;
}

// What the screen asks for, from the text of the cursor's row before the
// cursor (the row after it must be blank): a question the page may answer
// with a whole chart, a number prompt with nothing typed yet, or null.
const questions = new Map([
  ["Continue (Y/n)? ", "continue"],
  ["  Press <SPACE BAR> to END, any other key for another", "closing"],
  ["Magnetic Deviation? ", "deviation"],
  ["  Latitude: ? ", "latitude"],
  [" Longitude: ? ", "longitude"],
]);

export function askedFor(cursorRow, cursorColumn) {
  if (cursorRow.slice(cursorColumn).trim() !== "") return null;
  return questions.get(cursorRow.slice(0, cursorColumn)) ?? null;
}
