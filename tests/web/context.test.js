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
        // From the BMP: Chromium's own screenshot of the page puts its viewport in place of the
        // screen set for it, and the canvas, fitted to the page again, is black until the next
        // frame.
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
        await expectSphere(opened);
      } finally {
        await opened.close();
      }
    });

  // Races the browser's timing leaves open, each made to happen. Each runs in the page and
  // resolves once the context has been asked back for the last time.
  const races = [
    // Lost and given back while the loop waits for its next frame: its next turn finds both.
    ['lost and back within one wait of the loop for its frame', () => new Promise((done) => {
      const lose = Module.canvas.getContext('webgl2').getExtension('WEBGL_lose_context');
      const frame = window.requestAnimationFrame;
      const held = [];
      window.requestAnimationFrame = (callback) => {
        if (callback !== Module.qvWait.shown) return frame.call(window, callback);
        held.push(callback);
        return 0;
      };
      Module.canvas.addEventListener('webglcontextlost', () => setTimeout(() => lose.restoreContext(), 0),
        { once: true });
      Module.canvas.addEventListener('webglcontextrestored', () => {
        window.requestAnimationFrame = frame;
        setTimeout(() => {
          for (const callback of held) frame.call(window, callback);
          done();
        }, 0);
      }, { once: true });
      frame.call(window, () => lose.loseContext());
    })],
    // Lost again while the display is being made again after it came back, at the start of
    // the loop's next turn: the browser tells of that loss only after the turn, in which the
    // context is already gone.
    ['lost again before the loop is told, while the display is being made again',
      () => new Promise((done) => {
        const gl = Module.canvas.getContext('webgl2');
        const lose = gl.getExtension('WEBGL_lose_context');
        const restoreOnLoss = (then) => Module.canvas.addEventListener('webglcontextlost',
          () => setTimeout(() => {
            lose.restoreContext();
            then();
          }, 0), { once: true });
        restoreOnLoss(() => {});
        Module.canvas.addEventListener('webglcontextrestored', () => {
          const link = gl.linkProgram;
          // The display's first program: a frame callback asked for now runs before the loop's.
          gl.linkProgram = function (...args) {
            gl.linkProgram = link;
            requestAnimationFrame(() => {
              lose.loseContext();
              restoreOnLoss(done);
            });
            return link.apply(this, args);
          };
        }, { once: true });
        lose.loseContext();
      })],
  ];
  for (const [name, race] of races) {
    it(`comes back with the sphere and no error when ${name}`, async () => {
      const opened = await q.openPage(served.server, { viewport: screen, screen });
      try {
        const { page } = opened;
        await page.evaluate(race);
        await page.waitForFunction(() => /^(running|failed)$/.test(document.body.dataset.state),
          { timeout: q.patience });
        assert.equal(await page.evaluate(() => document.body.dataset.state), 'running',
          opened.problems.join('\n'));
        await q.waitFrames(page, 3);
        await expectSphere(opened);
      } finally {
        await opened.close();
      }
    });
  }
});

// The program's own picture (F12) shows the sphere, and the page nothing wrong.
async function expectSphere(opened) {
  const bmp = await q.screenshot(opened.page, opened.downloads);
  const [x, y] = await q.canvasMiddleOnScreen(opened.page);
  const sphere = bmp.mean(x, y, 200);
  assert.ok(q.isMars(sphere), `the sphere is back: ${JSON.stringify(sphere)}`);
  assert.deepEqual(opened.problems, []);
}
