// The page's frame rate in headless Chromium: frames the page showed (Module.qvFrames) over a
// stretch of seconds after the first ones, printed as "frames N seconds S fps F".
//   node bench/web_fps.js SITE SECONDS
'use strict';

const path = require('node:path');
const { serveFolder, launchChromium } = require(path.join(__dirname, '../tests/web/browser'));

async function main() {
  const [site, seconds] = [process.argv[2], Number(process.argv[3] || 10)];
  const server = await serveFolder(site);
  const browser = await launchChromium();
  try {
    const page = await browser.newPage();
    await page.setViewport({ width: 1024, height: 768, deviceScaleFactor: 1 });
    await page.goto(server.url);
    await page.waitForFunction(() => Module.qvFrames > 20, { timeout: 60000 });
    const start = await page.evaluate(() => [Module.qvFrames, performance.now()]);
    await new Promise((resume) => setTimeout(resume, seconds * 1000));
    const end = await page.evaluate(() => [Module.qvFrames, performance.now()]);
    const frames = end[0] - start[0];
    const took = (end[1] - start[1]) / 1000;
    console.log(`frames ${frames} seconds ${took.toFixed(3)} fps ${(frames / took).toFixed(2)}`);
  } finally {
    await browser.close();
    await server.close();
  }
}

main().catch((error) => {
  console.error(error);
  process.exit(1);
});
