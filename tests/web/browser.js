// SPDX-License-Identifier: MIT
// What the browser tests share: a static server for a built page's folder on 127.0.0.1 and
// Debian's Chromium, headless, through puppeteer-core.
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
function serveRoutes(routes) {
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
      const type = types[path.extname(file)] || 'application/octet-stream';
      response.writeHead(200, {
        'Content-Type': type, 'Content-Length': body.length, 'Cache-Control': 'no-store',
      }).end(body);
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

// Serves the folder at the server's root.
function serveFolder(folder) {
  return serveRoutes([['/', path.resolve(folder) + path.sep]]);
}

// Debian's Chromium in its headless mode, with a fresh profile that is removed on close, and
// extraArgs after its own.
// Without a GPU, WebGL2 comes through ANGLE on SwiftShader's Vulkan with no GPU flag at all;
// --use-gl=swiftshader would take WebGL away.
async function launchChromium(extraArgs = []) {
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
  return browser;
}

module.exports = { serveRoutes, serveFolder, launchChromium };
