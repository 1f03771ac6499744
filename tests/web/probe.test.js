// The web probe in Debian's headless Chromium: the page's folder served on 127.0.0.1, the
// screen read back as a screenshot, keys sent as the browser's own key events. Run by
// tests/web/run, which builds nothing: scripts/web writes the folder (QV_WEB_SITE).
'use strict';

const { after, before, describe, it } = require('node:test');
const assert = require('node:assert/strict');
const { serveFolder, launchChromium } = require('./browser');

const site = process.env.QV_WEB_SITE;

// Where web/probe/probe.cpp draws on its 640x480 canvas: the photo of Mars fills
// (40,40)-(600,320), the text line sits on the baseline y = 400 from x = 40, white on the
// clear colour (0.05, 0.07, 0.20). The regions stay clear of the edges of each part.
const regions = {
  photo: { x: 50, y: 50, w: 540, h: 260 },
  background: { x: 0, y: 0, w: 640, h: 30 },
  text: { x: 40, y: 376, w: 420, h: 28 },
};

// Mean colour, the spread of the luminance and the share of near-white pixels of each region
// of a PNG screenshot, decoded by the page itself.
async function measure(page, png, regionTable) {
  return page.evaluate(
    async (data, table) => {
      const image = new Image();
      image.src = 'data:image/png;base64,' + data;
      await image.decode();
      const canvas = document.createElement('canvas');
      canvas.width = image.width;
      canvas.height = image.height;
      const context = canvas.getContext('2d');
      context.drawImage(image, 0, 0);
      const result = {};
      for (const [name, r] of Object.entries(table)) {
        const pixels = context.getImageData(r.x, r.y, r.w, r.h).data;
        let red = 0, green = 0, blue = 0, sum = 0, squares = 0, white = 0;
        const count = pixels.length / 4;
        for (let i = 0; i < pixels.length; i += 4) {
          const luminance = 0.299 * pixels[i] + 0.587 * pixels[i + 1] + 0.114 * pixels[i + 2];
          red += pixels[i];
          green += pixels[i + 1];
          blue += pixels[i + 2];
          sum += luminance;
          squares += luminance * luminance;
          if (luminance > 200) white++;
        }
        const mean = sum / count;
        result[name] = {
          red: red / count,
          green: green / count,
          blue: blue / count,
          spread: Math.sqrt(Math.max(0, squares / count - mean * mean)),
          white: white / count,
        };
      }
      return result;
    },
    png,
    regionTable,
  );
}

describe('web probe page', () => {
  let server;
  let browser;
  let page;
  const problems = [];
  const logs = [];

  before(async () => {
    assert.ok(site, 'QV_WEB_SITE names the folder that scripts/web wrote');
    server = await serveFolder(site);
    browser = await launchChromium();
    page = await browser.newPage();
    await page.setViewport({ width: 800, height: 700, deviceScaleFactor: 1 });
    page.on('console', (message) => {
      if (message.type() === 'error') problems.push(`console error: ${message.text()}`);
      else logs.push(message.text());
    });
    page.on('pageerror', (error) => problems.push(`page error: ${error.message}`));
    page.on('requestfailed', (request) => problems.push(`request failed: ${request.url()}`));
    page.on('response', (response) => {
      if (response.status() >= 400) problems.push(`HTTP ${response.status()}: ${response.url()}`);
    });
    await page.goto(server.url, { waitUntil: 'load' });
    await page.waitForFunction(() => document.body.dataset.state !== 'loading', {
      timeout: 60000,
    });
  });

  after(async () => {
    if (browser) await browser.close();
    if (server) await server.close();
  });

  it('runs on a WebGL2 context', async () => {
    assert.equal(await page.evaluate(() => document.body.dataset.state), 'running', problems.join('\n'));
    assert.ok(logs.some((line) => /^probe: OpenGL ES 3\.0 \(WebGL 2\.0/.test(line)), logs.join('\n'));
  });

  it('draws the photo as a texture and the text line', async (t) => {
    const canvas = await page.$('#canvas');
    const png = await canvas.screenshot({ encoding: 'base64' });
    if (process.env.QV_WEB_SCREENSHOT) {
      require('node:fs').writeFileSync(process.env.QV_WEB_SCREENSHOT, Buffer.from(png, 'base64'));
    }
    const seen = await measure(page, png, regions);
    const { photo, background, text } = seen;
    const report = JSON.stringify(seen);
    t.diagnostic(report);
    // Mars is red-brown with dark and light regions: red well above blue, a real spread; a
    // missing texture is black or white and flat, swapped channels make it blue.
    assert.ok(photo.red > photo.blue + 40, `photo colour: ${report}`);
    assert.ok(photo.red > 90 && photo.red < 220, `photo brightness: ${report}`);
    assert.ok(photo.spread > 12, `photo detail: ${report}`);
    // The clear colour, flat.
    assert.ok(Math.abs(background.red - 13) < 4, `background: ${report}`);
    assert.ok(Math.abs(background.green - 18) < 4, `background: ${report}`);
    assert.ok(Math.abs(background.blue - 51) < 4, `background: ${report}`);
    assert.ok(background.spread < 2, `background: ${report}`);
    // Glyph strokes: some white, mostly background between them.
    assert.ok(text.white > 0.04 && text.white < 0.5, `text: ${report}`);
  });

  it('receives keys, F-keys included', async (t) => {
    const keys = [
      ['KeyH', 'H'],
      ['Space', 'Space'],
      ['F4', 'F4'],
      ['F12', 'F12'],
    ];
    for (const [key, name] of keys) {
      await t.test(key, async () => {
        await page.keyboard.press(key);
        await page.waitForFunction(
          (expected) => document.getElementById('key').textContent === `Last key: ${expected}`,
          { timeout: 5000 },
          name,
        );
      });
    }
  });

  it('ends the loop on Escape and says so', async () => {
    await page.keyboard.press('Escape');
    await page.waitForFunction(() => document.body.dataset.state === 'ended', { timeout: 5000 });
    assert.equal(await page.$eval('#state', (e) => e.textContent), 'The program has ended.');
    // No frame runs any more, so no key is taken after the end.
    await page.keyboard.press('KeyH');
    await new Promise((resolve) => setTimeout(resolve, 300));
    assert.equal(await page.$eval('#key', (e) => e.textContent), 'Last key: Escape');
  });

  it('logs no console error', () => {
    assert.deepEqual(problems, []);
  });
});
