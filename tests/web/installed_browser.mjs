// Where an installed browser is: the program the environment variable
// `variable` names, or the first of `names` found on PATH.
import { execFileSync } from "node:child_process";

export function installedBrowser(variable, names, missing) {
  if (process.env[variable]) return process.env[variable];
  for (const name of names) {
    try {
      return execFileSync("sh", ["-c", `command -v ${name}`], { encoding: "utf8" }).trim();
    } catch {
      // not this name
    }
  }
  throw new Error(missing);
}
