// SPDX-License-Identifier: MIT
// Quorvane's page in Debian's headless Chromium: the folder scripts/web wrote (QV_WEB_SITE)
// served on 127.0.0.1, keys sent as the browser's own key events, the canvas read back as a
// screenshot and the F12 screenshot as the file the browser downloaded. Run by tests/web/run.
'use strict';

const { before, describe, it } = require('node:test');
const assert = require('node:assert/strict');
const q = require('./quorvane');

describe('Quorvane page', () => {
  const served = q.servePage({ open: {} });
  let page;
  let plain;

  before(() => {
    page = served.opened.page;
  });

  const measureHolding = (key) =>
    q.holdKey(page, key, 3, async () => q.measure(page, await q.canvasShot(page)));

  it('shows the lit, textured sphere on black in a canvas of the settings size', async () => {
    assert.deepEqual(await page.evaluate(() => [Module.canvas.width, Module.canvas.height]),
      [800, 600]);
    plain = await q.measure(page, await q.canvasShot(page));
    const { sphere, corner } = plain;
    assert.ok(q.isMars(sphere), `the sphere's middle is Mars-red: ${JSON.stringify(sphere)}`);
    assert.ok(corner.red + corner.green + corner.blue < 15, `the corner is black: ${JSON.stringify(corner)}`);
  });

  it('shows the help page while H is held', async () => {
    const held = await measureHolding('h');
    assert.ok(held.help.white > plain.help.white + 0.03,
      `white text over the sphere: ${held.help.white} against ${plain.help.white} without H`);
  });

  it('greys the sphere while T is held', async () => {
    const { sphere } = await measureHolding('t');
    assert.ok(sphere.red > 100, `still lit: ${JSON.stringify(sphere)}`);
    assert.ok(Math.abs(sphere.red - sphere.green) < 6 && Math.abs(sphere.green - sphere.blue) < 6,
      `grey, not red: ${JSON.stringify(sphere)}`);
  });

  it('draws the wireframe of the front half while P is held', async () => {
    const { sphere } = await measureHolding('p');
    // Lines over black: far darker than the filled sphere, but not empty.
    assert.ok(sphere.red < plain.sphere.red / 2 && sphere.red > 3, JSON.stringify(sphere));
  });

  it('draws the flat wireframe of the front half while P and F are held', async () => {
    await page.keyboard.down('f');
    let sphere;
    try {
      sphere = (await measureHolding('p')).sphere;
    } finally {
      await page.keyboard.up('f');
      await q.waitFrames(page, 2);
    }
    // Lines over black, as in the smooth wireframe: the texture under them sets how bright.
    assert.ok(sphere.red < plain.sphere.red / 2 && sphere.red > 1, JSON.stringify(sphere));
  });

  it('goes full screen through the Fullscreen API on F4 and back on F4', async () => {
    for (const wanted of [true, false]) {
      const before = await q.frames(page);
      await q.pressF4(page, wanted);
      assert.ok((await q.frames(page)) > before);
      assert.equal(await page.evaluate(() => document.body.dataset.state), 'running');
      assert.deepEqual(await page.evaluate(() => [Module.canvas.width, Module.canvas.height]),
        [800, 600], 'the canvas keeps the settings size; the browser scales it');
    }
    const { sphere } = await q.measure(page, await q.canvasShot(page));
    assert.ok(q.isMars(sphere), JSON.stringify(sphere));
  });

  it('locks the pointer at a click and turns the view with the mouse; R puts it back', async () => {
    const reset = async () => {
      await q.holdKey(page, 'r', 3);
      return q.sphereMiddle(page, await q.canvasShot(page));
    };
    // F4 (the test before) made the camera afresh, and moving the canvas under the pointer is
    // no motion of the mouse.
    const fresh = await q.sphereMiddle(page, await q.canvasShot(page));
    assert.ok(Math.abs(fresh - 400) < 4, `the camera looks at the sphere after F4: ${fresh}`);
    const middle = await reset();
    assert.ok(Math.abs(middle - 400) < 4, `the camera looks at the sphere: ${middle}`);
    const box = await page.evaluate(() => {
      const r = Module.canvas.getBoundingClientRect();
      return { x: r.left + r.width / 2, y: r.top + r.height / 2 };
    });
    await page.mouse.move(box.x, box.y);
    await page.mouse.click(box.x, box.y);
    await page.waitForFunction(() => document.pointerLockElement === Module.canvas,
      { timeout: q.patience });
    await page.mouse.move(box.x + 150, box.y, { steps: 15 });
    await q.waitFrames(page, 3);
    const turned = await q.sphereMiddle(page, await q.canvasShot(page));
    assert.ok(Math.abs(turned - middle) > 40, `the sphere moved across: ${middle} -> ${turned}`);
    const back = await reset();
    assert.ok(Math.abs(back - middle) < 4, `back in the middle: ${middle} -> ${back}`);
    // Full screen and back with the pointer locked: the lock's changes are no motion either.
    await page.mouse.move(box.x + 250, box.y, { steps: 10 });
    for (const wanted of [true, false]) await q.pressF4(page, wanted);
    const afresh = await q.sphereMiddle(page, await q.canvasShot(page));
    assert.ok(Math.abs(afresh - 400) < 4, `the new camera looks at the sphere: ${afresh}`);
  });

  it('downloads a 24-bit BMP of the display with the sphere where the canvas is, for F12', async () => {
    const bmp = await q.screenshot(page, served.opened.downloads);
    await page.waitForFunction(() => /^Saved .*screen\d{3}/.test(document.getElementById('saved').textContent),
      { timeout: q.patience });
    assert.deepEqual([bmp.width, bmp.height], await page.evaluate(() => [screen.width, screen.height]));
    // 200 x 200 pixels well inside the disc: a smaller patch may lie wholly on one of Mars's dark
    // lands as the sphere turns.
    const [x, y] = await q.canvasMiddleOnScreen(page);
    const sphere = bmp.mean(x, y, 200);
    assert.ok(sphere.red > 60 && sphere.red > sphere.blue + 15,
      `the sphere in the BMP: ${JSON.stringify(sphere)}`);
    // In full screen the file is the display mode, the frame alone.
    await q.pressF4(page, true);
    const full = await q.screenshot(page, served.opened.downloads);
    await q.pressF4(page, false);
    assert.deepEqual([full.width, full.height], [800, 600]);
    const middle = full.mean(400, 300, 200);
    assert.ok(middle.red > 60 && middle.red > middle.blue + 15,
      `the sphere in full screen: ${JSON.stringify(middle)}`);
  });

  it('draws one frame for each frame the browser shows', async () => {
    // Over 30 of the browser's animation frames, counted from inside the page.
    const [drawn, ticks] = await page.evaluate(() => new Promise((done) => {
      const start = Module.qvFrames;
      let ticks = 0;
      const tick = () => {
        if (++ticks === 30) done([Module.qvFrames - start, ticks]);
        else requestAnimationFrame(tick);
      };
      requestAnimationFrame(tick);
    }));
    assert.ok(drawn > 0 && drawn <= ticks + 1, `${drawn} frames drawn in ${ticks} animation frames`);
  });

  it('goes on while the page is hidden, and at animation frames again once shown', async () => {
    const hidden = await served.opened.browser.newPage();
    q.watch(hidden, served.opened.problems);
    await hidden.goto(served.server.url);
    await hidden.waitForFunction(() => document.body.dataset.state === 'running',
      { timeout: q.patience });
    const other = await served.opened.browser.newPage();
    await other.bringToFront();
    // A hidden page has no animation frames: these wait by the clock.
    const poll = { timeout: q.patience, polling: 50 };
    await hidden.waitForFunction(() => document.hidden, poll);
    const before = await q.frames(hidden);
    await hidden.waitForFunction((n) => Module.qvFrames > n + 2, poll, before);
    await other.close();
    await hidden.bringToFront();
    await hidden.waitForFunction(() => !document.hidden, poll);
    await q.waitFrames(hidden, 5);
    await hidden.close();
    await page.bringToFront();
  });

  it('ends the program on Escape and says so', async () => {
    await page.keyboard.down('Escape');
    await page.waitForFunction(() => document.body.dataset.state === 'ended', { timeout: q.patience });
    await page.keyboard.up('Escape');
    assert.equal(await page.evaluate(() => document.getElementById('state').textContent),
      'The program has ended.');
    const ended = await q.frames(page);
    await new Promise((resume) => setTimeout(resume, 300));
    assert.equal(await q.frames(page), ended, 'no frame after the end');
  });

  it('asks the start-up question with confirm() and takes the size from the address', async () => {
    // A value longer than eight letters or digits, and a key the program does not read, are left
    // out.
    const asked = [];
    const second = await q.openPage(served.server, {
      query: '?fullscreen=m&width=640&height=480&height=123456789&depth=8',
      onDialog: async (dialog) => {
        asked.push([dialog.type(), dialog.message()]);
        await dialog.dismiss();
      },
    });
    try {
      assert.equal(asked.length, 1);
      assert.equal(asked[0][0], 'confirm');
      assert.match(asked[0][1], /Start FullScreen\?\s+Would You Like To Run In Fullscreen Mode\?/);
      assert.deepEqual(await second.page.evaluate(() => [Module.canvas.width, Module.canvas.height]),
        [640, 480]);
      assert.equal(await q.isFullScreen(second.page), false, 'No keeps the window');
      assert.deepEqual(second.problems, []);
    } finally {
      await second.close();
    }
  });

  it('leaves nothing wrong on the console', () => {
    assert.deepEqual(served.opened.problems, []);
  });
});
