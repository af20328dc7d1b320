// Drives the launcher's portal through its debugging endpoint: evaluates a
// script, takes a screenshot and clicks a link, as any CDP client would.
//   VEXA_DEBUG_PORT   the build's debugging port (default 8088)
//   VEXA_SCREENSHOT   where the PNG goes (default portal.png)
import puppeteer from 'puppeteer-core';

const port = process.env.VEXA_DEBUG_PORT || '8088';
const screenshot = process.env.VEXA_SCREENSHOT || 'portal.png';

// No browser is started or downloaded: puppeteer-core attaches to the
// launcher's engine. defaultViewport null keeps the portal's own size.
const browser = await puppeteer.connect({ browserURL: `http://127.0.0.1:${port}`, defaultViewport: null });
try {
  const pages = await browser.pages();
  const portal = pages.find((p) => p.url().includes('/mini/index/'));
  if (!portal) throw new Error(`no portal page among: ${pages.map((p) => p.url()).join(', ')}`);

  console.log('title:', await portal.evaluate(() => document.title));
  await portal.screenshot({ path: screenshot });
  console.log('screenshot:', screenshot);
  await Promise.all([portal.waitForNavigation(), portal.click('#static')]);
  console.log('now at:', portal.url());
} finally {
  await browser.disconnect();
}
