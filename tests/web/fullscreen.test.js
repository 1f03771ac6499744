// SPDX-License-Identifier: MIT
// Full screen follows the browser: F4 asks the browser from the key's own handler, and the
// program's display (the size of the F12 BMP tells which: the screen in a window, the canvas in
// full screen) follows whatever the browser did, also when it left full screen by itself or
// refused it. Through many quick presses nothing goes uncaught and keys still answer at once.
'use strict';

const { describe, it } = require('node:test');
const assert = require('node:assert/strict');
const q = require('./quorvane');

const screen = { width: 1024, height: 768 };

// Waits until the browser shows the canvas full screen or not, and the program has drawn since.
async function waitShown(page, full) {
  await q.waitFullScreen(page, full);
  await q.waitFrames(page, 3);
}

async function helpAnswers(page) {
  const plain = await q.measure(page, await q.canvasShot(page));
  const held = await q.holdKey(page, 'h', 2, async () => q.measure(page, await q.canvasShot(page)));
  assert.ok(held.help.white > plain.help.white + 0.03,
    `H shows the help within two frames: ${held.help.white} against ${plain.help.white}`);
}

describe('full screen follows the browser', () => {
  const served = q.servePage();

  it('follows the browser out of full screen, and the next F4 goes back in', async () => {
    const opened = await q.openPage(served.server, { viewport: screen, screen });
    try {
      const { page } = opened;
      await q.pressF4(page, true);
      assert.equal(await q.displayMode(opened, screen), 'full screen');
      // As Esc or F11 would: the browser leaves, not the program.
      await page.evaluate(() => document.exitFullscreen());
      await waitShown(page, false);
      assert.equal(await q.displayMode(opened, screen), 'window');
      await q.pressF4(page, true);
      assert.equal(await q.displayMode(opened, screen), 'full screen');
      await q.pressF4(page, false);
      assert.equal(await q.displayMode(opened, screen), 'window');
      assert.deepEqual(opened.problems, []);
    } finally {
      await opened.close();
    }
  });

  it('starts in the page when the browser refuses full screen at start, and F4 goes in', async () => {
    const opened = await q.openPage(served.server, { viewport: screen, screen, query: '?fullscreen=y',
      awaitMessage: /^Full screen was refused/ });
    try {
      const { page } = opened;
      assert.equal(await q.isFullScreen(page), false);
      assert.equal(await q.displayMode(opened, screen), 'window');
      await q.pressF4(page, true);
      assert.equal(await q.displayMode(opened, screen), 'full screen');
      assert.deepEqual(opened.problems, []);
    } finally {
      await opened.close();
    }
  });

  it('flips full screen at every F4 through 100 toggles, pointer locked, and keys still answer', async () => {
    const opened = await q.openPage(served.server, { viewport: screen, screen });
    try {
      const { page } = opened;
      const box = await page.evaluate(() => {
        const r = Module.canvas.getBoundingClientRect();
        return { x: r.left + r.width / 2, y: r.top + r.height / 2 };
      });
      await page.mouse.click(box.x, box.y);
      await page.waitForFunction(() => document.pointerLockElement === Module.canvas,
        { timeout: q.patience });
      // Each press waits only for the browser to change, not for the program.
      for (let toggle = 0; toggle < 100; ++toggle) {
        const full = toggle % 2 === 0;
        await page.keyboard.down('F4');
        await page.keyboard.up('F4');
        await q.waitFullScreen(page, full);
      }
      await q.waitFrames(page, 3);
      assert.equal(await q.displayMode(opened, screen), 'window');
      await helpAnswers(page);
      // Eleven presses in a row, none waiting: the browser ends up in full screen, and so does
      // the program.
      for (let press = 0; press < 11; ++press) {
        await page.keyboard.down('F4');
        await page.keyboard.up('F4');
      }
      await page.waitForFunction(() => !Module.qvScreen.busy, { timeout: q.patience });
      await waitShown(page, true);
      assert.equal(await q.displayMode(opened, screen), 'full screen');
      await helpAnswers(page);
      assert.deepEqual(opened.problems, []);
    } finally {
      await opened.close();
    }
  });
});
