// SPDX-License-Identifier: MIT
// F12 in the page: a press is one BMP, however short; held past half a second (as the page saw
// the key: from its key-down to its key-up, whatever the frames took) it is a burst,
// every screenshot of it in one download (a browser drops most of a quick run of downloads): an
// uncompressed tar that tar itself reads, the BMPs named on through the page's session, the page
// saying what it saved, and nothing of them left in the page. A burst stops before it passes
// 256 MB, and the page says so: a browser was seen to drop a download of 600 MB. Any other file
// the program closes is offered as well, with the type its name gives.
'use strict';

const { describe, it } = require('node:test');
const assert = require('node:assert/strict');
const { execFileSync } = require('node:child_process');
const fs = require('node:fs');
const path = require('node:path');
const q = require('./quorvane');

const shotName = (n) => `screen${String(n).padStart(3, '0')}.bmp`;
const burstLimit = 256 * 1024 * 1024;

// The one download F12 gives while during() runs with the key down; its name and screenshots,
// and how long the page saw the key held: a loaded machine may hand a quick press to the page
// with its key-up more than half a second after its key-down.
async function holdF12Until(opened, during) {
  const { page, downloads } = opened;
  const before = new Set(q.downloaded(downloads));
  await page.evaluate(() => {
    window.qvF12Times = {};
    if (window.qvF12Noted) return;
    window.qvF12Noted = true;
    for (const type of ['keydown', 'keyup']) {
      document.addEventListener(type, (event) => {
        if (event.code === 'F12' && !event.repeat && !(type in window.qvF12Times))
          window.qvF12Times[type] = event.timeStamp;
      }, true);
    }
  });
  await page.keyboard.down('F12');
  try {
    await during(page);
  } finally {
    await page.keyboard.up('F12');
  }
  const download = await q.waitForDownload(downloads, before);
  const times = await page.evaluate(() => window.qvF12Times);
  return { ...download, heldMs: times.keyup - times.keydown };
}

// Makes the frame that writes the next screenshot take 700 ms (window.qvSlowShot once it has);
// with keyUp, F12 comes up in the page early in that frame, as the browser would dispatch it once
// the frame is done, with its own time.
async function slowNextShot(page, keyUp) {
  await page.evaluate((up) => {
    window.qvSlowShot = false;
    const close = FS.close;
    FS.close = function (stream) {
      const shot = /\.bmp$/.test(stream.path || '');
      const result = close.apply(this, arguments);
      if (shot) {
        FS.close = close;
        const event = new KeyboardEvent('keyup', { code: 'F12', key: 'F12', keyCode: 123, bubbles: true });
        const until = performance.now() + 700;
        while (performance.now() < until);
        if (up) document.dispatchEvent(event);
        window.qvSlowShot = true;
      }
      return result;
    };
  }, keyUp);
}

describe('F12 in the page', () => {
  const served = q.servePage({ open: {} });
  let next = 0;

  // The screenshots follow on from those before, each of the whole display with the sphere,
  // and the page says it saved them; then nothing of them is left in the page.
  async function check(name, shots) {
    const { page, downloads } = served.opened;
    const [x, y] = await q.canvasMiddleOnScreen(page);
    const screenSize = await page.evaluate(() => [screen.width, screen.height]);
    const first = next;
    const last = first + shots.length - 1;
    assert.deepEqual(shots.map((shot) => shot.name),
      Array.from({ length: shots.length }, (_, i) => shotName(first + i)));
    for (const { name: shot, bmp } of shots) {
      assert.deepEqual([bmp.width, bmp.height], screenSize, shot);
      const sphere = bmp.mean(x, y, 200);
      assert.ok(q.isMars(sphere), `the sphere in ${shot}: ${JSON.stringify(sphere)}`);
    }
    const size = fs.statSync(path.join(downloads, name)).size;
    const said = shots.length === 1 ? `Saved ${name} (${size} bytes).` :
      `Saved ${shots.length} screenshots, ${shotName(first)} to ${shotName(last)}, in ${name} (${size} bytes).`;
    await page.waitForFunction((text) => document.getElementById('saved').textContent.startsWith(text),
      { timeout: q.patience }, said);
    await page.waitForFunction(() => Module.qvFiles.held === 0 && Module.qvFiles.urls === 0,
      { timeout: q.patience });
    next = last + 1;
  }

  // A press the page saw held for half a second or more is rightly a burst.
  async function checkPress(pressed, what) {
    const { name, shots, heldMs } = pressed;
    if (heldMs < 500)
      assert.equal(name, shotName(next), `${what}, held ${heldMs} ms in the page`);
    else
      assert.ok(shots.length >= 2 && name.endsWith('.tar'), `${what}, held ${heldMs} ms: ${name}`);
    await check(name, shots);
  }

  it('gives one BMP for a press, also one let go before a frame was drawn', async () => {
    for (const frames of [0, 3]) {
      const pressed = await holdF12Until(served.opened, (page) => q.waitFrames(page, frames));
      await checkPress(pressed, `held for ${frames} frames`);
    }
  });

  // The frame that takes the picture is slow (writing it took 700 ms): the key-up the browser
  // had for the page meanwhile comes to the program only after it, long after its key-down.
  it('gives one BMP for a press whose key-up waited for a slow frame', async () => {
    await slowNextShot(served.opened.page, true);
    const pressed = await holdF12Until(served.opened, async (page) => {
      await page.waitForFunction(() => window.qvSlowShot, { timeout: q.patience });
      await q.waitFrames(page, 3);
    });
    await checkPress(pressed, 'a press with a slow frame');
  });

  it('gives one tar of every screenshot of a burst once F12 is held past half a second', async () => {
    const { name, shots } = await holdF12Until(served.opened, async (page) => {
      const start = await page.evaluate(() => performance.now());
      await page.waitForFunction((from) => performance.now() - from > 500, { timeout: q.patience }, start);
      await q.waitFrames(page, 10);
    });
    assert.ok(shots.length >= 10, `${shots.length} screenshots`);
    assert.equal(name, `screen${String(next).padStart(3, '0')}-${String(next + shots.length - 1).padStart(3, '0')}.tar`);
    assert.deepEqual(execFileSync('tar', ['-tf', path.join(served.opened.downloads, name)],
      { encoding: 'utf8' }).trim().split('\n'), shots.map((shot) => shot.name), 'tar reads the same files');
    await check(name, shots);
  });

  // The burst's first frame is slow: the hold is past half a second when its picture is taken.
  it('stops a long burst before it passes 256 MB, gives it whole and says so', async () => {
    const { page, downloads } = served.opened;
    const earlier = q.downloaded(downloads).length;
    await slowNextShot(page, false);
    const { name, shots } = await holdF12Until(served.opened, async (held) => {
      await held.waitForFunction(() => /The burst stopped/.test(document.getElementById('saved').textContent),
        { timeout: q.patience });
      await q.waitFrames(held, 10);
    });
    const bytes = shots.reduce((sum, shot) => sum + shot.bmp.size, 0);
    assert.ok(bytes <= burstLimit && bytes + bytes / shots.length > burstLimit,
      `${shots.length} screenshots, ${bytes} bytes`);
    assert.match(await page.evaluate(() => document.getElementById('saved').textContent),
      /The burst stopped there, at 256 MB/);
    await check(name, shots);
    // The key still held after the stop gave no more, and the next press is a picture again.
    await q.waitFrames(page, 3);
    assert.equal(q.downloaded(downloads).length, earlier + 1);
    const again = await holdF12Until(served.opened, () => q.waitFrames(page, 2));
    assert.equal(again.name, shotName(next));
  });

  it('offers any other file the program writes and closes, typed by its extension', async () => {
    const { page, downloads } = served.opened;
    await page.evaluate(() => {
      window.qvTypes = [];
      const make = URL.createObjectURL;
      URL.createObjectURL = (blob) => {
        window.qvTypes.push(blob.type);
        return make.call(URL, blob);
      };
    });
    for (const [name, type] of [['notes.txt', 'text/plain'], ['trace.qv', 'application/octet-stream']]) {
      await page.evaluate((file) => FS.writeFile(file, 'written in the page'), name);
      // Firefox names the file before it has written it (its bytes go to a .part file first).
      const file = path.join(downloads, name);
      const complete = () => fs.existsSync(file) && fs.statSync(file).size > 0 &&
        !fs.existsSync(`${file}.part`);
      const deadline = Date.now() + q.patience;
      while (!complete()) {
        if (Date.now() > deadline) throw new Error(`${name} was not offered`);
        await new Promise((resume) => setTimeout(resume, 50));
      }
      assert.equal(fs.readFileSync(file, 'utf8'), 'written in the page');
      assert.equal(await page.evaluate(() => window.qvTypes[window.qvTypes.length - 1]), type, name);
    }
  });

  it('leaves nothing wrong on the console', () => {
    assert.deepEqual(served.opened.problems, []);
  });
});
