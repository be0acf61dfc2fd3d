// Draws the page's icons: a dish on its post, aimed up at a satellite on
// the arc of the geostationary belt, in the page's colours. The shapes are
// given in a square of side 1 and filled by coverage (16 samples a pixel),
// so that every size is drawn, never scaled from another.
//   drawIcon(size, { maskable }) -> PNG bytes
//   iconSvg() -> the same drawing as SVG text, the favicon
import { Buffer } from "node:buffer";
import { deflateSync } from "node:zlib";

export const themeColour = "#111111";
export const backgroundColour = "#111111";
const sky = [0x14, 0x2a, 0x4a];
const arcColour = [0xf0, 0xb4, 0x29];
const dishColour = [0xe8, 0xe8, 0xe8];

// The drawing, with the centre of the square at (0.5, 0.5) and y down.
// A maskable icon keeps everything inside the middle circle of 80%, and
// its sky fills the whole square; the ordinary icon is a rounded square.
function geometry(maskable) {
  // The maskable form is the same drawing, shrunk into its safe zone.
  const scale = maskable ? 0.7 : 1;
  const at = (x, y) => [0.5 + (x - 0.5) * scale, 0.5 + (y - 0.5) * scale];
  const length = (l) => l * scale;
  const [arcX, arcY] = at(0.5, 1.02);
  const [satX, satY] = at(0.72, 0.27);
  const [dishX, dishY] = at(0.42, 0.6);
  const [, postBottom] = at(0.42, 0.84);
  const [baseLeft] = at(0.28, 0.84);
  const [baseRight] = at(0.56, 0.84);
  return {
    length,
    arc: { x: arcX, y: arcY, radius: length(0.78), width: length(0.036), lowest: arcY - length(0.3) },
    satellite: { x: satX, y: satY, tangent: Math.atan2(satY - arcY, satX - arcX) + Math.PI / 2 },
    // The dish faces the satellite: its open side turned towards it.
    dish: { x: dishX, y: dishY, radius: length(0.25), aim: Math.atan2(satY - dishY, satX - dishX) },
    post: { x: dishX, top: dishY, bottom: postBottom, width: length(0.05) },
    base: { left: baseLeft, right: baseRight, y: postBottom, height: length(0.05) },
  };
}

// In the frame turned by `angle` about (x0, y0).
function turned(x, y, x0, y0, angle) {
  const dx = x - x0;
  const dy = y - y0;
  return [dx * Math.cos(angle) + dy * Math.sin(angle), -dx * Math.sin(angle) + dy * Math.cos(angle)];
}

function shapes(maskable) {
  const { length, arc, satellite, dish, post, base } = geometry(maskable);
  return [
    {
      colour: sky,
      inside: maskable
        ? () => true
        : (x, y) => {
            // A rounded square with a margin of 4% and corners of 18%.
            const m = 0.04;
            const r = 0.18;
            const dx = Math.max(Math.abs(x - 0.5) - (0.5 - m - r), 0);
            const dy = Math.max(Math.abs(y - 0.5) - (0.5 - m - r), 0);
            return dx * dx + dy * dy <= r * r;
          },
    },
    {
      colour: arcColour,
      // In a maskable icon the arc too ends inside the safe zone.
      inside: (x, y) =>
        Math.abs(Math.hypot(x - arc.x, y - arc.y) - arc.radius) <= arc.width / 2 &&
        y < arc.lowest &&
        (!maskable || Math.hypot(x - 0.5, y - 0.5) <= safeRadius - 0.01),
    },
    {
      // The satellite: a body with two panels along the arc, light on it.
      colour: dishColour,
      inside: (x, y) => {
        const [u, v] = turned(x, y, satellite.x, satellite.y, satellite.tangent);
        const body = Math.abs(u) <= length(0.045) && Math.abs(v) <= length(0.05);
        const panels = Math.abs(u) >= length(0.065) && Math.abs(u) <= length(0.16) && Math.abs(v) <= length(0.03);
        return body || panels;
      },
    },
    {
      colour: dishColour,
      inside: (x, y) => {
        // The bowl: a half disc whose flat side faces the satellite, with
        // its hollow cut out as a flatter half ellipse.
        const [u, v] = turned(x, y, dish.x, dish.y, dish.aim);
        const r = dish.radius;
        const bowl = u <= 0 && u * u + v * v <= r * r;
        const hollow = u <= 0 && (u * u) / (0.45 * r) ** 2 + (v * v) / (0.8 * r * r) <= 1;
        // The feed on its arm, out from the middle of the bowl.
        const arm = u >= 0 && u <= r * 0.75 && Math.abs(v) <= length(0.012);
        const feed = Math.hypot(u - r * 0.78, v) <= length(0.035);
        const onPost = Math.abs(x - post.x) <= post.width / 2 && y >= post.top && y <= post.bottom;
        const onBase = x >= base.left && x <= base.right && Math.abs(y - base.y) <= base.height / 2;
        return (bowl && !hollow) || arm || feed || onPost || onBase;
      },
    },
  ];
}

// The circle a mask may cut down to, as a share of the side.
export const safeRadius = 0.4;

function crc32(bytes) {
  let crc = 0xffffffff;
  for (const byte of bytes) {
    crc ^= byte;
    for (let k = 0; k < 8; k++) crc = (crc >>> 1) ^ (0xedb88320 & -(crc & 1));
  }
  return (crc ^ 0xffffffff) >>> 0;
}

function chunk(type, data) {
  const head = Buffer.alloc(8);
  head.writeUInt32BE(data.length, 0);
  head.write(type, 4, "latin1");
  const tail = Buffer.alloc(4);
  tail.writeUInt32BE(crc32(Buffer.concat([head.subarray(4), data])), 0);
  return Buffer.concat([head, data, tail]);
}

export function drawIcon(size, { maskable = false } = {}) {
  const layers = shapes(maskable);
  const samples = 4;
  // Rows of RGBA, each led by its filter byte (0: none).
  const raw = Buffer.alloc(size * (size * 4 + 1));
  for (let row = 0; row < size; row++) {
    const rowStart = row * (size * 4 + 1);
    for (let column = 0; column < size; column++) {
      let red = 0;
      let green = 0;
      let blue = 0;
      let alpha = 0;
      for (let sy = 0; sy < samples; sy++) {
        for (let sx = 0; sx < samples; sx++) {
          const x = (column + (sx + 0.5) / samples) / size;
          const y = (row + (sy + 0.5) / samples) / size;
          let colour = null;
          for (const layer of layers) if (layer.inside(x, y)) colour = layer.colour;
          if (colour === null) continue;
          red += colour[0];
          green += colour[1];
          blue += colour[2];
          alpha += 1;
        }
      }
      const at = rowStart + 1 + column * 4;
      if (alpha > 0) {
        raw[at] = Math.round(red / alpha);
        raw[at + 1] = Math.round(green / alpha);
        raw[at + 2] = Math.round(blue / alpha);
      }
      raw[at + 3] = Math.round((alpha * 255) / (samples * samples));
    }
  }
  return encodePng(size, raw);
}

// An indexed PNG when the picture has at most 256 colours (the blends of a
// few flat colours do), RGBA otherwise.
function encodePng(size, rgba) {
  const stride = size * 4 + 1;
  const colours = new Map();
  for (let row = 0; row < size && colours.size <= 256; row++) {
    for (let at = row * stride + 1; at < (row + 1) * stride; at += 4) {
      const key = rgba.readUInt32BE(at);
      if (!colours.has(key)) colours.set(key, colours.size);
    }
  }
  const header = Buffer.alloc(13);
  header.writeUInt32BE(size, 0);
  header.writeUInt32BE(size, 4);
  header[8] = 8; // bits per sample
  const parts = [];
  let pixels = rgba;
  if (colours.size <= 256) {
    header[9] = 3; // indexed
    const palette = Buffer.alloc(colours.size * 3);
    const alpha = Buffer.alloc(colours.size);
    for (const [key, index] of colours) {
      palette.writeUIntBE(key >>> 8, index * 3, 3);
      alpha[index] = key & 0xff;
    }
    pixels = Buffer.alloc(size * (size + 1));
    for (let row = 0; row < size; row++) {
      for (let column = 0; column < size; column++) {
        pixels[row * (size + 1) + 1 + column] = colours.get(rgba.readUInt32BE(row * stride + 1 + column * 4));
      }
    }
    parts.push(chunk("PLTE", palette), chunk("tRNS", alpha));
  } else {
    header[9] = 6; // RGBA
  }
  return Buffer.concat([
    Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    chunk("IHDR", header),
    ...parts,
    chunk("IDAT", deflateSync(pixels, { level: 9 })),
    chunk("IEND", Buffer.alloc(0)),
  ]);
}

// The favicon: the same drawing in SVG shapes, on a square of 64.
export function iconSvg() {
  const { length, arc, satellite, dish, post, base } = geometry(false);
  const n = (value) => Number((value * 64).toFixed(2));
  const degrees = (angle) => Number(((angle * 180) / Math.PI).toFixed(2));
  const hex = (colour) => `#${colour.map((c) => c.toString(16).padStart(2, "0")).join("")}`;
  // Where the arc meets the lowest line it is drawn to.
  const half = Math.acos((arc.y - arc.lowest) / arc.radius);
  const [arcStartX, arcEndX] = [arc.x - arc.radius * Math.sin(half), arc.x + arc.radius * Math.sin(half)];
  const r = dish.radius;
  const hollowV = Math.sqrt(0.8) * r;
  return `<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 64 64">
<rect x="${n(0.04)}" y="${n(0.04)}" width="${n(0.92)}" height="${n(0.92)}" rx="${n(0.18)}" fill="${hex(sky)}"/>
<path d="M${n(arcStartX)} ${n(arc.lowest)}A${n(arc.radius)} ${n(arc.radius)} 0 0 1 ${n(arcEndX)} ${n(arc.lowest)}" fill="none" stroke="${hex(arcColour)}" stroke-width="${n(arc.width)}"/>
<g fill="${hex(dishColour)}">
<g transform="translate(${n(satellite.x)} ${n(satellite.y)}) rotate(${degrees(satellite.tangent)})">
<rect x="${n(-length(0.045))}" y="${n(-length(0.05))}" width="${n(length(0.09))}" height="${n(length(0.1))}"/>
<rect x="${n(length(0.065))}" y="${n(-length(0.03))}" width="${n(length(0.095))}" height="${n(length(0.06))}"/>
<rect x="${n(-length(0.16))}" y="${n(-length(0.03))}" width="${n(length(0.095))}" height="${n(length(0.06))}"/>
</g>
<g transform="translate(${n(dish.x)} ${n(dish.y)}) rotate(${degrees(dish.aim)})">
<path d="M0 ${n(-r)}A${n(r)} ${n(r)} 0 0 0 0 ${n(r)}L0 ${n(hollowV)}A${n(0.45 * r)} ${n(hollowV)} 0 0 1 0 ${n(-hollowV)}Z"/>
<rect x="0" y="${n(-length(0.012))}" width="${n(0.75 * r)}" height="${n(length(0.024))}"/>
<circle cx="${n(0.78 * r)}" cy="0" r="${n(length(0.035))}"/>
</g>
<rect x="${n(post.x - post.width / 2)}" y="${n(post.top)}" width="${n(post.width)}" height="${n(post.bottom - post.top)}"/>
<rect x="${n(base.left)}" y="${n(base.y - base.height / 2)}" width="${n(base.right - base.left)}" height="${n(base.height)}"/>
</g>
</svg>
`;
}
