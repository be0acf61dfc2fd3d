// Random redirected sessions: the dialogue's replies and key answers, with
// valid and invalid numbers, line ends of every kind, stray control bytes,
// breaks, and input that stops short. Seeded, so that a failing session can
// be made again from its number.

// mulberry32: small, and the same sequence on every machine.
export function randomSource(seed) {
  let state = seed >>> 0;
  const next = () => {
    state = (state + 0x6d2b79f5) >>> 0;
    let t = state;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
  const below = (n) => Math.floor(next() * n);
  const pick = (list) => list[below(list.length)];
  return { next, below, pick, chance: (p) => next() < p };
}

// A line ended by CR LF leaves its LF for the key answer that follows.
const lineEnds = ["\r", "\r", "\r", "\r\n", "\n"];
// Bytes typed into a reply besides its text: backspace, tab, Esc, a byte
// with no glyph of its own in ASCII, the break.
const strayBytes = ["\b", "\t", "\x1b", "\x7f", "\x80", "\xe9", "\x00", "\x07", "\x03"];

function decimal(random, whole, places) {
  const sign = random.chance(0.3) ? "-" : "";
  const integer = String(random.below(whole + 1));
  if (places === 0) return sign + integer;
  const fraction = String(random.below(10 ** places)).padStart(places, "0");
  return `${sign}${integer}.${fraction}`;
}

function number(random, whole) {
  if (random.chance(0.93)) return decimal(random, whole, random.pick([0, 0, 1, 2, 2, 2, 3, 6]));
  return random.pick([
    "", "-", ".", "+7", " 45 ", "12abc", "1e3", "1E-2", "99999999", "-0", "0.000001", "3,5", "1.2.3",
    "123456789012345678901234567890", "--5", "5-", "&HFF", "  ", "32 00",
  ]);
}

function text(random) {
  const letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789 .,-'/()";
  let result = "";
  const length = random.chance(0.05) ? 200 + random.below(100) : random.below(24);
  for (let i = 0; i < length; i++) result += letters[random.below(letters.length)];
  return result;
}

function reply(random, content) {
  let line = content;
  if (random.chance(0.04)) {
    const at = random.below(line.length + 1);
    line = line.slice(0, at) + random.pick(strayBytes) + line.slice(at);
  }
  return line + random.pick(lineEnds);
}

// Any key but the printer's: a run's printer is the machine's own on Linux.
function answerKey(random, keys) {
  return random.pick([...keys, "x", "Q", "\r", "\x1b", "1", "s", "S"]);
}

function chart(random) {
  let input = reply(random, text(random));
  input += reply(random, number(random, 30));
  const form = random.chance(0.05) ? answerKey(random, ["d", "D", "m", "M"]) : random.pick(["d", "D", "m", "M"]);
  input += form;
  const minutes = form === "m" || form === "M";
  for (const whole of [90, 180]) {
    if (minutes) {
      input += reply(random, number(random, whole));
      input += reply(random, random.chance(0.8) ? String(random.below(60)) : number(random, 70));
      input += reply(random, random.chance(0.8) ? String(random.below(60)) : number(random, 70));
    } else {
      input += reply(random, number(random, whole));
    }
  }
  input += answerKey(random, ["s", "S"]);
  return input;
}

// One session's standard input.
export function session(seed) {
  const random = randomSource(seed);
  let input = random.pick(["y", "y", "y", "y", "Y", "\r", "n", "N", "x", "yes\r\n"]);
  input += random.pick(lineEnds);
  const charts = 1 + random.below(3);
  for (let i = 0; i < charts; i++) {
    input += chart(random);
    input += i + 1 < charts ? random.pick(["x", "\r", "a"]) : " ";
  }
  // Now and then the input stops short, anywhere.
  if (random.chance(0.1)) input = input.slice(0, random.below(input.length));
  return Buffer.from(input, "latin1");
}

// A session that prints: the same dialogue, answered with P at the output
// choice.
export function printedSession(seed) {
  const random = randomSource(seed);
  let input = "y\r\n";
  input += `${text(random)}\r${decimal(random, 20, 1)}\rd${decimal(random, 80, 2)}\r${decimal(random, 179, 2)}\r`;
  input += random.pick(["p", "P"]);
  input += " ";
  return Buffer.from(input, "latin1");
}
