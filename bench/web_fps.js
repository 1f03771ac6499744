// SPDX-License-Identifier: MIT
// The page against the bare WebGL 2 reference (bench/web_bare/), both served from one server on
// 127.0.0.1 and run in turn, A B A B, each in a fresh headless browser, for each of the browsers
// named. Counts the frames the browser shows: ticks of its animation frames in which the page's
// frame counter moved (Module.qvFrames, window.qvBareFrames). Prints each run, then medians.
// Run by bench/web-fps.
//   node bench/web_fps.js SITE DATA PAIRS SECONDS BROWSERS [--screens LIST] [--profile] [--trace DIR]
// BROWSERS: chromium, firefox, or both with a comma between; LIST: desktop, phone, or both
// likewise (default desktop).
'use strict';

const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { serveRoutes, launchBrowser, browserNames } = require('../tests/web/browser');

const [site, data, pairsText, secondsText, browsersText, ...options] = process.argv.slice(2);
const browsers = browsersText.split(',');
if (!browsers.every((name) => browserNames.includes(name))) throw new Error(`browsers: ${browsersText}`);
const pairs = Number(pairsText);
const seconds = Number(secondsText);
const profile = options.includes('--profile');
const traceDir = options.includes('--trace') ? options[options.indexOf('--trace') + 1] : null;

// The screens a page is measured on: a desktop's window, and a phone in portrait as the browser
// tests have it (390 x 844 CSS pixels at ratio 3, touch; Firefox's screen is set as it starts,
// Chromium's page is in mobile emulation). Both pages fit their canvas to the viewport at device
// pixels: on the phone 358 x 268.5 CSS pixels, a buffer of 1074 x 805.
const screens = {
  desktop: { viewport: { width: 1024, height: 768, deviceScaleFactor: 1 }, launch: {} },
  phone: {
    viewport: { width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true },
    launch: { screen: { width: 390, height: 844 }, touch: true },
  },
};
const screensText = options.includes('--screens') ? options[options.indexOf('--screens') + 1] : 'desktop';
const screenNames = screensText.split(',');
if (!screenNames.every((name) => name in screens)) throw new Error(`screens: ${screensText}`);
const warmSeconds = 2;

const pages = {
  program: { path: '', counter: 'program' },
  bare: { path: 'bare/', counter: 'bare' },
};

// The program's folder at the root, the bare page at bare/ with the program's texture beside it.
function serve() {
  return serveRoutes([
    ['/bare/mars.JPG', path.join(data, 'mars.JPG')],
    ['/bare/', path.join(__dirname, 'web_bare') + path.sep],
    ['/', path.resolve(site) + path.sep],
  ]);
}

// WebGL 2 as the browser tests have it (Chromium's on SwiftShader, Firefox's on llvmpipe), with
// vertical sync and the frame-rate limit off, so that the compositor asks for frames as fast as
// the page gives them.
function launch(name, screen) {
  return launchBrowser({
    args: ['--disable-gpu-vsync', '--disable-frame-rate-limit'],
    prefs: { 'layout.frame_rate': 0 },
    ...screens[screen].launch,
  }, name);
}

// Installed before the page's own scripts: a tick of every animation frame that notes whether
// the page's counter moved since the last tick, and when it first did.
function watchFrames(counter) {
  const read = counter === 'program'
    ? () => (window.Module && window.Module.qvFrames) || 0
    : () => window.qvBareFrames || 0;
  const watch = { ticks: 0, shown: 0, first: -1, last: 0, read };
  window.qvBench = watch;
  const tick = () => {
    const now = read();
    ++watch.ticks;
    if (now !== watch.last) {
      ++watch.shown;
      watch.last = now;
      if (watch.first < 0) watch.first = performance.now();
    }
    requestAnimationFrame(tick);
  };
  requestAnimationFrame(tick);
}

// Counts the WebGL calls; installed before the page's scripts, for --profile only.
function countCalls() {
  const calls = {};
  window.qvCalls = calls;
  const proto = WebGL2RenderingContext.prototype;
  for (const name of Object.getOwnPropertyNames(proto)) {
    const property = Object.getOwnPropertyDescriptor(proto, name);
    if (typeof property.value !== 'function' || name === 'constructor') continue;
    const original = property.value;
    proto[name] = function (...args) {
      calls[name] = (calls[name] || 0) + 1;
      return original.apply(this, args);
    };
  }
}

function snapshot(page) {
  return page.evaluate(() => ({
    shown: window.qvBench.shown,
    drawn: window.qvBench.read(),
    ticks: window.qvBench.ticks,
    time: performance.now(),
    calls: window.qvCalls ? { ...window.qvCalls } : null,
  }));
}

const sleep = (ms) => new Promise((resume) => setTimeout(resume, ms));

const hwm = (pid) => {
  try {
    const status = fs.readFileSync(`/proc/${pid}/status`, 'utf8');
    return Number(/VmHWM:\s+(\d+)/.exec(status)[1]) / 1024;
  } catch {
    return 0;
  }
};

// Every process below pid, from /proc: [{ pid, args }], args split at spaces too.
function descendants(pid) {
  const children = new Map();
  for (const entry of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const parent = Number(fs.readFileSync(`/proc/${entry}/stat`, 'utf8').replace(/^.*\) /s, '').split(' ')[1]);
      if (!children.has(parent)) children.set(parent, []);
      children.get(parent).push(Number(entry));
    } catch {
      // Gone since the listing.
    }
  }
  const found = [];
  const walk = (at) => {
    for (const child of children.get(at) || []) {
      let args = [];
      try {
        // A process forked by Firefox's fork server writes its arguments as one string.
        args = fs.readFileSync(`/proc/${child}/cmdline`, 'latin1').split(/[\0 ]/).filter(Boolean);
      } catch {
        // Gone since the listing.
      }
      found.push({ pid: child, args });
      walk(child);
    }
  };
  walk(pid);
  return found;
}

// Peak resident size of the browser's processes that hold the page (Chromium's renderers,
// Firefox's tab processes) and of its GPU process (Chromium's runs SwiftShader; Firefox's main
// process does the GL work when it has no GPU process), from /proc, in MiB.
async function peaks(browser, name) {
  const most = (pids) => Math.max(0, ...pids.map(hwm));
  if (name === 'firefox') {
    const main = browser.process().pid;
    const children = descendants(main);
    // A child's kind is the last word of its command line.
    const of = (kind) => children.filter((c) => c.args[c.args.length - 1] === kind).map((c) => c.pid);
    const gpu = of('gpu');
    return { renderer: most(of('tab')), gpu: most(gpu.length ? gpu : [main]) };
  }
  const session = await browser.target().createCDPSession();
  const { processInfo } = await session.send('SystemInfo.getProcessInfo');
  const of = (type) => processInfo.filter((p) => p.type === type).map((p) => p.id);
  return { renderer: most(of('renderer')), gpu: most(of('GPU')) };
}

// One run of one page in a fresh browser.
async function run(server, name, which,
  { screen = 'desktop', withCalls = false, trace = null, cpuProfile = false } = {}) {
  const browser = await launch(name, screen);
  const chromium = name === 'chromium';
  try {
    // Firefox's first tab never has the focus, as a page the visitor looks at has.
    const page = chromium ? (await browser.pages())[0] : await browser.newPage();
    await page.setViewport(screens[screen].viewport);
    const problems = [];
    page.on('pageerror', (error) => problems.push(error.message));
    await page.evaluateOnNewDocument(watchFrames, pages[which].counter);
    if (withCalls) await page.evaluateOnNewDocument(countCalls);
    await page.goto(server.url + pages[which].path);
    try {
      await page.waitForFunction(() => window.qvBench.first >= 0, { timeout: 60000, polling: 50 });
    } catch (error) {
      const said = await page.evaluate(() => [document.body.dataset.state || '',
        (document.getElementById('state') || {}).textContent, (document.getElementById('log') || {}).textContent]);
      throw new Error(`${which} in ${name} showed no frame (${said.join(' | ')}; ${problems.join('; ')}): ${error.message}`);
    }
    const first = await page.evaluate(() => window.qvBench.first);
    await sleep(warmSeconds * 1000);
    const session = chromium ? await page.createCDPSession() : null;
    if (trace) {
      await page.tracing.start({
        path: trace,
        categories: ['devtools.timeline', 'disabled-by-default-devtools.timeline', 'toplevel',
          'v8.execute', 'blink', 'gpu', 'cc', 'viz'],
      });
    }
    if (cpuProfile) {
      await session.send('Profiler.enable');
      await session.send('Profiler.setSamplingInterval', { interval: 100 });
      await session.send('Profiler.start');
    }
    const start = await snapshot(page);
    await sleep(seconds * 1000);
    const end = await snapshot(page);
    let profileResult = null;
    if (cpuProfile) profileResult = (await session.send('Profiler.stop')).profile;
    if (trace) await page.tracing.stop();
    // Firefox tells no page its JS heap.
    const usedSize = chromium ? (await session.send('Runtime.getHeapUsage')).usedSize : NaN;
    const wasm = await page.evaluate(() =>
      window.Module && window.Module.HEAP8 ? window.Module.HEAP8.buffer.byteLength : 0);
    const buffer = await page.evaluate(() => {
      const canvas = document.querySelector('canvas');
      return [canvas.width, canvas.height];
    });
    const took = (end.time - start.time) / 1000;
    const shown = end.shown - start.shown;
    const calls = {};
    if (end.calls) {
      for (const [name, n] of Object.entries(end.calls)) {
        const made = n - (start.calls[name] || 0);
        if (made > 0) calls[name] = made / shown;
      }
    }
    return {
      shownFps: shown / took,
      ticksFps: (end.ticks - start.ticks) / took,
      drawnPerShown: (end.drawn - start.drawn) / shown,
      startup: first,
      buffer,
      heap: usedSize / 1048576,
      wasm: wasm / 1048576,
      ...(await peaks(browser, name)),
      problems,
      calls,
      profile: profileResult,
    };
  } finally {
    await browser.close();
  }
}

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
}

const f = (value, digits = 1) => (Number.isNaN(value) ? 'n/a' : value.toFixed(digits)).padStart(7);

function describe(which, r) {
  return `${which.padEnd(8)} shown ${f(r.shownFps)} fps  drawn/shown ${f(r.drawnPerShown, 2)}` +
    `  buffer ${r.buffer.join(' x ')}` +
    `  start-up ${f(r.startup, 0)} ms  JS heap ${f(r.heap, 2)} MiB  wasm ${f(r.wasm, 1)} MiB` +
    `  peak: page ${f(r.renderer, 0)} MiB, GPU ${f(r.gpu, 0)} MiB` +
    (r.problems.length ? `  errors: ${r.problems.join('; ')}` : '');
}

// The functions with the most samples of their own in a V8 CPU profile, as shares of all samples.
function topFunctions(profile, count) {
  const self = new Map();
  const byId = new Map(profile.nodes.map((node) => [node.id, node]));
  const total = profile.samples.length;
  for (const id of profile.samples) {
    const frame = byId.get(id).callFrame;
    const name = `${frame.functionName || '(anonymous)'} ${frame.url ? path.basename(frame.url) : ''}`;
    self.set(name, (self.get(name) || 0) + 1);
  }
  return [...self.entries()].sort((a, b) => b[1] - a[1]).slice(0, count)
    .map(([name, n]) => `      ${(100 * n / total).toFixed(1).padStart(5)} %  ${name}`);
}

// The page's main thread per shown frame, from a trace: busy (its tasks), and within that the
// animation-frame callbacks, the wait for the GPU process while the compositor reads the
// canvas back at each commit, and message-channel tasks.
function mainThreadPerFrame(traceFile, shownFrames) {
  const { traceEvents } = JSON.parse(fs.readFileSync(traceFile, 'utf8'));
  const thread = traceEvents.find((e) => e.name === 'thread_name' && e.args.name === 'CrRendererMain' &&
    traceEvents.some((t) => t.pid === e.pid && t.name === 'FireAnimationFrame'));
  if (!thread) return null;
  const on = traceEvents.filter((e) => e.pid === thread.pid && e.tid === thread.tid && e.ph === 'X');
  const sum = (name) => on.filter((e) => e.name === name).reduce((total, e) => total + e.dur, 0);
  const tasks = on.filter((e) => e.name === 'RunTask').sort((a, b) => a.ts - b.ts);
  let busy = 0, end = -Infinity;
  for (const task of tasks) {
    const from = Math.max(task.ts, end);
    if (task.ts + task.dur > from) busy += task.ts + task.dur - from;
    end = Math.max(end, task.ts + task.dur);
  }
  const ms = (us) => us / 1000 / shownFrames;
  return { busy: ms(busy), animation: ms(sum('FireAnimationFrame')), readBack: ms(sum('GLES2::ReadPixels')),
    messages: ms(sum('MessagePort::Accept')) };
}

// The pairs of one browser on one screen, then their medians; resolves to the medians' ratios.
async function measureBrowser(server, name, screen) {
  const results = { program: [], bare: [] };
  console.log(`\n${name}, ${screen}:`);
  for (let pair = 1; pair <= pairs; ++pair) {
    const program = await run(server, name, 'program', { screen });
    const bare = await run(server, name, 'bare', { screen });
    results.program.push(program);
    results.bare.push(bare);
    console.log(`pair ${pair}`);
    console.log(`  ${describe('program', program)}`);
    console.log(`  ${describe('bare', bare)}`);
    console.log(`  ratio shown ${(program.shownFps / bare.shownFps).toFixed(3)}` +
      `  start-up ${(program.startup / bare.startup).toFixed(2)}  load ${os.loadavg()[0].toFixed(2)}`);
  }
  const ratios = results.program.map((p, i) => p.shownFps / results.bare[i].shownFps);
  const startups = results.program.map((p, i) => p.startup / results.bare[i].startup);
  const m = (which, key) => median(results[which].map((r) => r[key]));
  console.log(`\n${name}, ${screen}: medians of ${pairs} pairs (${seconds} s each after ${warmSeconds} s):`);
  console.log('              program     bare   ratio');
  console.log(`shown fps     ${f(m('program', 'shownFps'))}  ${f(m('bare', 'shownFps'))}  ` +
    `${median(ratios).toFixed(3)} (pairs ${Math.min(...ratios).toFixed(2)}-${Math.max(...ratios).toFixed(2)})`);
  console.log(`drawn/shown   ${f(m('program', 'drawnPerShown'), 2)}  ${f(m('bare', 'drawnPerShown'), 2)}`);
  console.log(`start-up ms   ${f(m('program', 'startup'), 0)}  ${f(m('bare', 'startup'), 0)}  ` +
    `${median(startups).toFixed(2)} (pairs ${Math.min(...startups).toFixed(2)}-${Math.max(...startups).toFixed(2)})`);
  console.log(`JS heap MiB   ${f(m('program', 'heap'), 2)}  ${f(m('bare', 'heap'), 2)}`);
  console.log(`wasm MiB      ${f(m('program', 'wasm'))}  ${f(m('bare', 'wasm'))}`);
  console.log(`page peak MiB ${f(m('program', 'renderer'), 0)}  ${f(m('bare', 'renderer'), 0)}`);
  console.log(`GPU peak MiB  ${f(m('program', 'gpu'), 0)}  ${f(m('bare', 'gpu'), 0)}`);
  return { shown: median(ratios), startup: median(startups) };
}

// Chromium's trace of each page on the screen (main-thread time per frame), its count of WebGL
// calls per frame, and V8's sampling profile. The desktop's traces are program.json and bare.json,
// another screen's have its name before them (phone-program.json).
async function profileChromium(server, screen) {
  const dir = traceDir || fs.mkdtempSync(path.join(os.tmpdir(), 'quorvane-bench-trace-'));
  fs.mkdirSync(dir, { recursive: true });
  for (const which of ['program', 'bare']) {
    const file = path.join(dir, `${screen === 'desktop' ? '' : `${screen}-`}${which}.json`);
    const traced = await run(server, 'chromium', which, { screen, trace: file });
    const time = mainThreadPerFrame(file, traced.shownFps * seconds);
    console.log(`\n${which}, ${screen}: main thread per shown frame (trace ${file}, ${f(traced.shownFps)} fps shown)`);
    if (time) {
      console.log(`      busy ${time.busy.toFixed(3)} ms: animation frames ${time.animation.toFixed(3)} ms,` +
        ` message tasks ${time.messages.toFixed(3)} ms, waiting for the GPU at the canvas's read-back` +
        ` ${time.readBack.toFixed(3)} ms`);
    }
    if (!profile) continue;
    const counted = await run(server, 'chromium', which, { screen, withCalls: true });
    const calls = Object.entries(counted.calls).sort((a, b) => b[1] - a[1]);
    const total = calls.reduce((sum, [, n]) => sum + n, 0);
    console.log(`    WebGL calls per shown frame: ${total.toFixed(1)}`);
    console.log(`      ${calls.map(([name, n]) => `${name} ${n.toFixed(1)}`).join(', ')}`);
    const sampled = await run(server, 'chromium', which, { screen, cpuProfile: true });
    console.log('    most time of their own (V8 CPU profile):');
    console.log(topFunctions(sampled.profile, 15).join('\n'));
  }
}

async function main() {
  const server = await serve();
  try {
    const ratios = {};
    for (const name of browsers) {
      for (const screen of screenNames)
        ratios[`${name}, ${screen}`] = await measureBrowser(server, name, screen);
    }
    console.log('\nagainst the bare page (medians of the pairs):');
    for (const [what, r] of Object.entries(ratios))
      console.log(`  ${what.padEnd(18)} shown frames ${r.shown.toFixed(3)}  start-up ${r.startup.toFixed(2)}`);
    if (profile || traceDir) {
      for (const screen of screenNames) await profileChromium(server, screen);
    }
  } finally {
    await server.close();
  }
}

main().catch((error) => {
  console.error(error);
  process.exit(1);
});
