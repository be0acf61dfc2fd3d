// A link that keeps a chart: the page's address carries the place's name,
// the deviation, the latitude and the longitude as the program's replies,
// for instance #place=Dallas&dev=9&lat=32&lon=97. A link is outside input:
// every value is checked before anything is typed.
import { nameProblem, numberProblem } from "./place_replies.mjs";

const fields = { place: "place name", dev: "deviation", lat: "latitude", lon: "longitude" };
export const defaultName = "Here";

// The replies a link's fragment (with or without its "#") asks for:
// { replies } when every value can be typed, { problem } when one can't,
// and null when the fragment holds no chart at all.
export function readLink(fragment, typeable) {
  const text = fragment.startsWith("#") ? fragment.slice(1) : fragment;
  if (text === "") return null;
  let parameters;
  try {
    // URLSearchParams turns a bad escape into U+FFFD; this throws instead.
    for (const part of text.split("&")) decodeURIComponent(part.replace(/\+/g, " "));
    parameters = new URLSearchParams(text);
  } catch {
    return { problem: "The link is not readable (a broken % escape)." };
  }
  const seen = new Map();
  for (const [key, value] of parameters) {
    if (!(key in fields)) return { problem: `The link holds "${key}", which is none of place, dev, lat and lon.` };
    if (seen.has(key)) return { problem: `The link gives the ${fields[key]} twice.` };
    seen.set(key, value);
  }
  for (const key of ["dev", "lat", "lon"]) {
    if (!seen.has(key)) return { problem: `The link lacks the ${fields[key]} (${key}=).` };
    const problem = numberProblem(seen.get(key));
    if (problem) return { problem: `The link's ${fields[key]} ${problem}.` };
  }
  const name = seen.get("place") ?? defaultName;
  const problem = nameProblem(name, typeable);
  if (problem) return { problem: `The link's ${fields.place} ${problem}.` };
  return { replies: { name, deviation: seen.get("dev"), latitude: seen.get("lat"), longitude: seen.get("lon") } };
}

// The fragment for a chart's replies ("#place=...&dev=...&lat=...&lon=...").
export function linkFragment(replies) {
  const parameters = new URLSearchParams({
    place: replies.name,
    dev: replies.deviation,
    lat: replies.latitude,
    lon: replies.longitude,
  });
  return `#${parameters.toString()}`;
}
