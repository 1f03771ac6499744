// SPDX-License-Identifier: MIT
// F12 held: every screenshot of the burst reaches the browser, as one download (a browser drops
// most of a quick run of downloads): an uncompressed tar that tar itself reads, the BMPs named on
// through the page's session, the page saying what it saved, and nothing of them left in the page;
// any other file the program closes is offered as well, with the type its name gives.
'use strict';

const { describe, it } = require('node:test');
const assert = require('node:assert/strict');
const { execFileSync } = require('node:child_process');
const fs = require('node:fs');
const path = require('node:path');
const q = require('./quorvane');

const shotName = (n) => `screen${String(n).padStart(3, '0')}.bmp`;

describe('F12 held', () => {
  const served = q.servePage({ open: {} });

  it('gives one tar per burst with every screenshot of it, and keeps none in the page', async () => {
    const { page, downloads } = served.opened;
    const [x, y] = await q.canvasMiddleOnScreen(page);
    const size = await page.evaluate(() => [screen.width, screen.height]);
    let first = 0;
    for (const frames of [30, 5]) {
      const { name, shots } = await q.holdF12(page, downloads, frames);
      const last = first + shots.length - 1;
      assert.ok(shots.length >= frames - 2, `${shots.length} screenshots for ${frames} frames`);
      assert.equal(name, `screen${String(first).padStart(3, '0')}-${String(last).padStart(3, '0')}.tar`);
      assert.deepEqual(shots.map((shot) => shot.name),
        Array.from({ length: shots.length }, (_, i) => shotName(first + i)));
      assert.deepEqual(execFileSync('tar', ['-tf', path.join(downloads, name)], { encoding: 'utf8' })
        .trim().split('\n'), shots.map((shot) => shot.name), 'tar reads the same files');
      for (const { name: shot, bmp } of shots) {
        assert.deepEqual([bmp.width, bmp.height], size, shot);
        const sphere = bmp.mean(x, y, 200);
        assert.ok(sphere.red > 60 && sphere.red > sphere.blue + 15,
          `the sphere in ${shot}: ${JSON.stringify(sphere)}`);
      }
      const bytes = fs.statSync(path.join(downloads, name)).size;
      await page.waitForFunction((text) => document.getElementById('saved').textContent === text,
        { timeout: q.patience },
        `Saved ${shots.length} screenshots, ${shotName(first)} to ${shotName(last)}, in ${name} (${bytes} bytes).`);
      await page.waitForFunction(() => Module.qvFiles.held === 0 && Module.qvFiles.urls === 0,
        { timeout: q.patience });
      first = last + 1;
    }
    assert.equal(q.downloaded(downloads).length, 2, 'one download for each burst');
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
      const deadline = Date.now() + q.patience;
      while (!q.downloaded(downloads, /./).includes(name)) {
        if (Date.now() > deadline) throw new Error(`${name} was not offered`);
        await new Promise((resume) => setTimeout(resume, 50));
      }
      assert.equal(fs.readFileSync(path.join(downloads, name), 'utf8'), 'written in the page');
      assert.equal(await page.evaluate(() => window.qvTypes[window.qvTypes.length - 1]), type, name);
    }
  });

  it('leaves nothing wrong on the console', () => {
    assert.deepEqual(served.opened.problems, []);
  });
});
