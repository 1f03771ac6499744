// SPDX-License-Identifier: MIT
// What the browser tests share about Quorvane's page: the page opened in a fresh browser (the one
// QV_BROWSER names) with a download folder of its own, its frames, keys held for frames, the
// canvas read back, and the BMP files that F12 downloads.
'use strict';

const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { after, afterEach, before, beforeEach } = require('node:test');
const assert = require('node:assert/strict');
const { browserName, launchBrowser, serveFolder } = require('./browser');

// The longest any wait may take: only a fault reaches it, also with every core busy.
const patience = 120000;

// Parts of the 800 x 600 canvas of data/init.txt: the sphere's middle (the sphere spans about
// 150..650 across, 50..550 down), a corner it never reaches, and where the help page's lines
// stand.
const regions = {
  sphere: { x: 300, y: 200, w: 200, h: 200 },
  corner: { x: 700, y: 500, w: 90, h: 90 },
  help: { x: 150, y: 70, w: 450, h: 260 },
};

// The problems a page can show: console errors, uncaught exceptions and rejections, and WebGL
// errors, which Chromium reports as warnings.
function watch(page, problems) {
  page.on('console', (message) => {
    const text = message.text();
    if (message.type() === 'error') problems.push(`console error: ${text}`);
    else if (/GL_INVALID|WebGL: INVALID|GL ERROR/.test(text)) problems.push(`WebGL: ${text}`);
  });
  page.on('pageerror', (error) => problems.push(`page error: ${error.message}`));
}

// Resolves as promise does, or fails once patience has run out waiting for what.
async function within(promise, what) {
  let timer;
  const late = new Promise((resolve, reject) => {
    timer = setTimeout(() => reject(new Error(`no ${what}`)), patience);
  });
  try {
    return await Promise.race([promise, late]);
  } finally {
    clearTimeout(timer);
  }
}

async function waitForState(page, wanted) {
  await page.waitForFunction(() => document.body.dataset.state !== 'loading',
    { timeout: patience });
  const state = await page.evaluate(() => document.body.dataset.state);
  if (state !== wanted) throw new Error(`the page is ${state}, not ${wanted}`);
}

// A fresh browser with the page at server.url + query: screen { width, height } is the screen
// the browser reports (by default the headless browser's own: Chromium's 800 x 600, Firefox's
// 1366 x 768). Resolves once the page shows frames, with every console message of the page in
// messages and those that tell of a fault in problems.
//
// Every evaluation in the page counts as a user's gesture there (puppeteer asks for that), so
// waiting for a state lets the page ask for what only a gesture allows; awaitMessage (a regular
// expression) holds off every evaluation until a console message of the page matches it.
// beforeLoad(page), when given, runs before the page is asked for. touch gives Firefox a
// finger's coarse pointer (Chromium's comes with its mobile emulation, in beforeLoad).
async function openPage(server, { query = '', viewport = { width: 1024, height: 768 }, screen,
  touch = false, state = 'running', onDialog, awaitMessage, beforeLoad } = {}) {
  const downloads = fs.mkdtempSync(path.join(os.tmpdir(), 'quorvane-downloads-'));
  const firefox = browserName() === 'firefox';
  let browser = null;
  const problems = [];
  const messages = [];
  const close = async () => {
    if (browser) await browser.close();
    fs.rmSync(downloads, { recursive: true, force: true });
  };
  try {
    browser = await launchBrowser({ downloads, screen, touch });
    // A tab of its own: Firefox's first tab never gets the focus, and a page without it is
    // refused full screen and the pointer lock.
    const page = await browser.newPage();
    watch(page, problems);
    let heard;
    const awaited = new Promise((resolve) => { heard = resolve; });
    page.on('console', (message) => {
      messages.push(message.text());
      if (awaitMessage && awaitMessage.test(message.text())) heard();
    });
    if (onDialog) page.on('dialog', onDialog);
    if (screen && !firefox) {
      const session = await page.createCDPSession();
      await session.send('Emulation.setDeviceMetricsOverride', {
        width: viewport.width, height: viewport.height, deviceScaleFactor: 1, mobile: false,
        screenWidth: screen.width, screenHeight: screen.height,
      });
    } else {
      await page.setViewport({ ...viewport, deviceScaleFactor: 1 });
    }
    if (beforeLoad) await beforeLoad(page);
    await page.goto(server.url + query);
    if (awaitMessage) await within(awaited, `a console message matching ${awaitMessage}`);
    await waitForState(page, state);
    if (state === 'running') await waitFrames(page, 5);
    return { browser, page, downloads, problems, messages, close };
  } catch (error) {
    await close();
    throw error;
  }
}

async function frames(page) {
  return page.evaluate(() => Module.qvFrames);
}

// Waits until the page has shown count more frames.
async function waitFrames(page, count) {
  const start = await frames(page);
  await page.waitForFunction((n) => Module.qvFrames >= n, { timeout: patience }, start + count);
}

// Holds key while the page shows frames frames, running during() (if given) before the release.
async function holdKey(page, key, count, during) {
  await page.keyboard.down(key);
  try {
    await waitFrames(page, count);
    return during ? await during() : undefined;
  } finally {
    await page.keyboard.up(key);
    await waitFrames(page, 2);
  }
}

async function canvasShot(page) {
  const box = await page.evaluate(() => {
    const r = Module.canvas.getBoundingClientRect();
    return { x: r.left, y: r.top, width: r.width, height: r.height };
  });
  return page.screenshot({ encoding: 'base64', clip: box });
}

// A PNG of the canvas, decoded by the page itself: the mean colour and share of near-white pixels
// of each region, and the middle of the sphere's outline across the canvas (halfway between the
// first and the last column where the row through the canvas's middle is brighter than the black
// around it; -1 when none is).
// Runs look(context, image, arg) in the page on png decoded there, so that the page's own 2D
// canvas reads its pixels; resolves to what look returns. look is sent as its source: it sees
// nothing of this file.
async function lookAtPicture(page, png, look, arg) {
  return page.evaluate(async (data, source, value) => {
    const image = new Image();
    image.src = 'data:image/png;base64,' + data;
    await image.decode();
    const canvas = document.createElement('canvas');
    canvas.width = image.width;
    canvas.height = image.height;
    const context = canvas.getContext('2d');
    context.drawImage(image, 0, 0);
    return (0, eval)(`(${source})`)(context, image, value);
  }, png, look.toString(), arg);
}

async function analyse(page, png) {
  return lookAtPicture(page, png,
    (context, image, table) => {
      const regions = {};
      for (const [name, r] of Object.entries(table)) {
        const pixels = context.getImageData(r.x, r.y, r.w, r.h).data;
        let red = 0, green = 0, blue = 0, white = 0;
        const count = pixels.length / 4;
        for (let i = 0; i < pixels.length; i += 4) {
          red += pixels[i];
          green += pixels[i + 1];
          blue += pixels[i + 2];
          if (pixels[i] > 220 && pixels[i + 1] > 220 && pixels[i + 2] > 220) white++;
        }
        regions[name] = { red: red / count, green: green / count, blue: blue / count,
          white: white / count };
      }
      const row = context.getImageData(0, image.height / 2, image.width, 1).data;
      let first = -1, last = -1;
      for (let x = 0; x < image.width; ++x) {
        if (row[x * 4] + row[x * 4 + 1] + row[x * 4 + 2] > 30) {
          if (first < 0) first = x;
          last = x;
        }
      }
      return { regions, middle: first < 0 ? -1 : (first + last) / 2 };
    },
    regions);
}

async function measure(page, png) {
  return (await analyse(page, png)).regions;
}

async function sphereMiddle(page, png) {
  return (await analyse(page, png)).middle;
}

// Mars-red: its dark lands pass through the middle too, so the bounds leave room.
function isMars(colour) {
  return colour.red > 60 && colour.red > colour.green + 15 && colour.red > colour.blue + 15;
}

// In the page: whether the browser shows the canvas full screen (the page's stage, the canvas in
// it, is what goes full screen).
function canvasFullScreen() {
  return document.fullscreenElement !== null && document.fullscreenElement.contains(Module.canvas);
}

async function isFullScreen(page) {
  return page.evaluate(canvasFullScreen);
}

// Waits until the browser shows the canvas full screen, or not, as wanted.
async function waitFullScreen(page, wanted) {
  await page.waitForFunction(`(${canvasFullScreen})() === ${Boolean(wanted)}`, { timeout: patience });
}

// Presses F4 and waits until the browser shows the canvas full screen (or not) as wanted and the
// program has shown frames since.
async function pressF4(page, wanted) {
  await page.keyboard.down('F4');
  await page.keyboard.up('F4');
  await waitFullScreen(page, wanted);
  await waitFrames(page, 3);
}

// The canvas's middle on the screen the browser reports, as the program places it.
async function canvasMiddleOnScreen(page) {
  return page.evaluate(() => {
    const r = Module.canvas.getBoundingClientRect();
    const bars = Math.max(0, window.outerHeight - window.innerHeight);
    return [Math.round(window.screenX + r.left + r.width / 2),
      Math.round(window.screenY + bars + r.top + r.height / 2)];
  });
}

// The downloads of F12: one BMP, or a tar of a burst.
const shots = /^screen\d{3}(-\d{3}\.tar|\.bmp)$/;

// The downloaded files of the folder whose names match pattern, sorted.
function downloaded(folder, pattern = shots) {
  return fs.readdirSync(folder).filter((n) => pattern.test(n)).sort();
}

// A 24-bit BMP's size and pixels; throws on any other kind, or a file cut short.
function parseBmp(bytes) {
  if (bytes.toString('latin1', 0, 2) !== 'BM') throw new Error('not a BMP');
  if (bytes.readUInt32LE(2) !== bytes.length) throw new Error('a BMP cut short');
  if (bytes.readUInt16LE(28) !== 24) throw new Error(`${bytes.readUInt16LE(28)} bits per pixel`);
  const width = bytes.readInt32LE(18);
  const height = bytes.readInt32LE(22);
  const rowBytes = Math.ceil((width * 3) / 4) * 4;
  const offset = bytes.readUInt32LE(10);
  if (bytes.length !== offset + rowBytes * Math.abs(height)) throw new Error('a BMP cut short');
  // The mean colour of the size x size pixels around (x, y), counted from the top left; throws
  // when they are not all in the picture (past a row's end are the next row's pixels).
  const mean = (x, y, size) => {
    let red = 0, green = 0, blue = 0;
    const half = Math.floor(size / 2);
    if (x - half < 0 || y - half < 0 || x + size - half > width || y + size - half > Math.abs(height))
      throw new Error(`${size} x ${size} pixels around ${x}, ${y} are not all in a ${width} x ${Math.abs(height)} BMP`);
    for (let dy = -half; dy < size - half; ++dy) {
      const row = height > 0 ? height - 1 - (y + dy) : y + dy;
      for (let dx = -half; dx < size - half; ++dx) {
        const at = offset + row * rowBytes + (x + dx) * 3;
        blue += bytes[at];
        green += bytes[at + 1];
        red += bytes[at + 2];
      }
    }
    const count = size * size;
    return { red: red / count, green: green / count, blue: blue / count };
  };
  return { width, height: Math.abs(height), size: bytes.length, mean };
}

// The files of a ustar archive, [{ name, bytes }], each header's checksum checked; throws on
// anything else, or an archive cut short.
function parseTar(bytes) {
  const files = [];
  let at = 0;
  for (;;) {
    if (at + 1024 > bytes.length) throw new Error('a tar cut short');
    const header = bytes.subarray(at, at + 512);
    if (header.every((b) => b === 0)) break;
    const field = (from, length) => header.toString('latin1', from, from + length).replace(/\0.*$/s, '');
    let sum = 0;
    for (let i = 0; i < 512; ++i) sum += i >= 148 && i < 156 ? 32 : header[i];
    if (parseInt(field(148, 8), 8) !== sum) throw new Error('a tar header with a wrong checksum');
    if (field(257, 6) !== 'ustar' || header[156] !== 48) throw new Error('not a ustar file entry');
    const size = parseInt(field(124, 12), 8);
    files.push({ name: field(0, 100), bytes: bytes.subarray(at + 512, at + 512 + size) });
    at += 512 + Math.ceil(size / 512) * 512;
  }
  if (bytes.length !== at + 1024 || !bytes.subarray(at).every((b) => b === 0))
    throw new Error('a tar without its two empty blocks at the end');
  return files;
}

// Waits until the folder holds the whole download name, and reads its screenshots: [{ name,
// bmp }], one for a BMP, those of a burst for a tar.
async function waitForShots(folder, name) {
  const file = path.join(folder, name);
  const deadline = Date.now() + patience;
  for (;;) {
    try {
      const bytes = fs.readFileSync(file);
      if (name.endsWith('.bmp')) return [{ name, bmp: parseBmp(bytes) }];
      return parseTar(bytes).map((entry) => ({ name: entry.name, bmp: parseBmp(entry.bytes) }));
    } catch (error) {
      if (Date.now() > deadline) throw error;
    }
    await new Promise((resume) => setTimeout(resume, 50));
  }
}

// Holds F12 for count frames (two by default) and waits for the one download it gives; resolves
// to its name and screenshots.
async function holdF12(page, downloads, count = 2) {
  const before = new Set(downloaded(downloads));
  await holdKey(page, 'F12', count);
  return waitForDownload(downloads, before);
}

// Waits for the one download of screenshots that the folder did not hold before (a set of
// names); resolves to its name and screenshots.
async function waitForDownload(downloads, before) {
  const deadline = Date.now() + patience;
  let added = [];
  while ((added = downloaded(downloads).filter((n) => !before.has(n))).length === 0) {
    if (Date.now() > deadline) throw new Error('F12 downloaded nothing');
    await new Promise((resume) => setTimeout(resume, 50));
  }
  if (added.length > 1) throw new Error(`F12 gave ${added.length} downloads at once`);
  return { name: added[0], shots: await waitForShots(downloads, added[0]) };
}

// The last screenshot of an F12 press.
async function screenshot(page, downloads) {
  const { shots: taken } = await holdF12(page, downloads);
  return taken[taken.length - 1].bmp;
}

// The program's display mode, from the size of an F12 screenshot on a screen larger than the
// 800 x 600 canvas: the screen's in a window, the canvas's in full screen.
async function displayMode(opened, screen) {
  const bmp = await screenshot(opened.page, opened.downloads);
  if (bmp.width === 800 && bmp.height === 600) return 'full screen';
  if (bmp.width === screen.width && bmp.height === screen.height) return 'window';
  throw new Error(`a BMP of ${bmp.width} x ${bmp.height}`);
}

// What this file's tests are doing, for the time limit of the whole browser run: tests/web/run
// gives its end (QV_WEB_DEADLINE, seconds since the epoch, and QV_WEB_LIMIT, its length). A test
// still running then is named and the file's process ends, its browsers with it, so that a test
// that hangs cannot hold the run.
let doing = 'loading the tests';
if (process.env.QV_WEB_DEADLINE) {
  const left = Number(process.env.QV_WEB_DEADLINE) * 1000 - Date.now();
  setTimeout(() => {
    process.stderr.write(`the browser run's time limit (${process.env.QV_WEB_LIMIT} s) ran out in ` +
      `${path.basename(require.main ? require.main.filename : process.argv[1])}: ${doing}\n`);
    process.exit(1);
  }, Math.max(0, left)).unref();
}

// The page for the tests of the suite this is called in: the folder scripts/web wrote
// (QV_WEB_SITE) served before them, and with open, the page opened once (with open's options of
// openPage) for all of them to share; both closed after them, or at once when the set-up fails
// (the suite's tests then fail, and nothing keeps the process alive). The holder's server and
// opened are set once its tests run.
function servePage({ open } = {}) {
  const held = { server: null, opened: null };
  const closeAll = async () => {
    const { opened, server } = held;
    held.opened = null;
    held.server = null;
    if (opened) await opened.close();
    if (server) await server.close();
  };
  let suite = 'a suite';
  before(async (context) => {
    suite = (context && context.name) || suite;
    doing = `${suite}: setting up`;
    try {
      assert.ok(process.env.QV_WEB_SITE, 'QV_WEB_SITE names the folder that scripts/web wrote');
      held.server = await serveFolder(process.env.QV_WEB_SITE);
      if (open) held.opened = await openPage(held.server, open);
    } catch (error) {
      await closeAll();
      throw error;
    }
  });
  beforeEach((context) => {
    doing = `${suite} > ${(context && context.name) || 'a test'}`;
  });
  afterEach(() => {
    doing = `${suite}: between tests`;
  });
  after(async () => {
    doing = `${suite}: closing`;
    await closeAll();
  });
  return held;
}

module.exports = {
  patience, watch, openPage, servePage, frames, waitFrames, holdKey, canvasShot, measure, sphereMiddle,
  isMars, isFullScreen, waitFullScreen, lookAtPicture, pressF4, canvasMiddleOnScreen, downloaded, holdF12, waitForDownload, screenshot,
  displayMode,
};
