// The same walk with Playwright (playwright-core: it downloads no browser):
// evaluates a script, takes a screenshot and clicks a link by its selector.
//   VEXA_DEBUG_PORT   the build's debugging port (default 8088)
//   VEXA_SCREENSHOT   where the PNG goes (default portal-playwright.png)
import { chromium } from 'playwright-core';

const port = process.env.VEXA_DEBUG_PORT || '8088';
const screenshot = process.env.VEXA_SCREENSHOT || 'portal-playwright.png';

// noDefaults: Playwright's default set-up asks the browser for download
// behaviour and context management, which the engine does not offer.
const browser = await chromium.connectOverCDP(`http://127.0.0.1:${port}`, { noDefaults: true });
try {
  const pages = browser.contexts().flatMap((c) => c.pages());
  const portal = pages.find((p) => p.url().includes('/mini/index/'));
  if (!portal) throw new Error(`no portal page among: ${pages.map((p) => p.url()).join(', ')}`);

  console.log('title:', await portal.evaluate(() => document.title));
  await portal.screenshot({ path: screenshot });
  console.log('screenshot:', screenshot);
  await Promise.all([portal.waitForURL('**/static'), portal.click('#static')]);
  console.log('now at:', portal.url());
} finally {
  // Detaches only: the launcher's pages and windows stay.
  await browser.close();
}
