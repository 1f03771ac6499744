// SPDX-License-Identifier: MIT
// F12 on screens larger than the canvas: the BMP has the size of the screen the browser reports
// with the sphere where the canvas stands on it, and full screen's the size of the canvas, in a
// window as in full screen, and reading the picture back puts nothing on the console.
'use strict';

const { describe, it } = require('node:test');
const assert = require('node:assert/strict');
const q = require('./quorvane');

const screens = [
  { width: 1024, height: 768 },
  { width: 1920, height: 1080 },
];

function assertSphereAt(bmp, x, y) {
  const sphere = bmp.mean(x, y, 200);
  assert.ok(sphere.red > 60 && sphere.red > sphere.blue + 15,
    `the sphere at ${x}, ${y} of the BMP: ${JSON.stringify(sphere)}`);
}

function assertBlackAt(bmp, x, y) {
  const corner = bmp.mean(x, y, 20);
  assert.ok(corner.red + corner.green + corner.blue < 15,
    `black at ${x}, ${y} of the BMP: ${JSON.stringify(corner)}`);
}

for (const screen of screens) {
  describe(`F12 on a ${screen.width} x ${screen.height} screen`, () => {
    const served = q.servePage({ open: { viewport: screen, screen } });

    it('saves the screen with the sphere where the canvas is, in a window', async () => {
      const { page } = served.opened;
      assert.deepEqual(await page.evaluate(() => [screen.width, screen.height]),
        [screen.width, screen.height]);
      const bmp = await q.screenshot(page, served.opened.downloads);
      assert.deepEqual([bmp.width, bmp.height], [screen.width, screen.height]);
      const [x, y] = await q.canvasMiddleOnScreen(page);
      assertSphereAt(bmp, x, y);
      assertBlackAt(bmp, screen.width - 20, screen.height - 20);
    });

    it('saves the full screen picture at the canvas size', async () => {
      const { page } = served.opened;
      await q.pressF4(page, true);
      const bmp = await q.screenshot(page, served.opened.downloads);
      assert.deepEqual([bmp.width, bmp.height], [800, 600]);
      assertSphereAt(bmp, 400, 300);
      assertBlackAt(bmp, 780, 580);
      await q.pressF4(page, false);
    });

    it('leaves nothing wrong on the console', () => {
      assert.deepEqual(served.opened.problems, []);
    });
  });
}
