// SPDX-License-Identifier: MIT
// The page on phones and high-DPI screens: the canvas fits the page in its shape, its drawing
// buffer has the device pixels it covers, the sphere stands in its middle whatever the screen's
// size, and F12's BMP has the pixels the screen shows; the canvas follows rotation and a change
// of the ratio (zoom, another screen).
'use strict';

const { describe, it } = require('node:test');
const assert = require('node:assert/strict');
const { browserName } = require('./browser');
const q = require('./quorvane');

const firefox = browserName() === 'firefox';

// The browser's device emulation: the page's viewport, the ratio, and a phone's touch and mobile
// layout; in Chromium the screen it reports too. Firefox reports the screen it was started with
// (openPage's screen) for as long as it runs, and has no mobile layout: its page is laid out at
// the viewport's width, as a phone's is with the page's viewport meta.
async function emulate(page, { width, height, ratio, phone, screen = { width, height } }) {
  await page.setViewport({ width, height, deviceScaleFactor: ratio, isMobile: phone,
    hasTouch: phone });
  if (firefox) return;
  const session = await page.createCDPSession();
  await session.send('Emulation.setDeviceMetricsOverride', {
    width, height, deviceScaleFactor: ratio, mobile: phone,
    screenWidth: screen.width, screenHeight: screen.height,
  });
}

// In the page, before its scripts: counts the framebuffers of the program's own that it binds. A
// frame drawn straight into the canvas binds none; one drawn aside and scaled into the canvas
// binds one.
function countBinds() {
  window.qvBinds = 0;
  const bind = WebGL2RenderingContext.prototype.bindFramebuffer;
  WebGL2RenderingContext.prototype.bindFramebuffer = function (target, framebuffer) {
    if (framebuffer) ++window.qvBinds;
    return bind.call(this, target, framebuffer);
  };
}

// The page opened on the screen's emulation.
function openOn(server, screen) {
  return q.openPage(server, {
    viewport: { width: screen.width, height: screen.height },
    screen: screen.screen || { width: screen.width, height: screen.height },
    touch: screen.phone,
    beforeLoad: async (page) => {
      await page.evaluateOnNewDocument(countBinds);
      await emulate(page, screen);
    },
  });
}

async function canvasState(page) {
  return page.evaluate(() => {
    const r = Module.canvas.getBoundingClientRect();
    const root = document.documentElement;
    return { buffer: [Module.canvas.width, Module.canvas.height], css: [r.width, r.height],
      right: r.right, bottom: r.bottom, viewport: [root.clientWidth, root.clientHeight],
      ratio: window.devicePixelRatio };
  });
}

// The canvas inside the viewport, 4:3, its buffer the device pixels it covers and the frames
// drawn straight into it at that size, the sphere (Mars) in the middle of the picture.
async function assertFitted(page, what) {
  const binds = await page.evaluate(() => window.qvBinds);
  await q.waitFrames(page, 5);
  assert.equal(await page.evaluate(() => window.qvBinds), binds,
    `${what}: framebuffers bound in five frames, each drawn aside instead of into the canvas`);
  const s = await canvasState(page);
  assert.ok(s.right <= s.viewport[0] + 0.5 && s.bottom <= s.viewport[1] + 0.5,
    `${what}: the canvas inside the viewport: ${JSON.stringify(s)}`);
  assert.ok(Math.abs(s.css[0] / s.css[1] - 4 / 3) < 0.01, `${what}: 4:3: ${JSON.stringify(s)}`);
  for (let i = 0; i < 2; ++i)
    assert.ok(Math.abs(s.buffer[i] - s.css[i] * s.ratio) <= 1,
      `${what}: the buffer at device pixels: ${JSON.stringify(s)}`);
  const png = await q.canvasShot(page);
  // The screenshot's own pixels, which need not be the device's.
  const { regions, middle, width } = await analyseCentre(page, png);
  assert.ok(Math.abs(middle - width / 2) < width * 0.02,
    `${what}: the sphere's middle at ${middle} of ${width}`);
  assert.ok(q.isMars(regions.centre), `${what}: Mars in the middle: ${JSON.stringify(regions)}`);
  return s;
}

// The picture's middle row and a patch at its centre, whatever the canvas's size.
async function analyseCentre(page, png) {
  return q.lookAtPicture(page, png, (context, image) => {
    const side = Math.floor(image.width / 8);
    const patch = context.getImageData(image.width / 2 - side / 2, image.height / 2 - side / 2,
      side, side).data;
    let red = 0, green = 0, blue = 0;
    for (let i = 0; i < patch.length; i += 4) {
      red += patch[i];
      green += patch[i + 1];
      blue += patch[i + 2];
    }
    const n = patch.length / 4;
    const row = context.getImageData(0, Math.floor(image.height / 2), image.width, 1).data;
    let first = -1, last = -1;
    for (let x = 0; x < image.width; ++x)
      if (row[x * 4] + row[x * 4 + 1] + row[x * 4 + 2] > 30) {
        if (first < 0) first = x;
        last = x;
      }
    return { regions: { centre: { red: red / n, green: green / n, blue: blue / n } },
      middle: first < 0 ? -1 : (first + last) / 2, width: image.width };
  });
}

const screens = [
  { what: 'a phone in portrait', width: 390, height: 844, ratio: 3, phone: true },
  { what: 'a phone in landscape', width: 844, height: 390, ratio: 3, phone: true },
  { what: 'a small phone', width: 360, height: 640, ratio: 3, phone: true },
  { what: 'the narrowest phone', width: 320, height: 568, ratio: 2, phone: true },
  { what: 'a desktop at ratio 2', width: 1024, height: 768, ratio: 2, phone: false },
  { what: 'a desktop at ratio 3', width: 1024, height: 768, ratio: 3, phone: false },
  { what: 'a desktop window on a phone-sized screen', width: 1024, height: 768, ratio: 1,
    phone: false, screen: { width: 390, height: 844 } },
];

describe('the page on phones and high-DPI screens', () => {
  const served = q.servePage();

  for (const screen of screens) {
    it(`fits, stays sharp and centred, and saves the screen's pixels on ${screen.what}`,
      async () => {
        const opened = await openOn(served.server, screen);
        try {
          const { page, downloads } = opened;
          // Frames enough for a still mouse to have turned the view, were it to.
          await q.waitFrames(page, 30);
          const s = await assertFitted(page, screen.what);
          const bmp = await q.screenshot(page, downloads);
          assert.equal(s.ratio, screen.ratio);
          const reported = await page.evaluate(() => [screen.width, screen.height]);
          assert.deepEqual([bmp.width, bmp.height],
            [Math.round(reported[0] * s.ratio), Math.round(reported[1] * s.ratio)]);
          // The canvas's middle on the screen, kept where the sample fits: a window wider than
          // its screen has only the canvas's left part on it, the sphere's left half with it.
          const [x, y] = await q.canvasMiddleOnScreen(page);
          const size = Math.round(s.buffer[0] / 8);
          const inside = (at, length) => Math.min(Math.round(at * s.ratio), length - size);
          const sphere = bmp.mean(inside(x, bmp.width), inside(y, bmp.height), size);
          assert.ok(q.isMars(sphere), `the sphere in the BMP: ${JSON.stringify(sphere)}`);
          assert.deepEqual(opened.problems, []);
        } finally {
          await opened.close();
        }
      });
  }

  // In Firefox the screen stays the portrait phone's as the viewport turns and the ratio
  // changes: what follows is the canvas.
  it('follows rotation and a change of the ratio', async () => {
    const portrait = screens[0];
    const opened = await openOn(served.server, portrait);
    try {
      const { page } = opened;
      const steps = [
        { what: 'turned to landscape', width: 844, height: 390, ratio: 3, phone: true },
        { what: 'back to portrait', width: 390, height: 844, ratio: 3, phone: true },
        { what: 'a desktop at ratio 1', width: 1024, height: 768, ratio: 1, phone: false },
        { what: 'zoomed to ratio 2', width: 1024, height: 768, ratio: 2, phone: false },
      ];
      for (const step of steps) {
        await emulate(page, step);
        // The display is made again at the new scale: frames at the buffer's size follow.
        await page.waitForFunction((r) => Math.abs(Module.canvas.width -
          Module.canvas.getBoundingClientRect().width * r) <= 1, { timeout: q.patience },
        step.ratio);
        await q.waitFrames(page, 10);
        await assertFitted(page, step.what);
      }
      assert.deepEqual(opened.problems, []);
    } finally {
      await opened.close();
    }
  });
});
