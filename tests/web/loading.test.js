// SPDX-License-Identifier: MIT
// Loading the page: while the program's wasm comes, the page says how much of it it has, over a
// connection slow enough to show it; then it starts the program, also when the server labels the
// wasm with another type. A file that does not come fails the page with its name; a page that
// cannot run at all (opened from disk where the browser lets it fetch nothing, a browser without
// WebGL 2) says why in a visitor's words, with what to do.
'use strict';

const { describe, it } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { browserName, launchChromium, serveFolder } = require('./browser');
const q = require('./quorvane');

const site = process.env.QV_WEB_SITE;

// Every text of <p id="state">, from before the page's own script runs. Each text as it was
// set, from the mutation's own record: the observer runs after the page's microtasks, by when
// the last count and "Starting…" (the wasm's last bytes and its end, read together) may both be
// set.
async function recordStates(page) {
  await page.evaluateOnNewDocument(() => {
    window.qvStates = [];
    document.addEventListener('DOMContentLoaded', () => {
      const state = document.getElementById('state');
      window.qvStates.push(state.textContent);
      new MutationObserver((records) => {
        for (const record of records) {
          if (record.type === 'characterData') window.qvStates.push(record.target.data);
          for (const node of record.addedNodes) window.qvStates.push(node.textContent);
        }
      }).observe(state, { childList: true, characterData: true, subtree: true });
    });
  });
}

describe('loading the page', () => {
  it('counts the kilobytes of the program as they come, then runs it', async () => {
    const bytes = fs.statSync(path.join(site, 'quorvane.wasm')).size;
    const total = Math.round(bytes / 1024);
    // A quarter of the program a second.
    const slow = await serveFolder(site, { bytesPerSecond: bytes / 4 });
    let opened;
    try {
      opened = await q.openPage(slow, { beforeLoad: recordStates });
      const states = await opened.page.evaluate(() => window.qvStates);
      // The page's own text until the first bytes are counted, then the counts.
      const counts = states.filter((text) => text.startsWith('Loading'));
      if (counts[0] === 'Loading…') counts.shift();
      for (const text of counts) assert.match(text, /^Loading… \d+( of \d+)? kB$/);
      const steps = counts.map((text) => text.match(/^Loading… (\d+) of (\d+) kB$/))
        .filter(Boolean).map((m) => [Number(m[1]), Number(m[2])]);
      assert.ok(steps.some(([done, of]) => done > 0 && done < of),
        `a count on the way: ${counts.slice(0, 5).join(' | ')} ...`);
      assert.deepEqual(steps[steps.length - 1], [total, total], 'the count ends at the files\' size');
      const after = states.slice(states.lastIndexOf(counts[counts.length - 1]) + 1);
      assert.deepEqual(after.filter((text, i) => text !== after[i - 1]), ['Starting…', 'Running.']);
      assert.deepEqual(opened.problems, []);
    } finally {
      if (opened) await opened.close();
      await slow.close();
    }
  });

  it('runs the program from a server that gives the wasm another type', async () => {
    const generic = await serveFolder(site,
      { typeOf: (file) => (file.endsWith('.wasm') ? 'application/octet-stream' : null) });
    let opened;
    try {
      opened = await q.openPage(generic);
      assert.deepEqual(opened.problems, []);
    } finally {
      if (opened) await opened.close();
      await generic.close();
    }
  });

  for (const [missing, said] of [['quorvane.wasm', /quorvane\.wasm: 404/],
    ['quorvane.js', /quorvane\.js did not load/]]) {
    it(`fails, naming the file, when ${missing} does not come`, async () => {
      const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'quorvane-site-'));
      const lacking = await (async () => {
        for (const name of ['index.html', 'quorvane.js', 'quorvane.wasm'])
          if (name !== missing) fs.copyFileSync(path.join(site, name), path.join(folder, name));
        return serveFolder(folder);
      })();
      let opened;
      try {
        opened = await q.openPage(lacking, { state: 'failed' });
        assert.match(await opened.page.evaluate(() => document.getElementById('log').textContent),
          said);
      } finally {
        if (opened) await opened.close();
        await lacking.close();
        fs.rmSync(folder, { recursive: true, force: true });
      }
    });
  }

  // These start a Chromium of their own: the Chromium run covers them, and a Firefox run where
  // Chromium cannot start (no usable sandbox) must not fail on them.
  const ownChromium = browserName() === 'firefox' &&
    'it starts a Chromium of its own, and the Chromium run covers it';

  // A fresh Chromium (with args) at url; resolves once the page has failed, to its state text
  // and the dialogs it showed.
  async function failedAt(url, args = []) {
    const browser = await launchChromium({ args });
    try {
      const page = await browser.newPage();
      const dialogs = [];
      page.on('dialog', async (dialog) => {
        dialogs.push(dialog.message());
        await dialog.dismiss();
      });
      await page.goto(url);
      await page.waitForFunction(() => document.body.dataset.state !== 'loading', { timeout: q.patience });
      return {
        state: await page.evaluate(() => document.body.dataset.state),
        text: await page.evaluate(() => document.getElementById('state').textContent),
        dialogs,
      };
    } finally {
      await browser.close();
    }
  }

  it('says at once, opened from disk, that the page must be served and how', { skip: ownChromium }, async () => {
    const { state, text, dialogs } = await failedAt(`file://${site}/index.html`);
    assert.equal(state, 'failed');
    assert.match(text, /opened from disk.*python3 -m http\.server 8000 .*http:\/\/127\.0\.0\.1:8000\//);
    assert.deepEqual(dialogs, []);
  });

  it('says that WebGL 2 is missing and what to try, with no dialog', { skip: ownChromium }, async () => {
    const plain = await serveFolder(site);
    let failed;
    try {
      failed = await failedAt(plain.url, ['--disable-webgl']);
    } finally {
      await plain.close();
    }
    const { state, text, dialogs } = failed;
    assert.equal(state, 'failed');
    assert.match(text, /no WebGL 2.*hardware acceleration/);
    assert.deepEqual(dialogs, []);
  });
});
