// SPDX-License-Identifier: MIT
// Memory running out in a page: an allocation the program makes so that it may fail takes the
// program's own way out instead of ending the page. Here the page's memory is taken up from
// outside, to its limit but for a megabyte, and F12 on a 2048 x 2048 screen asks for a capture
// surface of 16 MB: the capture writes nothing and the program goes on; once the memory is given
// back, F12 saves the screen again.
'use strict';

const { describe, it } = require('node:test');
const assert = require('node:assert/strict');
const q = require('./quorvane');

const screen = { width: 2048, height: 2048 };

describe('memory running out', () => {
  const served = q.servePage({ open: { viewport: { width: 1024, height: 768 }, screen } });

  it('ends a screenshot without memory quietly and goes on, and saves the next one', async () => {
    const { page, downloads } = served.opened;
    const left = await page.evaluate(() => {
      const taken = [];
      let megabyte = 0;
      for (const size of [64 << 20, 1 << 20, 64 << 10]) {
        for (let block; (block = Module._malloc(size)) !== 0;) {
          taken.push(block);
          if (size === 1 << 20 && !megabyte) megabyte = block;
        }
      }
      Module._free(megabyte);
      window.qvTaken = taken.filter((block) => block !== megabyte);
      return HEAP8.length;
    });
    assert.ok(left >= 1 << 30, `the page's memory grew to its limit: ${left} bytes`);
    await q.holdKey(page, 'F12', 3);
    await q.waitFrames(page, 3);
    assert.equal(await page.evaluate(() => document.body.dataset.state), 'running');
    assert.deepEqual(q.downloaded(downloads), [], 'no screenshot without memory for it');
    await page.evaluate(() => window.qvTaken.forEach((block) => Module._free(block)));
    const bmp = await q.screenshot(page, downloads);
    assert.deepEqual([bmp.width, bmp.height], [screen.width, screen.height]);
    const [x, y] = await q.canvasMiddleOnScreen(page);
    const sphere = bmp.mean(x, y, 200);
    assert.ok(sphere.red > 60 && sphere.red > sphere.blue + 15, JSON.stringify(sphere));
  });

  it('leaves nothing wrong on the console', () => {
    assert.deepEqual(served.opened.problems, []);
  });
});
