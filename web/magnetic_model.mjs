// The World Magnetic Model 2025 (WMM2025, public domain, from NOAA's
// National Centers for Environmental Information and the British
// Geological Survey): the declination and the horizontal intensity at a
// place on the WGS 84 ellipsoid for a date from 2025.0 up to 2030.0.
//
// The field is a degree-12 spherical-harmonic expansion in geocentric
// coordinates; the place is taken from geodetic to geocentric first and the
// field's north and down components are turned back to the geodetic frame.

// Each row is one degree n, for m = 0..n: g, h (nT) and their yearly
// changes, in the model's coefficient file's order.
const coefficientRows = [
  "-29351.8 0 12 0, -1410.8 4545.4 9.7 -21.5",
  "-2556.6 0 -11.6 0, 2951.1 -3133.6 -5.2 -27.7, 1649.3 -815.1 -8 -12.1",
  "1361 0 -1.3 0, -2404.1 -56.6 -4.2 4, 1243.8 237.5 0.4 -0.3, 453.6 -549.5 -15.6 -4.1",
  "895 0 -1.6 0, 799.5 278.6 -2.4 -1.1, 55.7 -133.9 -6 4.1, -281.1 212 5.6 1.6, 12.1 -375.6 -7 -4.4",
  "-233.2 0 0.6 0, 368.9 45.4 1.4 -0.5, 187.2 220.2 0 2.2, -138.7 -122.9 0.6 0.4, -142 43 2.2 1.7, 20.9 106.1 0.9 1.9",
  "64.4 0 -0.2 0, 63.8 -18.4 -0.4 0.3, 76.9 16.8 0.9 -1.6, -115.7 48.8 1.2 -0.4, -40.9 -59.8 -0.9 0.9, 14.9 10.9 0.3 0.7, -60.7 72.7 0.9 0.9",
  "79.5 0 0 0, -77 -48.9 -0.1 0.6, -8.8 -14.4 -0.1 0.5, 59.3 -1 0.5 -0.8, 15.8 23.4 -0.1 0, 2.5 -7.4 -0.8 -1, -11.1 -25.1 -0.8 0.6, 14.2 -2.3 0.8 -0.2",
  "23.2 0 -0.1 0, 10.8 7.1 0.2 -0.2, -17.5 -12.6 0 0.5, 2 11.4 0.5 -0.4, -21.7 -9.7 -0.1 0.4, 16.9 12.7 0.3 -0.5, 15 0.7 0.2 -0.6, -16.8 -5.2 0 0.3, 0.9 3.9 0.2 0.2",
  "4.6 0 0 0, 7.8 -24.8 -0.1 -0.3, 3 12.2 0.1 0.3, -0.2 8.3 0.3 -0.3, -2.5 -3.3 -0.3 0.3, -13.1 -5.2 0 0.2, 2.4 7.2 0.3 -0.1, 8.6 -0.6 -0.1 -0.2, -8.7 0.8 0.1 0.4, -12.9 10 -0.1 0.1",
  "-1.3 0 0.1 0, -6.4 3.3 0 0, 0.2 0 0.1 0, 2 2.4 0.1 -0.2, -1 5.3 0 0.1, -0.6 -9.1 -0.3 -0.1, -0.9 0.4 0 0.1, 1.5 -4.2 -0.1 0, 0.9 -3.8 -0.1 -0.1, -2.7 0.9 0 0.2, -3.9 -9.1 0 0",
  "2.9 0 0 0, -1.5 0 0 0, -2.5 2.9 0 0.1, 2.4 -0.6 0 0, -0.6 0.2 0 0.1, -0.1 0.5 -0.1 0, -0.6 -0.3 0 0, -0.1 -1.2 0 0.1, 1.1 -1.7 -0.1 0, -1 -2.9 -0.1 0, -0.2 -1.8 -0.1 0, 2.6 -2.3 -0.1 0",
  "-2 0 0 0, -0.2 -1.3 0 0, 0.3 0.7 0 0, 1.2 1 0 -0.1, -1.3 -1.4 0 0.1, 0.6 0 0 0, 0.6 0.6 0.1 0, 0.5 -0.1 0 0, -0.1 0.8 0 0, -0.4 0.1 0 0, -0.2 -1 -0.1 0, -1.3 0.1 0 0, -0.7 0.2 -0.1 -0.1",
];

export const modelName = "WMM2025";
export const modelStart = 2025.0;
export const modelEnd = 2030.0;
// The model's own limits on the horizontal intensity (nT): below the first
// the compass is unreliable, below the second it is useless.
export const cautionIntensity = 6000;
export const blackoutIntensity = 2000;

const maxDegree = coefficientRows.length;
const referenceRadius = 6371.2; // km
const semiMajorAxis = 6378.137; // km, WGS 84
const flattening = 1 / 298.257223563;
const eccentricitySquared = flattening * (2 - flattening);
const degree = Math.PI / 180;

const main = [];
const yearly = [];
for (const [index, row] of coefficientRows.entries()) {
  const terms = row.split(", ").map((term) => term.split(" ").map(Number));
  if (terms.length !== index + 2 || terms.some((term) => term.length !== 4 || term.some(Number.isNaN)))
    throw new Error(`the magnetic model's degree ${index + 1} is malformed`);
  main.push(terms.map(([g, h]) => [g, h]));
  yearly.push(terms.map(([, , dg, dh]) => [dg, dh]));
}

// The decimal year of a date as the model counts it: the year plus the
// part of it gone by at the start of that day (UTC).
export function decimalYear(date) {
  const year = date.getUTCFullYear();
  const start = Date.UTC(year, 0, 1);
  const day = Date.UTC(year, date.getUTCMonth(), date.getUTCDate());
  return year + (day - start) / (Date.UTC(year + 1, 0, 1) - start);
}

// Schmidt semi-normalised associated Legendre functions of cos(theta) and
// their derivatives with respect to theta, theta the geocentric colatitude.
function legendre(cosTheta, sinTheta) {
  const p = [[1]];
  const dp = [[0]];
  for (let n = 1; n <= maxDegree; n++) {
    p.push([]);
    dp.push([]);
    for (let m = 0; m <= n; m++) {
      if (n === m) {
        const k = n === 1 ? 1 : Math.sqrt((2 * n - 1) / (2 * n));
        p[n][m] = k * sinTheta * p[n - 1][m - 1];
        dp[n][m] = k * (cosTheta * p[n - 1][m - 1] + sinTheta * dp[n - 1][m - 1]);
      } else {
        const back = n >= 2 && m <= n - 2;
        const a = Math.sqrt((n - 1) * (n - 1) - m * m);
        const b = Math.sqrt(n * n - m * m);
        p[n][m] = ((2 * n - 1) * cosTheta * p[n - 1][m] - (back ? a * p[n - 2][m] : 0)) / b;
        dp[n][m] =
          ((2 * n - 1) * (cosTheta * dp[n - 1][m] - sinTheta * p[n - 1][m]) - (back ? a * dp[n - 2][m] : 0)) / b;
      }
    }
  }
  return { p, dp };
}

// The field at geodetic latitude and longitude (degrees, north and east
// positive), height above the ellipsoid (km) and decimal year. Gives the
// declination (degrees, east positive), the horizontal intensity H and the
// north, east and down components (nT). The caller checks the date.
export function magneticField(latitude, longitude, height, year) {
  const phi = latitude * degree;
  const lambda = longitude * degree;
  const sinPhi = Math.sin(phi);
  const cosPhi = Math.cos(phi);
  const primeVertical = semiMajorAxis / Math.sqrt(1 - eccentricitySquared * sinPhi * sinPhi);
  const p = (primeVertical + height) * cosPhi;
  const z = (primeVertical * (1 - eccentricitySquared) + height) * sinPhi;
  const r = Math.hypot(p, z);
  const geocentric = Math.asin(z / r);
  // At a geographic pole the east component's 1/cos is taken just off it.
  const cosGeocentric = Math.max(Math.cos(geocentric), 1e-12);
  const { p: pnm, dp: dpnm } = legendre(Math.sin(geocentric), cosGeocentric);

  const dt = year - modelStart;
  let north = 0;
  let east = 0;
  let down = 0;
  let radiusPower = (referenceRadius / r) ** 2;
  for (let n = 1; n <= maxDegree; n++) {
    radiusPower *= referenceRadius / r;
    for (let m = 0; m <= n; m++) {
      const g = main[n - 1][m][0] + dt * yearly[n - 1][m][0];
      const h = main[n - 1][m][1] + dt * yearly[n - 1][m][1];
      const cosM = Math.cos(m * lambda);
      const sinM = Math.sin(m * lambda);
      const along = g * cosM + h * sinM;
      north += radiusPower * along * dpnm[n][m];
      east += radiusPower * m * (g * sinM - h * cosM) * pnm[n][m];
      down -= radiusPower * (n + 1) * along * pnm[n][m];
    }
  }
  east /= cosGeocentric;
  // From the geocentric frame back to the geodetic one.
  const tilt = geocentric - phi;
  const x = north * Math.cos(tilt) - down * Math.sin(tilt);
  const zDown = north * Math.sin(tilt) + down * Math.cos(tilt);
  return {
    declination: Math.atan2(east, x) / degree,
    horizontal: Math.hypot(x, east),
    north: x,
    east,
    down: zDown,
  };
}

// What the page may say for a place and a date: the deviation, or why it
// gives none. `state` is "ok", "caution" (a number with a warning),
// "blackout" (no number), "early" or "expired" (no number).
export function deviationAt(latitude, longitude, date) {
  const year = decimalYear(date);
  if (year < modelStart) return { state: "early", year };
  if (year >= modelEnd) return { state: "expired", year };
  const field = magneticField(latitude, longitude, 0, year);
  const state =
    field.horizontal < blackoutIntensity ? "blackout" : field.horizontal < cautionIntensity ? "caution" : "ok";
  return { state, year, declination: field.declination, horizontal: field.horizontal };
}
