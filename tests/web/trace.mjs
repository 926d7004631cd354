// A seeded browser run plays like itself: the page at ?seed=7&scene=StreamingScene&frames=N&trace=1 is
// opened twice, each time with fresh storage, and the two traces must be the same line for line. Given the
// desktop program, the same seed, scene and frame count are played headless there too, and that trace must
// be the same as well; the first line where they part is printed if not (docs/web.md says why they agree).
//
//   node tests/web/trace.mjs SITE_DIR [DESKTOP_PROGRAM] [--frames N] [--seed N] [--scene NAME]

import {execFileSync} from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

import {launch, phone, serve} from './browser.mjs';

const positional = process.argv.slice(2).filter((a, i, all) => !a.startsWith('--') && !(all[i - 1] || '').startsWith('--'));
const [site, desktop] = positional;
const option = (name, fallback) => {
  const at = process.argv.indexOf(name);
  return at > 0 ? Number(process.argv[at + 1]) : fallback;
};
const frames = option('--frames', 1500);
const seed = option('--seed', 7);
const sceneAt = process.argv.indexOf('--scene');
const scene = sceneAt > 0 ? process.argv[sceneAt + 1] : 'StreamingScene';

const server = await serve(site);
const origin = server.origin;

const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'mergeduel-trace-'));
const browser = await launch(path.join(scratch, 'profile'));

const errors = [];
// One run in storage of its own; the trace lines as the console got them.
async function browserRun() {
  const context = await browser.createBrowserContext();
  const page = await phone(await context.newPage());
  const lines = [];
  page.on('console', (msg) => {
    if (msg.type() === 'error') errors.push(msg.text());
    if (msg.text().startsWith('{"frame"')) lines.push(msg.text());
  });
  page.on('pageerror', (err) => errors.push(err.message));
  await page.goto(`${origin}/?seed=${seed}&scene=${scene}&frames=${frames}&trace=1&mute=1`);
  await page.waitForFunction(() => window.mergeduelEnded !== undefined, {timeout: 600000, polling: 200});
  await context.close();
  return lines;
}

function firstDifference(a, b) {
  for (let i = 0; i < Math.max(a.length, b.length); i++) {
    if (a[i] !== b[i]) return {line: i + 1, a: a[i], b: b[i]};
  }
  return null;
}

let failed = 0;
let passed = 0;
try {
  const first = await browserRun();
  const second = await browserRun();
  const diff = firstDifference(first, second);
  const lastFrame = first.length ? JSON.parse(first[first.length - 1]).frame : 0;
  if (!diff && first.length >= 10) {
    passed++;
    console.log(`ok: two browser runs of seed ${seed} give the same trace (${first.length} lines, to frame ${lastFrame})`);
  } else {
    failed++;
    console.log(`FAILED: two browser runs of seed ${seed} differ (${first.length} lines): ${JSON.stringify(diff)}`);
  }
  if (desktop) {
    const file = path.join(scratch, 'desktop.jsonl');
    const data = path.join(scratch, 'data');
    fs.mkdirSync(data);
    execFileSync(desktop, ['--headless', '--seed', String(seed), '--scene', scene, '--frames', String(frames), '--mute',
      '--data-dir', data, '--trace', file], {stdio: 'pipe'});
    const native = fs.readFileSync(file, 'utf8').split('\n').filter((l) => l.length > 0);
    const apart = firstDifference(native, first);
    if (apart) {
      failed++;
      console.log(`FAILED: the desktop build's trace (${native.length} lines) parts from the browser's at line ` +
          `${apart.line}:\n  desktop: ${apart.a}\n  browser: ${apart.b}`);
    } else {
      passed++;
      console.log(`ok: the desktop build's headless trace is the same as the browser's (${native.length} lines)`);
    }
  }
} catch (err) {
  failed++;
  console.log('FAILED: ' + (err && err.stack || err));
} finally {
  await browser.close();
  server.close();
  fs.rmSync(scratch, {recursive: true, force: true});
}
if (errors.length) {
  failed++;
  console.log('FAILED: console errors: ' + errors.join(' | '));
} else {
  passed++;
  console.log('ok: no console error');
}
console.log(`${passed} passed, ${failed} failed`);
process.exit(failed ? 1 : 0);
