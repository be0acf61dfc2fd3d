// Sessions that between them reach every wait of a run: each prompt (text,
// name, number, minutes and seconds, with a reply asked again), the D/M
// choice and the output choice with plain and extended keys, the closing
// question both ways after a screen and a printed chart, and the key after
// a break at each kind of prompt. A step is a key (`key`, with the bytes a
// terminal sends for it), a text the screen must show before going on, or
// a pause in milliseconds.
const key = (name, bytes) => ({ key: name, bytes });
const text = (characters) => [...characters].map((character) => key(character, character));
const enter = key("Enter", "\r");
const ctrlC = key("Control+KeyC", "\x03");
const reply = (characters) => [...text(characters), enter];
const shows = (wanted) => ({ shows: wanted });

const introduction = [shows("Continue (Y/n)?")];
// Keys typed in the short pause after the key prompt are dropped: the key
// comes after it.
const breakNotice = [shows("*Break*"), shows("Press any key to return to system"), { pause: 400 }];

export const waitSessions = {
  "the continue question, ended by n": [...introduction, ...reply("n")],
  "every prompt, a reply asked again, two charts, one printed": [
    ...introduction,
    ...reply("y"),
    shows("Location name: "),
    ...reply("Dallas"),
    shows("Magnetic Deviation? "),
    ...reply("abc"),
    shows("Redo from start"),
    ...reply("9"),
    shows("(D)=Decimal"),
    // Neither D nor M: asked again, as for an extended key.
    ...text("x"),
    key("ArrowUp", "\x1b[A"),
    ...text("m"),
    shows("Latitude Degrees :"),
    ...reply("32"),
    shows("Minutes :"),
    ...reply("75"),
    ...reply("30"),
    shows("Seconds :"),
    ...reply("0"),
    shows("Longitude Degrees:"),
    ...reply("97"),
    shows("Minutes:"),
    ...reply("0"),
    shows("Seconds:"),
    ...reply("0"),
    shows("Ouput to [S]creen"),
    ...text("p"),
    shows("Press <SPACE BAR> to END"),
    // An extended key: another chart.
    key("ArrowDown", "\x1b[B"),
    shows("Location name: "),
    // A lone Escape: the wait for the rest of a sequence runs out.
    ...text("Tul"),
    key("Escape", "\x1b"),
    ...reply("Tulsa"),
    ...reply("7"),
    shows("(D)=Decimal"),
    ...text("d"),
    shows("Latitude: "),
    ...reply("36"),
    shows("Longitude: "),
    ...reply("96"),
    shows("Ouput to [S]creen"),
    key("F1", "\x1bOP"),
    shows("Press <SPACE BAR> to END"),
    ...text("x"),
    shows("Location name: "),
    ...reply("Boise"),
    ...reply("-18"),
    ...text("d"),
    ...reply("43.6"),
    ...reply("116.2"),
    ...text("s"),
    shows("Press <SPACE BAR> to END"),
    ...text(" "),
  ],
  "a break at the continue question": [...introduction, ctrlC, ...breakNotice, ...text("k")],
  "a break at the name": [...introduction, ...reply("y"), shows("Location name: "), ...text("N"), ctrlC, ...breakNotice, key("ArrowUp", "\x1b[A")],
  "a break at a number": [...introduction, ...reply("y"), ...reply("N"), shows("Magnetic Deviation? "), ...text("1"), ctrlC, ...breakNotice, ...text(" ")],
  "a break at the minutes": [
    ...introduction,
    ...reply("y"),
    ...reply("N"),
    ...reply("1"),
    ...text("m"),
    ...reply("10"),
    shows("Minutes :"),
    ...text("5"),
    ctrlC,
    ...breakNotice,
    enter,
  ],
};
