// The browser build in headless Chromium, emulating a phone (390x844 CSS pixels, device scale 3,
// touch): the page is served by platform/web/serve.py, tapped to start, and checked as a player
// would see it. Run by scripts/web.sh test (and so by .ci/run):
//
//   node tests/web/run.js SITE_FOLDER
//
// Environment: STARHOP_NATIVE (the desktop build's starhop, for the results-line check; default
// build/release/app/starhop), STARHOP_CHROMIUM (default: chromium on PATH),
// STARHOP_WEB_SCREENSHOT (writes the song list as a phone sees it there), STARHOP_WEB_CHECKS (the
// folder of the number-text check's two builds; scripts/web.sh test makes them).
'use strict';
const { spawn, execFileSync } = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');
const puppeteer = require('puppeteer-core');

const ROOT = path.resolve(__dirname, '..', '..');
const SITE = path.resolve(process.argv[2] || path.join(ROOT, 'build/web/site'));
const NATIVE = process.env.STARHOP_NATIVE || path.join(ROOT, 'build/release/app/starhop');
const SHORT_SONG = 6;  // the catalogue's shortest song, for the bot's whole run
const PHONE = {
  viewport: { width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true },
  userAgent: 'Mozilla/5.0 (Linux; Android 14; Pixel 8) AppleWebKit/537.36 (KHTML, like Gecko) Mobile Safari/537.36',
};

function findChromium() {
  if (process.env.STARHOP_CHROMIUM) return process.env.STARHOP_CHROMIUM;
  for (const name of ['chromium', 'chromium-browser', 'google-chrome']) {
    try {
      return execFileSync('sh', ['-c', `command -v ${name}`]).toString().trim();
    } catch (e) { /* next */ }
  }
  throw new Error('no chromium on PATH (set STARHOP_CHROMIUM)');
}

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// The server on a free port; resolves once it listens.
function serve() {
  return new Promise((resolve, reject) => {
    const server = spawn('python3', [path.join(ROOT, 'platform/web/serve.py'), SITE, '0'],
      { env: { ...process.env, STARHOP_SERVE_QUIET: '1' }, stdio: ['ignore', 'pipe', 'inherit'] });
    server.stdout.on('data', (chunk) => {
      const m = chunk.toString().match(/http:\/\/127\.0\.0\.1:(\d+)\//);
      if (m) resolve({ server, url: `http://127.0.0.1:${m[1]}/` });
    });
    server.on('exit', (code) => reject(new Error(`the server stopped (${code})`)));
  });
}

async function openBrowser(profile) {
  const args = ['--headless=new', '--disable-gpu', '--disable-quic', '--no-first-run',
    '--disable-background-networking', '--disable-component-update', '--disable-sync',
    '--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--autoplay-policy=user-gesture-required'];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  return puppeteer.launch({ executablePath: findChromium(), args, userDataDir: profile, protocolTimeout: 240000 });
}

const openPages = [];
async function phonePage(browser, log) {
  const page = await browser.newPage();
  openPages.push(page);
  await page.emulate(PHONE);
  page.on('pageerror', (e) => log.push('page error: ' + e.message));
  page.on('console', (m) => { if (m.type() === 'error') log.push('console: ' + m.text()); });
  return page;
}

const status = (page) => page.evaluate(() => window.starhopStatus());

async function waitFor(page, what, predicate, seconds) {
  const until = Date.now() + seconds * 1000;
  let last;
  while (Date.now() < until) {
    last = await status(page);
    if (predicate(last)) return last;
    await sleep(250);
  }
  throw new Error(`${what}: not within ${seconds} s (last status ${JSON.stringify(last)})`);
}

// Opens the page, waits for the gate and taps it: the game starts with its audio unlocked.
async function openAndTap(page, url) {
  await page.goto(url, { waitUntil: 'load' });
  await page.waitForFunction(() => document.getElementById('gate-text').textContent === 'TAP TO START',
    { timeout: 120000 });
  await page.touchscreen.tap(195, 422);
}

// How varied the canvas is: distinct colours and the spread of brightness over a small copy.
async function canvasLook(page) {
  return page.evaluate(() => {
    const source = document.getElementById('canvas');
    const small = document.createElement('canvas');
    small.width = 78;
    small.height = 168;
    const context = small.getContext('2d');
    context.drawImage(source, 0, 0, small.width, small.height);
    const pixels = context.getImageData(0, 0, small.width, small.height).data;
    const colours = new Set();
    let sum = 0, squares = 0;
    for (let i = 0; i < pixels.length; i += 4) {
      colours.add((pixels[i] >> 3) << 10 | (pixels[i + 1] >> 3) << 5 | (pixels[i + 2] >> 3));
      const light = (pixels[i] + pixels[i + 1] + pixels[i + 2]) / 3;
      sum += light;
      squares += light * light;
    }
    const n = pixels.length / 4;
    return { colours: colours.size, spread: Math.sqrt(squares / n - (sum / n) ** 2) };
  });
}

// The page writes its data folder back to IndexedDB every second: two saves after now hold
// everything the game wrote before now.
async function waitForSave(page) {
  const now = (await status(page)).synced;
  await waitFor(page, 'the data folder saved', (s) => s.synced >= now + 2, 90);
}

function expectDrawn(look, what) {
  if (look.colours < 20 || look.spread < 8) throw new Error(`${what} looks blank or uniform: ${JSON.stringify(look)}`);
}

function expect(condition, message) {
  if (!condition) throw new Error(message);
}

const tests = [];
const test = (name, body) => tests.push({ name, body });

// One browser profile for the whole suite, as one phone: a straight-to-the-song visit first (the
// game's first launch is still to come), reloads, going offline.
let bestAfterBot = -1;  // the bot's run sets it; the next visit must still have it

test('the bot plays a song to the result panel on the audio clock',
  async ({ browser, url, log }) => {
    let page = await phonePage(browser, log);
    // The lowest quality from the start: a loaded machine's software GL keeps the bot's frames coming.
    await openAndTap(page, url + `?song=${SHORT_SONG}&autoplay=1&quality=0`);
    const playing = await waitFor(page, 'the song to start', (s) => s.scene === 'MainGameTheme1' && s.songTime > 0.5, 60);
    expect(playing.audio === 'running', `the audio context is ${playing.audio} while the song plays`);
    // The song time follows the audio context's clock: it moves with real time, never back.
    const context0 = await page.evaluate(() => AL.currentCtx.audioCtx.currentTime);
    const s0 = await status(page);
    await sleep(3000);
    const context1 = await page.evaluate(() => AL.currentCtx.audioCtx.currentTime);
    const s1 = await status(page);
    const moved = s1.songTime - s0.songTime, heard = context1 - context0;
    expect(heard > 2 && Math.abs(moved - heard) < 0.35,
      `the song time moved ${moved.toFixed(3)} s while the audio context played ${heard.toFixed(3)} s`);
    const done = await waitFor(page, 'the result panel', (s) => s.result, 240);
    expect(done.score > 0, `the bot scored ${done.score}`);
    expect(done.best[SHORT_SONG] === done.score, `the best score ${done.best[SHORT_SONG]} is not the run's ${done.score}`);
    await waitForSave(page);
    await page.close();
    bestAfterBot = done.score;
  });

test('a visit draws the loading screen and the privacy panel, then the first song once answered; the best score survived the reload', async ({ browser, url, log }) => {
  const page = await phonePage(browser, log);
  await openAndTap(page, url);
  await waitFor(page, 'the loading screen', (s) => s.scene === 'Loading', 30);
  await sleep(1500);
  expectDrawn(await canvasLook(page), 'the loading screen');
  // The privacy panel holds the first launch on the loading screen until the player answers it.
  await sleep(3000);
  expect((await status(page)).scene === 'Loading', 'the first launch went on before the privacy choice');
  await page.touchscreen.tap(REJECT_ALL.x, REJECT_ALL.y);
  const level = await waitFor(page, 'the first launch opens song 0', (s) => s.scene === 'MainGameTheme1', 30);
  expect(level.song === 0, `the first launch plays song 0, not ${level.song}`);
  expect(level.best[SHORT_SONG] === bestAfterBot, `the best score ${level.best[SHORT_SONG]} after the reload, not ${bestAfterBot}`);
  expect(level.audio === 'running', `the audio context is ${level.audio} after the tap`);
  await sleep(1500);
  expectDrawn(await canvasLook(page), 'the first level');
  await waitForSave(page);  // the launch is remembered: the next visit opens the song list
  await page.close();
});

test('a reload opens the song list, and a like survives the next reload', async ({ browser, url, log }) => {
  let page = await phonePage(browser, log);
  await openAndTap(page, url);
  await waitFor(page, 'the song list', (s) => s.scene === 'ListSong', 30);
  await sleep(2000);
  expectDrawn(await canvasLook(page), 'the song list');
  if (process.env.STARHOP_WEB_SCREENSHOT) {
    // Half the phone's pixels: sharp enough for the README, a tenth of the file.
    await page.screenshot({ path: process.env.STARHOP_WEB_SCREENSHOT, clip: { x: 0, y: 0, width: 390, height: 844, scale: 0.5 } });
  }
  const before = await status(page);
  // The first card's heart, at the right of its title.
  await page.touchscreen.tap(HEART.x, HEART.y);
  const liked = await waitFor(page, 'the like', (s) => s.liked.some((v, i) => v !== before.liked[i]), 10);
  const changed = liked.liked.findIndex((v, i) => v !== before.liked[i]);
  await waitForSave(page);
  await page.close();
  page = await phonePage(browser, log);
  await openAndTap(page, url);
  const again = await waitFor(page, 'the song list after the reload', (s) => s.scene === 'ListSong', 30);
  expect(again.liked[changed] === liked.liked[changed], `song ${changed}'s like was lost in the reload`);
  await page.close();
});

test('the same seed gives the same results line in the page as on the desktop', async ({ browser, url, log }) => {
  if (!fs.existsSync(NATIVE)) throw new Error(`no desktop build at ${NATIVE} (set STARHOP_NATIVE)`);
  const data = fs.mkdtempSync(path.join(os.tmpdir(), 'starhop-web-native-'));
  const native = execFileSync(NATIVE, ['--headless', '--song', '2', '--autoplay', '--seed', '7', '--data-dir', data],
    { encoding: 'utf8', stdio: ['ignore', 'pipe', 'ignore'] }).trim().split('\n').pop();
  fs.rmSync(data, { recursive: true, force: true });
  const page = await phonePage(browser, log);
  await openAndTap(page, url + '?headless=1&song=2&autoplay=1&seed=7');
  const until = Date.now() + 180000;
  let lines = [];
  while (Date.now() < until) {
    lines = (await status(page)).output.filter((line) => line.startsWith('{"'));
    if (lines.length > 0) break;
    await sleep(500);
  }
  expect(lines.length > 0, 'the page printed no results line');
  expect(lines[0] === native, `page ${lines[0]}\n       desktop ${native}`);
  await page.close();
});

test('the page writes and reads numbers as the desktop does', async () => {
  const folder = process.env.STARHOP_WEB_CHECKS || path.join(ROOT, 'build/web/check');
  const native = execFileSync(path.join(folder, 'number_text_check'), { encoding: 'utf8' });
  const page = execFileSync(process.execPath, [path.join(folder, 'number_text_check.js')], { encoding: 'utf8' });
  const a = native.split('\n'), b = page.split('\n');
  const first = a.findIndex((line, i) => line !== b[i]);
  expect(a.length > 2000 && first < 0 && a.length === b.length,
    `line ${first + 1}: desktop "${a[first]}", page "${b[first]}"`);
});

test('with the network gone the page still starts from its offline copy', async ({ browser, url, log, stopServer }) => {
  await stopServer();
  const page = await phonePage(browser, log);
  await openAndTap(page, url);
  await waitFor(page, 'the song list offline', (s) => s.scene === 'ListSong', 60);
  await sleep(1500);
  expectDrawn(await canvasLook(page), 'the song list offline');
  await page.close();
});

// Where the first song card's heart and the privacy panel's "Reject all" are on the phone's
// screen, in CSS pixels.
const HEART = { x: 351, y: 193 };
const REJECT_ALL = { x: 195, y: 556 };

// A run that stops short of its summary (a promise left hanging) fails.
process.exitCode = 1;
(async () => {
  if (!fs.existsSync(path.join(SITE, 'index.html'))) {
    console.error(`tests/web: no build in ${SITE}: run scripts/web.sh first`);
    process.exit(2);
  }
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'starhop-web-profile-'));
  let { server, url } = await serve();
  const stopServer = async () => {
    if (!server) return;
    server.removeAllListeners('exit');
    const gone = new Promise((resolve) => server.once('exit', resolve));
    server.kill();
    await gone;
    server = null;
  };
  const browser = await openBrowser(profile);
  let passed = 0, failed = 0;
  const only = process.env.STARHOP_WEB_ONLY;  // runs just the tests whose names hold this
  for (const { name, body } of tests.filter((t) => !only || t.name.includes(only))) {
    const log = [];
    const started = Date.now();
    try {
      await body({ browser, url, log, stopServer });
      passed++;
      console.log(`ok   ${name} (${((Date.now() - started) / 1000).toFixed(1)} s)`);
    } catch (error) {
      failed++;
      console.log(`FAIL ${name}\n     ${error.message}`);
      for (const line of log.slice(0, 20)) console.log(`     ${line}`);
    }
    // A failed test leaves no page behind to slow the next one down.
    for (const page of openPages.splice(0)) await page.close().catch(() => {});
  }
  await browser.close();
  await stopServer();
  fs.rmSync(profile, { recursive: true, force: true });
  console.log(`web: ${passed} passed, ${failed} failed`);
  process.exitCode = failed === 0 && passed > 0 ? 0 : 1;
})().catch((error) => {
  console.error(error);
  process.exit(1);
});
