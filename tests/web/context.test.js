// SPDX-License-Identifier: MIT
// WebGL context loss, as a GPU reset or a driver update gives it (WEBGL_lose_context here): the
// page says the display is gone, the program draws nothing and its loop does not turn while it is,
// and once the browser gives the context back the display is made again in the mode it had, with
// the sphere on it; also when it comes back before the loop has parked on its loss.
'use strict';

const { describe, it } = require('node:test');
const assert = require('node:assert/strict');
const q = require('./quorvane');

const screen = { width: 1024, height: 768 };

describe('WebGL context loss', () => {
  const served = q.servePage();

  for (const mode of ['window', 'full screen']) {
    it(`waits without drawing while the context is lost, and comes back in the ${mode}`, async () => {
      const opened = await q.openPage(served.server, { viewport: screen, screen });
      try {
        const { page } = opened;
        if (mode === 'full screen') await q.pressF4(page, true);
        await page.evaluate(() => {
          window.qvLoseContext = Module.canvas.getContext('webgl2').getExtension('WEBGL_lose_context');
          window.qvLoseContext.loseContext();
        });
        await page.waitForFunction(() => document.body.dataset.state === 'lost',
          { timeout: q.patience });
        assert.match(await page.evaluate(() => document.getElementById('state').textContent),
          /taken the display away/);
        // The loop parks on the context's return (or on input) after a turn or two, however the
        // loss fell against its frame; from then on, thirty of the browser's own frames in which
        // the program neither draws nor turns.
        await page.waitForFunction(() => Module.qvContext.wake !== null, { timeout: q.patience });
        const during = await page.evaluate(async () => {
          const frames = Module.qvFrames;
          const turns = Module.qvTurns;
          for (let tick = 0; tick < 30; ++tick)
            await new Promise((resume) => requestAnimationFrame(resume));
          return { frames: Module.qvFrames - frames, turns: Module.qvTurns - turns };
        });
        assert.equal(during.frames, 0, 'no frame while the context is lost');
        assert.equal(during.turns, 0, 'the loop waits: no turn in 30 browser frames');
        await page.evaluate(() => window.qvLoseContext.restoreContext());
        await page.waitForFunction(() => document.body.dataset.state === 'running',
          { timeout: q.patience });
        await q.waitFrames(page, 5);
        assert.equal(await q.isFullScreen(page), mode === 'full screen');
        // From the BMP: after a context loss, Chromium's own screenshot of the page drops the
        // screen size set for it.
        const bmp = await q.screenshot(page, opened.downloads);
        const full = mode === 'full screen';
        assert.deepEqual([bmp.width, bmp.height],
          full ? [800, 600] : [screen.width, screen.height], 'the display kept its mode');
        const [x, y] = full ? [400, 300] : await q.canvasMiddleOnScreen(page);
        const sphere = bmp.mean(x, y, 200);
        assert.ok(q.isMars(sphere), `the sphere is back: ${JSON.stringify(sphere)}`);
        assert.deepEqual(opened.problems, []);
      } finally {
        await opened.close();
      }
    });
  }

  // The context may come back before the loop has parked on its loss: the program must not draw
  // with the objects that went with the old one before the display is made again.
  it('draws with no WebGL error when the context comes back as soon as the page says it is lost',
    async () => {
      const opened = await q.openPage(served.server, { viewport: screen, screen });
      try {
        const { page } = opened;
        for (let cycle = 0; cycle < 8; ++cycle) {
          await page.evaluate(() => new Promise((done) => {
            const lose = Module.canvas.getContext('webgl2').getExtension('WEBGL_lose_context');
            new MutationObserver((changes, observer) => {
              if (document.body.dataset.state !== 'lost') return;
              observer.disconnect();
              // Right after the loss's own handling: the browser restores only after it.
              setTimeout(() => {
                lose.restoreContext();
                done();
              }, 0);
            }).observe(document.body, { attributes: true, attributeFilter: ['data-state'] });
            lose.loseContext();
          }));
          await page.waitForFunction(() => document.body.dataset.state === 'running',
            { timeout: q.patience });
          await q.waitFrames(page, 3);
        }
        const sphere = (await q.measure(page, await q.canvasShot(page))).sphere;
        assert.ok(q.isMars(sphere), `the sphere is back: ${JSON.stringify(sphere)}`);
        assert.deepEqual(opened.problems, []);
      } finally {
        await opened.close();
      }
    });
});
