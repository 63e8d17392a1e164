// The browser build as a phone's browser runs it: the page of build-web/, served by
// `scripts/web --serve` on 127.0.0.1, in Debian's headless Chromium. The game's trace comes on the
// console, one JSON event a line (`--trace -` in the page's ?args=).
//   1. A phone (360 x 640, device scale 3, touch only) reaches the menu, and a tap on level 1's play
//      button starts the run.
//   2. play-map --level 1 --autoplay wins, no landing before its note and none a frame late, at
//      60 animation frames a second (the same phone at device scale 1: see there).
//   3. Level 2's song comes from a local content server, with rising percentages.
// Run by tests/web/run, which installs playwright-core and names Chromium.
'use strict';

const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const { spawn } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');

const root = path.resolve(__dirname, '..', '..');
const { chromium } = require(path.join(process.env.ZUV_WEB_NPM, 'node_modules', 'playwright-core'));

// Level 1's play button: the first entry of the level list, at its centre on the game's portrait
// 1080 x 1920 canvas (y down from the top), as the menu lays it out.
const kCanvas = { width: 1080, height: 1920 };
const kLevel1Play = { x: 902, y: 490 };
// The run's clock steps: a frame at 60 Hz, the ball's physics step.
const kFrame = 1 / 60;
const kPhysicsStep = 1 / 120;

const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'zuv_web_'));
const children = [];
let pageUrl;
let songUrl;

// Starts a child process and waits for `ready(stdout so far)` to give a value; children are ended
// after the tests, each by its own id.
function startChild(command, args, ready, what, seconds = 20) {
  const child = spawn(command, args, { cwd: root, stdio: ['ignore', 'pipe', 'pipe'] });
  children.push(child);
  let out = '';
  let err = '';
  child.stdout.on('data', (data) => { out += data; });
  child.stderr.on('data', (data) => { err += data; });
  return new Promise((resolve, reject) => {
    const deadline = Date.now() + seconds * 1000;
    const poll = setInterval(() => {
      const value = ready(out);
      if (value) {
        clearInterval(poll);
        resolve(value);
      } else if (child.exitCode !== null || Date.now() > deadline) {
        clearInterval(poll);
        reject(new Error(`${what} did not start: ${out}${err}`));
      }
    }, 50);
  });
}

before(async () => {
  pageUrl = await startChild('bash', ['scripts/web', '--serve', '--port', '0'],
    (out) => (out.match(/ at (http:\/\/127\.0\.0\.1:\d+\/)/) || [])[1], 'scripts/web --serve');
  // A tenth of the song a second or so: the download takes a few seconds and shows its progress.
  const portFile = path.join(scratch, 'port');
  await startChild('build/zuvstepper-content-server',
    ['--dir', 'build/content/server', '--port', '0', '--port-file', portFile, '--rate', '400000'],
    () => fs.existsSync(portFile) && fs.readFileSync(portFile, 'utf8').trim(), 'the content server');
  songUrl = `http://127.0.0.1:${fs.readFileSync(portFile, 'utf8').trim()}/song_`;
});

after(() => {
  for (const child of children) if (child.exitCode === null) child.kill('SIGTERM');
  fs.rmSync(scratch, { recursive: true, force: true });
});

async function launch(extraArgs = []) {
  return chromium.launch({
    executablePath: process.env.ZUV_CHROMIUM,
    // Nothing reaches out of the machine; WebGL draws with the CPU (headless has no GPU).
    args: ['--disable-background-networking', '--disable-component-update', '--disable-sync',
      '--no-first-run', '--disable-quic', '--use-angle=swiftshader', '--enable-unsafe-swiftshader',
      ...extraArgs],
  });
}

// A phone: portrait 360 x 640 CSS pixels at device scale 3, touch and no mouse.
async function phone(browser, scale = 3) {
  return browser.newContext({
    viewport: { width: 360, height: 640 },
    deviceScaleFactor: scale,
    isMobile: true,
    hasTouch: true,
  });
}

// The page with the game's command line; collects the console's trace events as they come.
async function openGame(context, args) {
  const page = await context.newPage();
  const run = { page, events: [], console: [], errors: [], wasmType: null, waiters: [] };
  page.on('console', (message) => {
    const text = message.text();
    run.console.push(text);
    for (const line of text.split('\n')) {
      if (!line.startsWith('{')) continue;
      let event;
      try { event = JSON.parse(line); } catch { continue; }
      if (typeof event.ev !== 'string') continue;
      run.events.push(event);
      const waiting = [];
      for (const waiter of run.waiters) {
        if (matches(event, waiter.fields)) waiter.resolve(event);
        else waiting.push(waiter);
      }
      run.waiters = waiting;
    }
  });
  page.on('pageerror', (error) => run.errors.push(String(error)));
  page.on('response', (response) => {
    if (response.url().endsWith('.wasm')) run.wasmType = response.headers()['content-type'];
  });
  await page.goto(`${pageUrl}?args=${encodeURIComponent(args)}`);
  return run;
}

function matches(event, fields) {
  return Object.entries(fields).every(([key, value]) => event[key] === value);
}

// The first event (already seen or to come) that carries all of `fields`.
function waitFor(run, fields, seconds) {
  const seen = run.events.find((e) => matches(e, fields));
  if (seen) return Promise.resolve(seen);
  return new Promise((resolve, reject) => {
    const waiter = { fields };
    const timer = setTimeout(() => {
      run.waiters = run.waiters.filter((w) => w !== waiter);
      const tail = run.console.slice(-15).join('\n');
      reject(new Error(`no ${JSON.stringify(fields)} in ${seconds} s; errors: ${run.errors.join('; ')}\n` +
        `last console lines:\n${tail}`));
    }, seconds * 1000);
    waiter.resolve = (event) => {
      clearTimeout(timer);
      resolve(event);
    };
    run.waiters.push(waiter);
  });
}

// Where a point of the game's canvas is on the page: the canvas is fitted into the element
// uniformly and centred, as the game letterboxes any screen.
async function canvasPoint(page, point) {
  const box = await page.locator('canvas').first().boundingBox();
  assert.ok(box, 'the page shows no canvas');
  const scale = Math.min(box.width / kCanvas.width, box.height / kCanvas.height);
  return {
    x: box.x + (box.width - kCanvas.width * scale) / 2 + point.x * scale,
    y: box.y + (box.height - kCanvas.height * scale) / 2 + point.y * scale,
  };
}

async function screenshotOnFailure(run, name, body) {
  try {
    await body();
  } catch (error) {
    const file = path.join(os.tmpdir(), `zuv_web_${name}.png`);
    await run.page.screenshot({ path: file }).catch(() => {});
    error.message += `\n(screenshot: ${file})`;
    throw error;
  }
}

test('a phone reaches the menu by touch, and a tap on level 1 starts the run', async () => {
  const browser = await launch();
  try {
    const context = await phone(browser);
    const run = await openGame(context, '--trace -');
    const page = run.page;
    await screenshotOnFailure(run, 'menu', async () => {
      const touch = await page.evaluate(() => ({
        coarse: matchMedia('(pointer: coarse)').matches,
        fine: matchMedia('(any-pointer: fine)').matches,
        touchPoints: navigator.maxTouchPoints,
        width: innerWidth,
        height: innerHeight,
        ratio: devicePixelRatio,
      }));
      assert.deepEqual(touch, { coarse: true, fine: false, touchPoints: touch.touchPoints, width: 360,
        height: 640, ratio: 3 });
      assert.ok(touch.touchPoints > 0, 'no touch points');

      await waitFor(run, { ev: 'ready', screen: 'menu' }, 90);
      assert.equal(run.wasmType, 'application/wasm', 'the wasm came with another type');
      // The canvas fills the portrait screen at the device's pixels.
      const canvas = await page.evaluate(() => {
        const c = document.querySelector('canvas');
        const r = c.getBoundingClientRect();
        return { width: r.width, height: r.height, pixels: c.width };
      });
      assert.ok(canvas.width > 300 && canvas.height > 600, JSON.stringify(canvas));
      assert.ok(canvas.pixels >= canvas.width * 2, `the canvas is drawn at ${canvas.pixels} pixels`);

      const play = await canvasPoint(page, kLevel1Play);
      await page.touchscreen.tap(play.x, play.y);
      await waitFor(run, { ev: 'ready', screen: 'run' }, 60);
      assert.ok(!run.events.some((e) => e.ev === 'download' && e.state === 'start'),
        'level 1 is packed with the page: nothing to download');
      assert.deepEqual(run.errors, []);
    });
  } finally {
    await browser.close();
  }
});

// The frames' pace is read in the page: every animation frame's time from a callback of its own,
// and the page time of the run's start and end, as the console receives them.
function watchFrames() {
  window.__frames = [];
  window.__marks = {};
  const frame = (time) => {
    window.__frames.push(time);
    requestAnimationFrame(frame);
  };
  requestAnimationFrame(frame);
  const log = console.log.bind(console);
  console.log = (...args) => {
    const text = String(args[0]);
    if (text.includes('"ev":"start"') && !window.__marks.start) window.__marks.start = performance.now();
    if (text.includes('"ev":"summary"')) window.__marks.end = performance.now();
    log(...args);
  };
}

function percentile(values, p) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.ceil(p * sorted.length) - 1)];
}

test('play-map --level 1 --autoplay wins on the beat at 60 frames a second', async () => {
  // No tap starts the song here: the page's audio may start without a gesture.
  const browser = await launch(['--autoplay-policy=no-user-gesture-required']);
  try {
    // At device scale 1: with no GPU, Chromium draws WebGL on the CPU, and a 1080 x 1920 canvas
    // (scale 3) fills 9 times the pixels, which two cores do at some 20 frames a second. The pace
    // measured here is the game's, not that of a machine without a GPU.
    const context = await phone(browser, 1);
    await context.addInitScript(watchFrames);
    const run = await openGame(context, 'play-map --level 1 --autoplay --trace -');
    await screenshotOnFailure(run, 'play', async () => {
      const start = await waitFor(run, { ev: 'start' }, 90);
      const summary = await waitFor(run, { ev: 'summary' }, 300);
      assert.equal(summary.result, 'win', JSON.stringify(summary));
      // The command ends as natively: exit code 0 after a win (the page's Module.onExit).
      await run.page.waitForFunction(() => window.zuvExitCode !== undefined, null, { timeout: 20000 });
      assert.equal(await run.page.evaluate(() => window.zuvExitCode), 0);

      const { frames, marks } = await run.page.evaluate(() => ({ frames: window.__frames, marks: window.__marks }));
      const during = frames.filter((t) => t >= marks.start && t <= marks.end);
      const intervals = during.slice(1).map((t, i) => t - during[i]);
      assert.ok(intervals.length > 60 * 10, `${intervals.length} frames in the run`);
      const p99 = percentile(intervals, 0.99);
      const mean = intervals.reduce((a, b) => a + b, 0) / intervals.length;
      console.log(`frames: ${intervals.length}, mean ${mean.toFixed(2)} ms, p99 ${p99.toFixed(2)} ms`);

      const tiles = run.events.filter((e) => e.ev === 'tile');
      const landings = run.events.filter((e) => e.ev === 'landing');
      assert.ok(tiles.length > 20, `${tiles.length} tiles`);
      assert.equal(landings.length, tiles.length);
      const early = [];
      const late = [];
      let latest = -Infinity;
      landings.forEach((l, i) => {
        assert.equal(l.i, i);
        assert.equal(l.hit, true, `tile ${i} missed`);
        const error = l.t - (start.t + (l.tile_y - start.y) / start.speed);
        latest = Math.max(latest, error);
        if (error < -1e-5) early.push(`tile ${i} ${(error * 1000).toFixed(2)} ms`);
        if (error >= kFrame + kPhysicsStep) late.push(`tile ${i} +${(error * 1000).toFixed(2)} ms`);
      });
      console.log(`landings: ${landings.length}, the latest ${(latest * 1000).toFixed(2)} ms after its note`);
      assert.deepEqual(early, [], 'landings before their notes');
      assert.deepEqual(late, [], 'landings more than a frame late');
      assert.equal(summary.score, tiles.length - 1);

      assert.ok(p99 <= 18, `p99 frame interval ${p99.toFixed(2)} ms`);
      assert.ok(mean < 17.5, `mean frame interval ${mean.toFixed(2)} ms`);
      assert.deepEqual(run.errors, []);
    });
  } finally {
    await browser.close();
  }
});

test('level 2 is downloaded from the content server with rising percentages', async () => {
  const browser = await launch(['--autoplay-policy=no-user-gesture-required']);
  try {
    const context = await phone(browser);
    const run = await openGame(context, `play-map --level 2 --autoplay --content-url ${songUrl} --trace -`);
    await screenshotOnFailure(run, 'download', async () => {
      await waitFor(run, { ev: 'download', id: 2, state: 'done' }, 120);
      await waitFor(run, { ev: 'ready', screen: 'run' }, 60);
      const statuses = run.events.filter((e) => e.ev === 'status').map((e) => e.text);
      const percents = statuses.filter((s) => s.startsWith('Downloading: ')).map((s) => parseInt(s.slice(13), 10));
      assert.ok(percents.length >= 2, `statuses: ${statuses.join(' | ')}`);
      assert.deepEqual(percents, [...percents].sort((a, b) => a - b), 'the percentages went down');
      assert.ok(percents[0] < percents[percents.length - 1], `percentages: ${percents}`);
      assert.ok(percents[percents.length - 1] <= 100);
      assert.equal(statuses[statuses.length - 1], '100% Complete!');
      const archive = fs.statSync(path.join(root, 'build/content/server/song_2')).size;
      const done = run.events.find((e) => e.ev === 'download' && e.state === 'done');
      assert.equal(done.bytes, archive);
      assert.deepEqual(run.errors, []);
    });
  } finally {
    await browser.close();
  }
});
