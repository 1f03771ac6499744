// Quorvane's page in Debian's headless Chromium: the folder scripts/web wrote (QV_WEB_SITE)
// served on 127.0.0.1, keys sent as the browser's own key events, the canvas read back as a
// screenshot and the F12 screenshot as the file the browser downloaded. Run by tests/web/run.
'use strict';

const { after, before, describe, it } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { serveFolder, launchChromium } = require('./browser');

const site = process.env.QV_WEB_SITE;

// Parts of the 800 x 600 canvas of data/init.txt: the sphere's middle (the sphere spans about
// 150..650 across, 50..550 down), a corner it never reaches, and where the help page's lines
// stand.
const regions = {
  sphere: { x: 300, y: 200, w: 200, h: 200 },
  corner: { x: 700, y: 500, w: 90, h: 90 },
  help: { x: 150, y: 70, w: 450, h: 260 },
};

// A PNG of the canvas, decoded by the page itself: the mean colour and share of near-white pixels
// of each region, and the middle of the sphere's outline across the canvas (halfway between the
// first and the last column where the row through the canvas's middle is brighter than the black
// around it; -1 when none is).
async function analyse(page, png) {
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
      const regions = {};
      for (const [name, r] of Object.entries(table)) {
        const pixels = context.getImageData(r.x, r.y, r.w, r.h).data;
        let red = 0, green = 0, blue = 0, white = 0;
        const count = pixels.length / 4;
        for (let i = 0; i < pixels.length; i += 4) {
          red += pixels[i];
          green += pixels[i + 1];
          blue += pixels[i + 2];
          if (pixels[i] > 220 && pixels[i + 1] > 220 && pixels[i + 2] > 220) white++;
        }
        regions[name] = { red: red / count, green: green / count, blue: blue / count,
          white: white / count };
      }
      const row = context.getImageData(0, image.height / 2, image.width, 1).data;
      let first = -1, last = -1;
      for (let x = 0; x < image.width; ++x) {
        if (row[x * 4] + row[x * 4 + 1] + row[x * 4 + 2] > 30) {
          if (first < 0) first = x;
          last = x;
        }
      }
      return { regions, middle: first < 0 ? -1 : (first + last) / 2 };
    },
    png,
    regions,
  );
}

async function measure(page, png) {
  return (await analyse(page, png)).regions;
}

async function sphereMiddle(page, png) {
  return (await analyse(page, png)).middle;
}

// The problems a page can show: console errors, uncaught exceptions, and WebGL errors, which
// Chromium reports as warnings.
function watch(page, problems) {
  page.on('console', (message) => {
    const text = message.text();
    if (message.type() === 'error') problems.push(`console error: ${text}`);
    else if (/GL_INVALID|WebGL: INVALID|GL ERROR/.test(text)) problems.push(`WebGL: ${text}`);
  });
  page.on('pageerror', (error) => problems.push(`page error: ${error.message}`));
}

async function frames(page) {
  return page.evaluate(() => Module.qvFrames);
}

// Waits until the page has shown count more frames.
async function waitFrames(page, count) {
  const start = await frames(page);
  await page.waitForFunction((n) => Module.qvFrames >= n, { timeout: 20000 }, start + count);
}

async function canvasShot(page) {
  const box = await page.evaluate(() => {
    const r = Module.canvas.getBoundingClientRect();
    return { x: r.left, y: r.top, width: r.width, height: r.height };
  });
  return page.screenshot({ encoding: 'base64', clip: box });
}

// Holds key for a few frames and measures the canvas while it is down.
async function measureHolding(page, key) {
  await page.keyboard.down(key);
  try {
    await waitFrames(page, 3);
    return await measure(page, await canvasShot(page));
  } finally {
    await page.keyboard.up(key);
    await waitFrames(page, 2);
  }
}

async function waitForFile(folder, pattern) {
  for (let tries = 0; tries < 200; ++tries) {
    const names = fs.readdirSync(folder).filter((n) => pattern.test(n)).sort();
    if (names.length > 0) return path.join(folder, names[0]);
    await new Promise((resume) => setTimeout(resume, 50));
  }
  throw new Error(`no file matching ${pattern} in ${folder}`);
}

describe('Quorvane page', () => {
  let server;
  let browser;
  let page;
  let downloads;
  const problems = [];
  let plain;

  before(async () => {
    assert.ok(site, 'QV_WEB_SITE names the folder that scripts/web wrote');
    downloads = fs.mkdtempSync(path.join(os.tmpdir(), 'quorvane-downloads-'));
    server = await serveFolder(site);
    browser = await launchChromium();
    const cdp = await browser.target().createCDPSession();
    await cdp.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: downloads });
    page = await browser.newPage();
    await page.setViewport({ width: 1024, height: 768, deviceScaleFactor: 1 });
    watch(page, problems);
    await page.goto(server.url);
    await page.waitForFunction(() => document.body.dataset.state !== 'loading', { timeout: 30000 });
    assert.equal(await page.evaluate(() => document.body.dataset.state), 'running');
    await waitFrames(page, 5);
  });

  after(async () => {
    if (browser) await browser.close();
    if (server) await server.close();
    if (downloads) fs.rmSync(downloads, { recursive: true, force: true });
  });

  it('shows the lit, textured sphere on black in a canvas of the settings size', async () => {
    assert.deepEqual(await page.evaluate(() => [Module.canvas.width, Module.canvas.height]),
      [800, 600]);
    plain = await measure(page, await canvasShot(page));
    const { sphere, corner } = plain;
    // Mars turns: its dark lands pass through the middle too, so the bounds leave room.
    assert.ok(sphere.red > 60 && sphere.red > sphere.green + 15 && sphere.red > sphere.blue + 15,
      `the sphere's middle is Mars-red: ${JSON.stringify(sphere)}`);
    assert.ok(corner.red + corner.green + corner.blue < 15, `the corner is black: ${JSON.stringify(corner)}`);
  });

  it('shows the help page while H is held', async () => {
    const held = await measureHolding(page, 'h');
    assert.ok(held.help.white > plain.help.white + 0.03,
      `white text over the sphere: ${held.help.white} against ${plain.help.white} without H`);
  });

  it('greys the sphere while T is held', async () => {
    const { sphere } = await measureHolding(page, 't');
    assert.ok(sphere.red > 100, `still lit: ${JSON.stringify(sphere)}`);
    assert.ok(Math.abs(sphere.red - sphere.green) < 6 && Math.abs(sphere.green - sphere.blue) < 6,
      `grey, not red: ${JSON.stringify(sphere)}`);
  });

  it('draws the wireframe of the front half while P is held', async () => {
    const { sphere } = await measureHolding(page, 'p');
    // Lines over black: far darker than the filled sphere, but not empty.
    assert.ok(sphere.red < plain.sphere.red / 2 && sphere.red > 3, JSON.stringify(sphere));
  });

  it('goes full screen through the Fullscreen API on F4 and back on F4', async () => {
    for (const wanted of ['canvas', null]) {
      const before = await frames(page);
      await page.keyboard.down('F4');
      await page.waitForFunction(
        (id) => (document.fullscreenElement ? document.fullscreenElement.id : null) === id,
        { timeout: 20000 }, wanted);
      await page.keyboard.up('F4');
      await waitFrames(page, 3);
      assert.ok((await frames(page)) > before);
      assert.equal(await page.evaluate(() => document.body.dataset.state), 'running');
      assert.deepEqual(await page.evaluate(() => [Module.canvas.width, Module.canvas.height]),
        [800, 600], 'the canvas keeps the settings size; the browser scales it');
    }
    const { sphere } = await measure(page, await canvasShot(page));
    assert.ok(sphere.red > 60 && sphere.red > sphere.green + 15, JSON.stringify(sphere));
  });

  it('locks the pointer at a click and turns the view with the mouse; R puts it back', async () => {
    const reset = async () => {
      await page.keyboard.down('r');
      await waitFrames(page, 3);
      await page.keyboard.up('r');
      await waitFrames(page, 2);
      return sphereMiddle(page, await canvasShot(page));
    };
    // F4 (the test before) made the camera afresh, and moving the canvas under the pointer is
    // no motion of the mouse.
    const fresh = await sphereMiddle(page, await canvasShot(page));
    assert.ok(Math.abs(fresh - 400) < 4, `the camera looks at the sphere after F4: ${fresh}`);
    const middle = await reset();
    assert.ok(Math.abs(middle - 400) < 4, `the camera looks at the sphere: ${middle}`);
    const box = await page.evaluate(() => {
      const r = Module.canvas.getBoundingClientRect();
      return { x: r.left + r.width / 2, y: r.top + r.height / 2 };
    });
    await page.mouse.move(box.x, box.y);
    await page.mouse.click(box.x, box.y);
    await page.waitForFunction(() => document.pointerLockElement === Module.canvas, { timeout: 20000 });
    await page.mouse.move(box.x + 150, box.y, { steps: 15 });
    await waitFrames(page, 3);
    const turned = await sphereMiddle(page, await canvasShot(page));
    assert.ok(Math.abs(turned - middle) > 40, `the sphere moved across: ${middle} -> ${turned}`);
    const back = await reset();
    assert.ok(Math.abs(back - middle) < 4, `back in the middle: ${middle} -> ${back}`);
    // Full screen and back with the pointer locked: the lock's changes are no motion either.
    await page.mouse.move(box.x + 250, box.y, { steps: 10 });
    for (const wanted of ['canvas', null]) {
      await page.keyboard.down('F4');
      await page.waitForFunction(
        (id) => (document.fullscreenElement ? document.fullscreenElement.id : null) === id,
        { timeout: 20000 }, wanted);
      await page.keyboard.up('F4');
      await waitFrames(page, 3);
    }
    const afresh = await sphereMiddle(page, await canvasShot(page));
    assert.ok(Math.abs(afresh - 400) < 4, `the new camera looks at the sphere: ${afresh}`);
  });

  it('downloads a 24-bit BMP of the display with the sphere where the canvas is, for F12', async () => {
    await page.keyboard.down('F12');
    await waitFrames(page, 2);
    await page.keyboard.up('F12');
    const file = await waitForFile(downloads, /^screen\d+\.bmp$/);
    await page.waitForFunction(() => /Saved screen/.test(document.getElementById('saved').textContent));
    let bytes = fs.readFileSync(file);
    const [width, height] = await page.evaluate(() => [screen.width, screen.height]);
    const rowBytes = Math.ceil((width * 3) / 4) * 4;
    for (let tries = 0; bytes.length < 54 + rowBytes * height && tries < 100; ++tries) {
      await new Promise((resume) => setTimeout(resume, 50));
      bytes = fs.readFileSync(file);
    }
    assert.equal(bytes.toString('latin1', 0, 2), 'BM');
    assert.equal(bytes.readUInt16LE(28), 24, 'bits per pixel');
    assert.equal(bytes.readInt32LE(18), width);
    assert.equal(Math.abs(bytes.readInt32LE(22)), height);
    assert.equal(bytes.length, bytes.readUInt32LE(10) + rowBytes * height);
    // The canvas's middle on the screen, in the BMP's bottom-up rows.
    const [x, y] = await page.evaluate(() => {
      const r = Module.canvas.getBoundingClientRect();
      const bars = Math.max(0, window.outerHeight - window.innerHeight);
      return [Math.round(window.screenX + r.left + r.width / 2),
        Math.round(window.screenY + bars + r.top + r.height / 2)];
    });
    // The mean of 200 x 200 pixels there, well inside the disc: a smaller patch may lie wholly on
    // one of Mars's dark lands as the sphere turns.
    let red = 0, green = 0, blue = 0;
    for (let dy = -100; dy < 100; ++dy) {
      const row = bytes.readInt32LE(22) > 0 ? height - 1 - (y + dy) : y + dy;
      for (let dx = -100; dx < 100; ++dx) {
        const at = bytes.readUInt32LE(10) + row * rowBytes + (x + dx) * 3;
        blue += bytes[at] / 40000;
        green += bytes[at + 1] / 40000;
        red += bytes[at + 2] / 40000;
      }
    }
    assert.ok(red > 60 && red > blue + 15, `the sphere in the BMP: ${[red, green, blue]}`);
  });

  it('ends the program on Escape and says so', async () => {
    await page.keyboard.down('Escape');
    await page.waitForFunction(() => document.body.dataset.state === 'ended', { timeout: 20000 });
    await page.keyboard.up('Escape');
    assert.equal(await page.evaluate(() => document.getElementById('state').textContent),
      'The program has ended.');
    const ended = await frames(page);
    await new Promise((resume) => setTimeout(resume, 300));
    assert.equal(await frames(page), ended, 'no frame after the end');
  });

  it('asks the start-up question with confirm() and takes the size from the address', async () => {
    // A value longer than eight letters or digits, and a key the settings file has no line for,
    // are left out.
    const second = await browser.newPage();
    const asked = [];
    watch(second, problems);
    second.on('dialog', async (dialog) => {
      asked.push([dialog.type(), dialog.message()]);
      await dialog.dismiss();
    });
    await second.goto(server.url + '?fullscreen=m&width=640&height=480&height=123456789&depth=8');
    await second.waitForFunction(() => document.body.dataset.state !== 'loading', { timeout: 30000 });
    assert.equal(await second.evaluate(() => document.body.dataset.state), 'running');
    assert.equal(asked.length, 1);
    assert.equal(asked[0][0], 'confirm');
    assert.match(asked[0][1], /Start FullScreen\?\s+Would You Like To Run In Fullscreen Mode\?/);
    assert.deepEqual(await second.evaluate(() => [Module.canvas.width, Module.canvas.height]),
      [640, 480]);
    assert.equal(await second.evaluate(() => document.fullscreenElement), null, 'No keeps the window');
    await second.close();
  });

  it('leaves nothing wrong on the console', () => {
    assert.deepEqual(problems, []);
  });
});
