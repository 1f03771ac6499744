// SPDX-License-Identifier: MIT
// The page's input beside the keyboard and the mouse: touch on a phone (one finger looks around,
// two fingers pinch to move, a tap does nothing), the page's controls, the keys the page leaves to
// the browser, and the keyboard in a frame of another page.
'use strict';

const { before, describe, it } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { browserName, launchBrowser, serveRoutes } = require('./browser');
const q = require('./quorvane');

// A touch screen in mobile emulation, at least as wide as the 800 x 600 canvas of data/init.txt:
// on a narrower screen the mouse look of main's host turns by itself, the hidden cursor kept on
// the screen away from the canvas's middle.
const phone = { width: 820, height: 1180, deviceScaleFactor: 1, isMobile: true, hasTouch: true };

// A PNG of the canvas as the screen shows it. Only the visible part: in mobile emulation a shot
// beyond it resizes the page's viewport and screen for a moment, and the mouse look of a screen
// smaller than the canvas turns by itself.
async function canvasShot(page) {
  const clip = await page.evaluate(() => {
    const r = Module.canvas.getBoundingClientRect();
    return { x: r.left, y: r.top, width: r.width, height: r.height };
  });
  return page.screenshot({ encoding: 'base64', clip, captureBeyondViewport: false });
}

// The view, from a shot of the canvas, as shares of its width: the middle of the sphere's outline
// along the row through the canvas's middle and its width there (both -1 without a sphere), and
// across the whole canvas the share of near-white pixels (text) and the mean colour of the
// middle tenth. shot: a PNG to look at instead of the page's canvas.
async function view(page, shot) {
  const png = shot || await canvasShot(page);
  return q.lookAtPicture(page, png, (context, image) => {
    const row = context.getImageData(0, image.height / 2, image.width, 1).data;
    let first = -1, last = -1;
    for (let x = 0; x < image.width; ++x) {
      if (row[x * 4] + row[x * 4 + 1] + row[x * 4 + 2] > 30) {
        if (first < 0) first = x;
        last = x;
      }
    }
    const all = context.getImageData(0, 0, image.width, image.height).data;
    let white = 0;
    for (let i = 0; i < all.length; i += 4)
      if (all[i] > 220 && all[i + 1] > 220 && all[i + 2] > 220) white++;
    const w = Math.round(image.width / 10), h = Math.round(image.height / 10);
    const middle = context.getImageData((image.width - w) / 2, (image.height - h) / 2, w, h).data;
    const colour = { red: 0, green: 0, blue: 0 };
    for (let i = 0; i < middle.length; i += 4) {
      colour.red += middle[i] * 4 / middle.length;
      colour.green += middle[i + 1] * 4 / middle.length;
      colour.blue += middle[i + 2] * 4 / middle.length;
    }
    return {
      middle: first < 0 ? -1 : (first + last) / 2 / image.width,
      width: first < 0 ? -1 : (last - first) / image.width,
      white: white / (all.length / 4),
      colour,
    };
  });
}

// The canvas's middle in the page's CSS pixels.
async function canvasMiddle(page) {
  return page.evaluate(() => {
    const r = Module.canvas.getBoundingClientRect();
    return { x: r.left + r.width / 2, y: r.top + r.height / 2 };
  });
}

// Fingers on the page's touch screen, as [x, y] each: down(points), move(points) (every finger
// down, in the order they went down), up() lifts them all; close() when done. Chromium's go in
// through its DevTools protocol, each event naming every finger; Firefox's through WebDriver BiDi's
// touch pointers (puppeteer's touchscreen), a finger at a time.
async function fingers(page) {
  if (browserName() === 'firefox') {
    let down = [];
    return {
      down: async (points) => {
        for (const [x, y] of points) down.push(await page.touchscreen.touchStart(x, y));
      },
      move: async (points) => {
        for (const [i, [x, y]] of points.entries()) await down[i].move(x, y);
      },
      up: async () => {
        for (const finger of down) await finger.end();
        down = [];
      },
      close: async () => {},
    };
  }
  const cdp = await page.createCDPSession();
  const touchPoints = (points) => points.map(([x, y], i) => ({ x, y, id: i + 1 }));
  return {
    down: (points) => cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: touchPoints(points) }),
    move: (points) => cdp.send('Input.dispatchTouchEvent', { type: 'touchMove', touchPoints: touchPoints(points) }),
    up: () => cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] }),
    close: () => cdp.detach(),
  };
}

// Fingers on the screen: each step a list of [x, y] for fingers 1, 2, ..., with a frame of the
// page between steps; the fingers lift after the last.
async function touch(page, steps, { between = 1 } = {}) {
  const hand = await fingers(page);
  try {
    await hand.down(steps[0]);
    for (const step of steps.slice(1)) {
      await q.waitFrames(page, between);
      await hand.move(step);
    }
    await hand.up();
  } finally {
    await hand.close();
  }
}

// count steps from a to b, both ends included.
function path2(a, b, count) {
  return Array.from({ length: count + 1 }, (_, i) => a.map((v, j) => v + ((b[j] - v) * i) / count));
}

async function control(page, label) {
  const handle = await page.evaluateHandle((text) => Array.from(document.querySelectorAll('#controls button'))
    .find((button) => button.textContent === text), label);
  const box = await handle.boundingBox();
  return { x: box.x + box.width / 2, y: box.y + box.height / 2, width: box.width, height: box.height };
}

// Runs during() while a finger (or the mouse, with mouse) holds the control down.
async function holdControl(page, label, during, { mouse = false } = {}) {
  const { x, y } = await control(page, label);
  const hand = mouse ? null : await fingers(page);
  if (mouse) {
    await page.mouse.move(x, y);
    await page.mouse.down();
  } else {
    await hand.down([[x, y]]);
  }
  try {
    await q.waitFrames(page, 3);
    return await during();
  } finally {
    if (mouse) await page.mouse.up();
    else {
      await hand.up();
      await hand.close();
    }
    await q.waitFrames(page, 3);
  }
}

describe('touch, on a mobile touch screen', () => {
  const served = q.servePage({ open: { touch: true, beforeLoad: (page) => page.setViewport(phone) } });
  let page;
  let rest;

  before(async () => {
    page = served.opened.page;
    rest = await view(page);
  });

  it('leaves the view as it is for a tap and for a still finger', async () => {
    assert.ok(Math.abs(rest.middle - 0.5) < 0.01 && rest.width > 0.3, JSON.stringify(rest));
    const { x, y } = await canvasMiddle(page);
    await touch(page, [[[x, y]]]);
    await touch(page, [[[x, y]], [[x, y]]], { between: 20 });
    await q.waitFrames(page, 3);
    const after = await view(page);
    assert.ok(Math.abs(after.middle - rest.middle) < 0.01 && Math.abs(after.width - rest.width) < 0.01,
      `${JSON.stringify(rest)} -> ${JSON.stringify(after)}`);
    assert.equal(await page.evaluate(() => document.pointerLockElement), null);
  });

  it('turns the view with one finger, the sphere following it, and back', async () => {
    const { x, y } = await canvasMiddle(page);
    await touch(page, path2([x, y], [x + 120, y], 12).map((p) => [p]));
    await q.waitFrames(page, 3);
    const turned = await view(page);
    assert.ok(turned.middle > rest.middle + 0.05 && turned.width > 0.3,
      `the sphere went right with the finger: ${rest.middle} -> ${JSON.stringify(turned)}`);
    await touch(page, path2([x + 120, y], [x, y], 12).map((p) => [p]));
    await q.waitFrames(page, 3);
    const back = await view(page);
    assert.ok(Math.abs(back.middle - rest.middle) < 0.01, `back: ${JSON.stringify(back)}`);
  });

  it('moves the camera forward as two fingers spread and back as they pinch, and stops', async () => {
    const { x, y } = await canvasMiddle(page);
    const pinch = async (from, to) => {
      await touch(page, path2([x - from, x + from], [x - to, x + to], 10).map(([a, b]) => [[a, y], [b, y]]));
      await page.waitForFunction(() => Module.qvInput.touch.button === -1, { timeout: q.patience });
      await q.waitFrames(page, 3);
      const moved = await view(page);
      await q.waitFrames(page, 5);
      const later = await view(page);
      assert.ok(Math.abs(later.width - moved.width) < 0.005,
        `the camera stopped: ${moved.width} -> ${later.width}`);
      return moved;
    };
    const near = await pinch(50, 150);
    assert.ok(near.width > rest.width + 0.05, `nearer: ${rest.width} -> ${near.width}`);
    const far = await pinch(150, 50);
    assert.ok(far.width < near.width - 0.05, `back: ${near.width} -> ${far.width}`);
    assert.ok(Math.abs(far.middle - 0.5) < 0.01, `still in the middle: ${JSON.stringify(far)}`);
  });

  it('has controls a finger can hit, held while the finger stays', async () => {
    const labels = await page.evaluate(() => Array.from(document.querySelectorAll('#controls button'),
      (button) => button.textContent));
    for (const label of labels) {
      const { width, height } = await control(page, label);
      assert.ok(width >= 44 && height >= 44, `${label}: ${width} x ${height}`);
    }
    const plain = await view(page);
    const help = await holdControl(page, 'Help', () => view(page));
    assert.ok(help.white > plain.white + 0.01, `help: ${plain.white} -> ${help.white}`);
    const untextured = await holdControl(page, 'Untextured', () => view(page));
    const { red, green, blue } = untextured.colour;
    assert.ok(Math.abs(red - green) < 6 && Math.abs(green - blue) < 6 && red > 60,
      `grey: ${JSON.stringify(untextured.colour)}`);
    const after = await view(page);
    assert.ok(after.white < help.white && q.isMars(after.colour), `let go: ${JSON.stringify(after)}`);
  });

  it('switches the language, puts the camera back, saves one BMP, goes full screen and back', async () => {
    const tap = async (label) => holdControl(page, label, async () => {});
    // The help page's text in the other language covers another share of the canvas; twice
    // is back, and the lighting (L, which Ctrl+L is made of) stays on.
    const helpText = async () => (await holdControl(page, 'Help', () => view(page))).white;
    const shares = [await helpText()];
    for (let i = 0; i < 2; ++i) {
      await tap('Language');
      shares.push(await helpText());
    }
    assert.ok(Math.abs(shares[1] - shares[0]) > shares[0] * 0.08 &&
      Math.abs(shares[2] - shares[0]) < shares[0] * 0.02,
      `the help text's share of the canvas: ${shares.join(', ')}`);
    assert.ok(q.isMars((await view(page)).colour), 'lit');
    const { x, y } = await canvasMiddle(page);
    await touch(page, path2([x, y], [x + 100, y], 10).map((p) => [p]));
    await tap('Reset');
    const reset = await view(page);
    assert.ok(Math.abs(reset.middle - 0.5) < 0.01, `reset: ${JSON.stringify(reset)}`);
    const downloads = served.opened.downloads;
    const before = new Set(q.downloaded(downloads));
    await tap('Screenshot');
    const { name } = await q.waitForDownload(downloads, before);
    assert.match(name, /^screen\d{3}\.bmp$/);
    // Full screen keeps the controls over the picture, on top and a finger's size: help shows
    // there, and the same control leaves.
    await tap('Full screen');
    await q.waitFullScreen(page, true);
    await q.waitFrames(page, 3);
    for (const label of ['Help', 'Full screen']) {
      const { x, y, width, height } = await control(page, label);
      const hit = await page.evaluate((px, py) => {
        const element = document.elementFromPoint(px, py);
        return element && element.textContent;
      }, x, y);
      assert.ok(hit === label && width >= 44 && height >= 44,
        `${label} in full screen: ${width} x ${height} at ${x}, ${y}, there ${hit}`);
    }
    const full = await view(page);
    const fullHelp = await holdControl(page, 'Help', () => view(page));
    assert.ok(fullHelp.white > full.white + 0.01, `help in full screen: ${full.white} -> ${fullHelp.white}`);
    await tap('Full screen');
    await q.waitFullScreen(page, false);
  });

  it('leaves nothing wrong on the console', () => {
    assert.deepEqual(served.opened.problems, []);
  });
});

describe('the page with a keyboard and a mouse', () => {
  // Every key-down, seen first: before the page's own listeners.
  const served = q.servePage({
    open: {
      beforeLoad: (page) => page.evaluateOnNewDocument(() => {
        window.qvKeys = [];
        window.addEventListener('keydown', (event) => window.qvKeys.push(event), true);
      }),
    },
  });

  it('has small controls that a mouse holds too', async () => {
    const { page } = served.opened;
    const { height } = await control(page, 'Help');
    assert.ok(height < 44, `${height} px high`);
    const plain = await view(page);
    const help = await holdControl(page, 'Help', () => view(page), { mouse: true });
    assert.ok(help.white > plain.white + 0.01, `help: ${plain.white} -> ${help.white}`);
  });

  it('shows the picture alone in F4\'s full screen', async () => {
    const { page } = served.opened;
    await q.pressF4(page, true);
    try {
      assert.equal(await (await page.$('#controls')).boundingBox(), null);
    } finally {
      await q.pressF4(page, false);
    }
  });

  // Whether the page kept the key from the browser (its default prevented) or let it through.
  const keys = [
    ['ArrowUp', true], ['PageDown', true], ['Shift', true], ['KeyH', true], ['Control+KeyL', true],
    ['F12', true],
    ['F5', false], ['Control+KeyR', false], ['Control+Equal', false], ['Control+Minus', false],
    ['Control+Digit0', false], ['Tab', false], ['Control+KeyF', false], ['F11', false],
    ['Alt+ArrowLeft', false], ['Control+PageDown', false], ['KeyA', false],
  ];
  it('keeps the program\'s keys from the browser and lets every other key through', async () => {
    const { page } = served.opened;
    const seen = [];
    for (const [combination] of keys) {
      const parts = combination.split('+');
      const key = parts.pop();
      for (const modifier of parts) await page.keyboard.down(modifier);
      await page.keyboard.press(key);
      for (const modifier of parts.reverse()) await page.keyboard.up(modifier);
      await q.waitFrames(page, 2);
      seen.push([combination, await page.evaluate(() => {
        const last = window.qvKeys[window.qvKeys.length - 1];
        return last.defaultPrevented;
      })]);
    }
    assert.deepEqual(seen, keys);
  });
});

describe('the page in a frame of another page', () => {
  const served = q.servePage();

  it('takes the keyboard at a click in the frame', async () => {
    const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'quorvane-embedding-'));
    const outer = path.join(folder, 'index.html');
    // localhost and 127.0.0.1 are two origins.
    const inner = served.server.url.replace('127.0.0.1', 'localhost');
    fs.writeFileSync(outer, `<!doctype html><title>Another page</title><p>Another page's text</p>
<iframe src="${inner}" width="840" height="760" allow="fullscreen"></iframe>`);
    const browser = await launchBrowser();
    const embedding = await serveRoutes([['/', outer]]);
    try {
      const page = await browser.newPage();
      const problems = [];
      q.watch(page, problems);
      await page.setViewport({ width: 1024, height: 900 });
      await page.goto(embedding.url);
      const frame = await (await page.$('iframe')).contentFrame();
      await frame.waitForFunction(() => Module.qvFrames > 5, { timeout: q.patience });
      const canvas = await frame.$('canvas');
      const box = await canvas.boundingBox();
      // A shot can come before the frame's next picture (the canvas just refitted shows blank):
      // each view is taken again until it shows what it waits for, or the patience runs out.
      const grey = ({ red, green, blue }) => Math.abs(red - green) < 6 && Math.abs(green - blue) < 6;
      const viewUntil = async (shows) => {
        const end = Date.now() + q.patience;
        for (;;) {
          const seen = await view(page, await page.screenshot({ encoding: 'base64', clip: box }));
          if (shows(seen.colour) || Date.now() > end) return seen;
        }
      };
      const plain = await viewUntil(q.isMars);
      await page.mouse.click(box.x + box.width / 2, box.y + box.height / 2);
      assert.equal(await frame.evaluate(() => document.hasFocus()), true, 'the frame has the keyboard');
      await page.keyboard.down('t');
      await frame.waitForFunction((n) => Module.qvFrames > n, { timeout: q.patience },
        await frame.evaluate(() => Module.qvFrames + 3));
      const held = await viewUntil(grey);
      await page.keyboard.up('t');
      assert.ok(q.isMars(plain.colour) && grey(held.colour),
        `T held in the frame greys the sphere: ${JSON.stringify(plain.colour)} -> ${JSON.stringify(held.colour)}`);
      assert.deepEqual(problems, []);
    } finally {
      await browser.close();
      await embedding.close();
      fs.rmSync(folder, { recursive: true, force: true });
    }
  });
});
