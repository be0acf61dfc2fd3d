// eslint over the page's JavaScript and its tests (make lint): the
// recommended rules, with the globals of where each file runs.
import js from "@eslint/js";
import globals from "globals";

export default [
  js.configs.recommended,
  {
    // The laid-out page and the packages are not ours.
    ignores: ["build*/", "**/node_modules/"],
  },
  {
    files: ["web/tavir_page.js"],
    languageOptions: {
      sourceType: "script",
      // xterm.js and the wasm module's loader come before it in the page.
      globals: { ...globals.browser, Terminal: "readonly", createTavir: "readonly" },
    },
  },
  {
    files: ["web/service_worker.js"],
    languageOptions: { sourceType: "script", globals: globals.serviceworker },
  },
  {
    // The page's own modules, loaded by the page.
    files: ["web/**/*.mjs"],
    languageOptions: { sourceType: "module", globals: globals.browser },
  },
  {
    // The tools that lay out and serve the page.
    files: ["web/build_site.mjs", "web/serve.mjs"],
    languageOptions: { sourceType: "module", globals: globals.node },
  },
  {
    // Node's, and the browser's in the functions they hand to the page.
    files: ["tests/web/**/*.mjs"],
    languageOptions: { sourceType: "module", globals: { ...globals.node, ...globals.browser } },
  },
];
