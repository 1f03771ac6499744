// SPDX-License-Identifier: MIT
// What the browser tests share: a static server for a built page's folder on 127.0.0.1 and
// the browsers, Debian's Chromium and Firefox ESR, headless, through puppeteer-core.
'use strict';

const fs = require('node:fs');
const http = require('node:http');
const os = require('node:os');
const path = require('node:path');
const puppeteer = require('puppeteer-core');

// WebAssembly.instantiateStreaming takes only application/wasm; anything else makes the
// page fall back, with a console error.
const types = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm',
  '.JPG': 'image/jpeg',
};

// Serves routes on a free port of 127.0.0.1; resolves to { url, close }. A route is [prefix,
// target]: the first whose prefix begins the asked path answers it, from a folder when the
// target ends in a path separator (the rest of the path named in it), else from that one file.
// With bytesPerSecond, every file comes at that pace, as over a slow connection, whichever
// browser asks; typeOf(name) gives the Content-Type of a file other than types would.
function serveRoutes(routes, { bytesPerSecond, typeOf } = {}) {
  const server = http.createServer((request, response) => {
    const name = decodeURIComponent(new URL(request.url, 'http://127.0.0.1').pathname);
    const route = routes.find(([prefix]) => name.startsWith(prefix));
    if (!route) {
      response.writeHead(404).end();
      return;
    }
    const [prefix, target] = route;
    let file = target.endsWith(path.sep) ? path.join(target, name.slice(prefix.length)) : target;
    if (file.endsWith(path.sep)) file += 'index.html';
    if (!file.startsWith(target)) {
      response.writeHead(403).end();
      return;
    }
    fs.readFile(file, (error, body) => {
      if (error) {
        response.writeHead(404).end();
        return;
      }
      const type = (typeOf && typeOf(file)) || types[path.extname(file)] || 'application/octet-stream';
      response.writeHead(200, {
        'Content-Type': type, 'Content-Length': body.length, 'Cache-Control': 'no-store',
      });
      if (!bytesPerSecond) {
        response.end(body);
        return;
      }
      // A twentieth of a second's bytes every twentieth of a second.
      const piece = Math.max(1, Math.round(bytesPerSecond / 20));
      let sent = 0;
      const timer = setInterval(() => {
        const end = Math.min(body.length, sent + piece);
        response.write(body.subarray(sent, end));
        sent = end;
        if (sent === body.length) {
          clearInterval(timer);
          response.end();
        }
      }, 50);
      response.on('close', () => clearInterval(timer));
    });
  });
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(0, '127.0.0.1', () => {
      resolve({
        url: `http://127.0.0.1:${server.address().port}/`,
        close: () => new Promise((done) => server.close(done)),
      });
    });
  });
}

// Serves the folder at the server's root, with serveRoutes' options.
function serveFolder(folder, options) {
  return serveRoutes([['/', path.resolve(folder) + path.sep]], options);
}

// The browsers the tests and the benchmark run in: QV_BROWSER names one (chromium by default).
const browserNames = ['chromium', 'firefox'];

function browserName() {
  const name = process.env.QV_BROWSER || 'chromium';
  if (!browserNames.includes(name)) throw new Error(`QV_BROWSER is ${name}, not one of ${browserNames}`);
  return name;
}

// Debian's Chromium in its headless mode, with a fresh profile that is removed on close, and
// args after its own.
// Without a GPU, WebGL2 comes through ANGLE on SwiftShader's Vulkan with no GPU flag at all;
// --use-gl=swiftshader would take WebGL away.
async function launchChromium({ args: extraArgs = [], downloads } = {}) {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'quorvane-chromium-'));
  const args = [
    '--headless',
    '--disable-background-networking',
    '--disable-component-update',
    '--disable-sync',
    '--no-first-run',
    // SwiftShader's WebGL without the console's deprecation warning for taking it unasked.
    '--enable-unsafe-swiftshader',
    `--user-data-dir=${profile}`,
    ...extraArgs,
  ];
  // Chromium's sandbox refuses to run as root.
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({
    executablePath: process.env.QV_CHROMIUM || '/usr/bin/chromium',
    headless: true,
    args,
  });
  const close = browser.close.bind(browser);
  browser.close = async () => {
    await close();
    fs.rmSync(profile, { recursive: true, force: true });
  };
  if (downloads) {
    const cdp = await browser.target().createCDPSession();
    await cdp.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: downloads });
  }
  return browser;
}

// Debian's Firefox ESR, headless, through WebDriver BiDi, with a fresh profile (puppeteer makes
// and removes it) and prefs added to its own. Headless Firefox draws WebGL 2 only with an X
// display to take its GL from (llvmpipe through GLX): DISPLAY must name one. screen is the size
// the browser reports as its screen, for as long as it runs. Downloads go to the folder without a
// question. With touch, the page's primary pointer is a finger's, coarse and without hover, as on
// a phone: its (pointer: coarse) styles apply. Touch events need no pref: WebDriver BiDi's touch
// pointers reach the page as touch events as they are.
async function launchFirefox({ prefs = {}, downloads, screen, touch = false } = {}) {
  if (!process.env.DISPLAY) throw new Error('Firefox needs an X display (DISPLAY) for WebGL 2');
  const downloadPrefs = downloads ? {
    'browser.download.folderList': 2,
    'browser.download.dir': downloads,
    'browser.download.useDownloadDir': true,
    'browser.download.always_ask_before_handling_new_types': false,
    'browser.download.start_downloads_in_tmp_dir': false,
    'browser.download.alwaysOpenPanel': false,
    'browser.download.panel.shown': true,
  } : {};
  // Bits of the pointer's capabilities: 1 coarse, 2 fine, 4 hover.
  const touchPrefs = touch ? { 'ui.primaryPointerCapabilities': 1, 'ui.allPointerCapabilities': 1 } : {};
  const env = { ...process.env };
  if (screen) {
    env.MOZ_HEADLESS_WIDTH = String(screen.width);
    env.MOZ_HEADLESS_HEIGHT = String(screen.height);
  }
  return puppeteer.launch({
    browser: 'firefox',
    executablePath: process.env.QV_FIREFOX || '/usr/bin/firefox-esr',
    headless: true,
    env,
    extraPrefsFirefox: {
      // No network of its own: no updates, reports, studies or remote settings.
      'app.update.enabled': false,
      'datareporting.policy.dataSubmissionEnabled': false,
      'toolkit.telemetry.reportingpolicy.firstRun': false,
      ...downloadPrefs,
      ...touchPrefs,
      ...prefs,
    },
  });
}

// The browser QV_BROWSER names, with options as its launcher takes them: args (Chromium's
// command line), prefs (Firefox's), downloads (a folder), screen and touch (Firefox's; Chromium
// emulates both per page).
function launchBrowser(options = {}, name = browserName()) {
  return name === 'firefox' ? launchFirefox(options) : launchChromium(options);
}

module.exports = {
  serveRoutes, serveFolder, browserNames, browserName, launchBrowser, launchChromium, launchFirefox,
};
