// The page's screen as the browser tests read it, on any page that gives
// evaluate, waitForFunction and waitForTimeout: a playwright page, or the
// calls of browser.mjs's sharedPage and firefox_bidi.mjs.

export const introductionEnd = "Continue (Y/n)?";

export function screenRows(page) {
  return page.evaluate(() => window.tavirPage.screenRows());
}

// The page's screen once it shows `text` and has stopped changing: two
// reads `pause` milliseconds apart that agree.
export async function settledRows(page, text, pause = 100) {
  await page.waitForFunction((wanted) => window.tavirPage?.screenRows().join("\n").includes(wanted), text);
  let last = null;
  for (;;) {
    const rows = await screenRows(page);
    if (last && rows.join("\n") === last.join("\n")) return rows;
    last = rows;
    await page.waitForTimeout(pause);
  }
}
