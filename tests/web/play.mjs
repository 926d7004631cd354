// Plays the browser build in headless Chromium as a phone would (360 x 640 CSS pixels at 2x, touch only):
// from the lobby into a solo match, drops by touch until two pieces merge, the options, a reload that must
// keep the settings and the gold, and a duel started by taps up to its first exchange. Any console error
// fails the run. The game's trace comes through the console (?trace=1), which is how each step is seen.
//
//   node tests/web/play.mjs SITE_DIR [--shots DIR]
//
// A test's save file (gold) is put in place before the first start through the page's
// mergeduelBeforeStart hook; everything after that is the page's own storage.

import {execFileSync} from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

import {launch, phone, serve} from './browser.mjs';

const site = process.argv[2];
const shotsAt = process.argv.indexOf('--shots');
const shots = shotsAt > 0 ? process.argv[shotsAt + 1] : null;
if (!site || !fs.existsSync(path.join(site, 'index.html'))) {
  console.error('usage: node play.mjs SITE_DIR [--shots DIR]');
  process.exit(2);
}

const kGold = 1234;
const failures = [];
let passed = 0;

function check(ok, what) {
  if (ok) {
    passed++;
    console.log('ok: ' + what);
  } else {
    failures.push(what);
    console.log('FAILED: ' + what);
  }
}

const server = await serve(site);
const origin = server.origin;

// A save file holding some gold, made by SQLite's own tool in the game's format.
const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'mergeduel-web-'));
const saveFile = path.join(scratch, 'save.db');
execFileSync('sqlite3', [saveFile,
  'CREATE TABLE kv(key TEXT PRIMARY KEY, type INTEGER NOT NULL, ival INTEGER, fval REAL);' +
  `INSERT INTO kv VALUES('Gold', 1, ${kGold}, NULL); PRAGMA user_version = 1;`]);
const saveBytes = [...fs.readFileSync(saveFile)];

const browser = await launch(path.join(scratch, 'profile'));

const consoleErrors = [];
function watch(page, events) {
  page.on('console', (msg) => {
    const text = msg.text();
    if (process.env.MERGEDUEL_WEB_VERBOSE) console.log('  [' + msg.type() + '] ' + text.slice(0, 200));
    if (msg.type() === 'error') consoleErrors.push(text);
    if (text.startsWith('{"frame"')) {
      try {
        events.push(JSON.parse(text));
      } catch {
        // a line cut by the console: not an event
      }
    }
  });
  page.on('pageerror', (err) => consoleErrors.push('page error: ' + err.message));
}

const phonePage = async () => phone(await browser.newPage());

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

async function waitFor(what, test, seconds) {
  const end = Date.now() + seconds * 1000;
  for (;;) {
    const found = await test();
    if (found) return found;
    if (Date.now() > end) throw new Error('timed out waiting for ' + what);
    await sleep(100);
  }
}

const since = (events, from) => events.slice(from);
const findEvent = (events, from, pred) => since(events, from).find(pred);

async function aim(page, name) {
  const at = await page.evaluate((n) => Module.ccall('mergeduel_aim', 'string', ['string'], [n]), name);
  if (!at) return null;
  const [x, y] = at.split(' ').map(Number);
  return {x, y};
}

async function stored(page, store, key) {
  return page.evaluate((s, k) => Module.ccall('mergeduel_stored', 'string', ['string', 'string'], [s, k]), store, key);
}

// Taps a named button until `done()` holds: a press the game did not take (the button was not ready yet) is
// made again, as a player would.
async function tapUntil(page, name, done, seconds = 30) {
  const end = Date.now() + seconds * 1000;
  for (;;) {
    // Pressed only where it has come to rest: a tap on a panel still sliding in can land beside its button,
    // on the backdrop, which closes the panel.
    const seen = await aim(page, name);
    await sleep(150);
    let at = await aim(page, name);
    if (!seen || !at || Math.abs(seen.x - at.x) > 0.5 || Math.abs(seen.y - at.y) > 0.5) at = null;
    if (at) await page.touchscreen.tap(at.x, at.y);
    for (let i = 0; i < (at ? 30 : 1); i++) {
      const result = await done();
      if (result) return result;
      await sleep(100);
    }
    if (Date.now() > end) throw new Error(`tapping ${name} did not take`);
  }
}

const popup = (events, from, name) => () => findEvent(events, from, (e) => e.event === 'popup' && e.name === name);
const sceneIs = (events, from, name) => () => findEvent(events, from, (e) => e.event === 'scene' && e.name === name);

async function shot(page, name) {
  if (shots) await page.screenshot({path: path.join(shots, name + '.png')});
}

async function scene(events, from, name, seconds = 30) {
  return waitFor('scene ' + name, () => findEvent(events, from, (e) => e.event === 'scene' && e.name === name),
      seconds);
}

try {
  if (shots) fs.mkdirSync(shots, {recursive: true});
  const events = [];
  const page = await phonePage();
  watch(page, events);
  // The first start finds the test's save file; later starts find whatever the page kept.
  await page.evaluateOnNewDocument((bytes) => {
    if (sessionStorage.getItem('prepared')) return;
    sessionStorage.setItem('prepared', '1');
    window.mergeduelBeforeStart = (FS, dir) => FS.writeFile(dir + '/save.db', new Uint8Array(bytes));
  }, saveBytes);

  await page.goto(origin + '/?seed=7&trace=1');
  await scene(events, 0, 'LobbyScene', 60);
  check(await stored(page, 'save', 'Gold') === String(kGold), 'the first start reads the gold put in place');
  const noScroll = await page.evaluate(() => ({
    w: document.documentElement.scrollWidth, h: document.documentElement.scrollHeight,
    canvas: [document.getElementById('canvas').clientWidth, document.getElementById('canvas').clientHeight]}));
  check(noScroll.w === 360 && noScroll.h === 640 && noScroll.canvas[0] === 360 && noScroll.canvas[1] === 640,
      `the canvas fills the phone's screen with nothing to scroll (${JSON.stringify(noScroll)})`);
  await sleep(1500);
  await shot(page, 'lobby');

  // Browsers hold sound back until a gesture: the first tap starts it. The first start opens the
  // how-to-play pages over the lobby, as it does for a player: that tap closes them.
  const soundState = () => page.evaluate(() => window.Module.SDL2?.audioContext?.state || 'none');
  const soundBeforeTap = await soundState();
  const opened = await waitFor('the how-to-play pages',
      () => findEvent(events, 0, (e) => e.event === 'howto' && e.page >= 1), 30);
  check(opened.page === 1, 'the first start opens the how-to-play pages at their first page');
  let mark = events.length;
  await tapUntil(page, 'HowToCloseButton', () => findEvent(events, mark, (e) => e.event === 'howto' && e.page === 0));
  await sleep(500);

  // Solo: the lobby's button, then the panel's start.
  mark = events.length;
  await tapUntil(page, 'SoloButton', popup(events, mark, 'Main_N_mode'));
  check(await soundState() === 'running', `sound runs after the first tap (before it: ${soundBeforeTap})`);
  await tapUntil(page, 'StartSoloButton', sceneIs(events, mark, 'NormalGameScene'));
  await sleep(1500);

  // Drops by touch: press where the piece waits, drag a little, let go. Equal pieces dropped near each other
  // merge.
  const box = await page.evaluate(() => {
    const r = document.getElementById('canvas').getBoundingClientRect();
    return {w: r.width, h: r.height};
  });
  const pictureWidth = Math.min(box.w, box.h * 9 / 19);
  const left = (box.w - pictureWidth) / 2;
  mark = events.length;
  let merged = null;
  let drops = 0;
  for (let i = 0; i < 40 && !merged; i++) {
    const x = left + pictureWidth * (0.35 + 0.3 * ((i * 7) % 5) / 4);
    const y = box.h * 0.3;
    const before = events.length;
    await page.touchscreen.touchStart(left + pictureWidth / 2, y);
    await sleep(120);
    await page.touchscreen.touchMove(x, y);
    await sleep(120);
    await page.touchscreen.touchEnd();
    try {
      await waitFor('a drop', () => findEvent(events, before, (e) => e.event === 'drop' && e.player === true), 5);
      drops++;
    } catch {
      // the next piece was not ready yet: press again
    }
    await sleep(900);
    merged = findEvent(events, mark, (e) => e.event === 'levelup' && e.player === true);
  }
  check(drops >= 2, `pieces dropped by touch (${drops})`);
  check(Boolean(merged), 'two of them merged: ' + JSON.stringify(merged));
  await shot(page, 'solo');

  // Back to the lobby and into the options: a merge rule and the opponent's sounds.
  mark = events.length;
  await tapUntil(page, 'ExitButton', popup(events, mark, 'Main_Exit'));
  await tapUntil(page, 'LeaveButton', sceneIs(events, mark, 'LobbyScene'));
  await sleep(800);
  mark = events.length;
  await tapUntil(page, 'OptionsButton', popup(events, mark, 'Main_Option'));
  const soundBefore = await stored(page, 'settings', 'CpuSound');
  const savesBefore = await page.evaluate(() => window.mergeduelSaves || 0);
  await tapUntil(page, 'Merge3Button', async () => await stored(page, 'settings', 'Merge') === '2');
  await tapUntil(page, 'CpuSoundButton', async () => await stored(page, 'settings', 'CpuSound') !== soundBefore);
  const merge = await stored(page, 'settings', 'Merge');
  const sound = await stored(page, 'settings', 'CpuSound');
  check(merge === '2', `"3 Merge" chosen (Merge = ${merge})`);
  check(sound !== soundBefore && sound !== '', `opponent sounds switched (${soundBefore} -> ${sound})`);
  await waitFor('the page to copy the stores', () => page.evaluate((n) => (window.mergeduelSaves || 0) > n, savesBefore),
      10);
  await shot(page, 'options');

  // A reload finds what was chosen and the gold.
  mark = events.length;
  await page.reload();
  await scene(events, mark, 'LobbyScene', 60);
  check(await stored(page, 'settings', 'Merge') === '2', 'the merge rule is kept over a reload');
  check(await stored(page, 'settings', 'CpuSound') === sound, 'the sound setting is kept over a reload');
  check(await stored(page, 'save', 'Gold') === String(kGold), 'the gold is kept over a reload');

  // A duel started by taps, up to its first exchange.
  await sleep(800);
  mark = events.length;
  await tapUntil(page, 'VersusButton', popup(events, mark, 'Main_VS_mode'));
  await tapUntil(page, 'EasyButton', sceneIs(events, mark, 'CpuBattleGameScene'));
  const exchange = await waitFor('the first exchange',
      () => findEvent(events, mark, (e) => e.event === 'exchange'), 240);
  check(Boolean(exchange), 'the duel reached its first exchange: ' + JSON.stringify(exchange));
  if (shots) await sleep(2500);  // the clash's banner has passed and its pieces are falling
  await shot(page, 'duel');

  if (shots) {
    // For the score board's picture: a solo match filled at one spot until it overflows.
    mark = events.length;
    await tapUntil(page, 'ExitButton', popup(events, mark, 'Main_Exit'));
    await tapUntil(page, 'LeaveButton', sceneIs(events, mark, 'LobbyScene'));
    await sleep(800);
    await tapUntil(page, 'SoloButton', popup(events, mark, 'Main_N_mode'));
    await tapUntil(page, 'StartSoloButton', sceneIs(events, mark, 'NormalGameScene'));
    await sleep(1000);
    for (let i = 0; i < 2000; i++) {
      if (findEvent(events, mark, (e) => e.event === 'gameover')) break;
      const x = left + pictureWidth * (i % 2 ? 0.2 : 0.8);
      await page.touchscreen.touchStart(x, box.h * 0.3);
      await sleep(40);
      await page.touchscreen.touchEnd();
      await sleep(200);
    }
    await waitFor('the score board', () => aim(page, 'ReturnButton'), 20);
    await sleep(6000);  // the rows and the total count up
    await shot(page, 'scoreboard');
  }
  await page.close();

  // Where the browser keeps no storage, the game plays on and says so.
  const bare = await phonePage();
  const bareEvents = [];
  watch(bare, bareEvents);
  await bare.evaluateOnNewDocument(() => {
    Object.defineProperty(window, 'indexedDB', {value: undefined});
  });
  await bare.goto(origin + '/?trace=1');
  await scene(bareEvents, 0, 'LobbyScene', 60);
  const note = await bare.evaluate(() => document.getElementById('note').textContent);
  check(/cannot be kept/.test(note), 'without storage the lobby opens and the page says saves are not kept: ' + note);
  await bare.close();
} catch (err) {
  failures.push(String(err && err.stack || err));
  console.log('FAILED: ' + err);
  for (const p of await browser.pages()) await shot(p, 'failure-' + (await browser.pages()).indexOf(p));
} finally {
  await browser.close();
  server.close();
  fs.rmSync(scratch, {recursive: true, force: true});
}

check(consoleErrors.length === 0, 'no console error' + (consoleErrors.length ? ': ' + consoleErrors.join(' | ') : ''));
console.log(`${passed} passed, ${failures.length} failed`);
process.exit(failures.length ? 1 : 0);
