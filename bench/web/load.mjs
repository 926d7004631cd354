// How long the browser build takes to its first lobby frame in headless Chromium at phone size, and how big
// its files are (raw and gzipped). Figures in docs/performance.md.
//
//   node bench/web/load.mjs SITE_DIR [RUNS]       (puppeteer-core from tests/web: run `npm ci` there first)
//
// Each run opens the page in fresh storage from a server on this machine; the time is from the start of the
// navigation to the first animation frame after the lobby was built (the frame the lobby is first drawn in).

import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';

import {launch, phone, serve} from '../../tests/web/browser.mjs';

const site = process.argv[2];
const runs = Number(process.argv[3] || 5);

for (const name of ['mergeduel.wasm', 'mergeduel.data', 'mergeduel.js', 'index.html', 'page.js', 'page.css']) {
  const body = fs.readFileSync(path.join(site, name));
  const gz = zlib.gzipSync(body, {level: 9}).length;
  console.log(`${name}: ${(body.length / 1e3).toFixed(0)} kB, gzipped ${(gz / 1e3).toFixed(0)} kB`);
}

const server = await serve(site);
const origin = server.origin;

const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'mergeduel-load-'));
const browser = await launch(path.join(scratch, 'profile'));

const times = [];
for (let i = 0; i < runs; i++) {
  const context = await browser.createBrowserContext();
  const page = await phone(await context.newPage());
  await page.evaluateOnNewDocument(() => {
    const log = console.log.bind(console);
    console.log = (text, ...rest) => {
      if (String(text).includes('"event":"scene"') && window.lobbyDrawnAt === undefined) {
        window.lobbyBuiltAt = performance.now();
        requestAnimationFrame(() => requestAnimationFrame(() => { window.lobbyDrawnAt = performance.now(); }));
      }
      log(text, ...rest);
    };
  });
  await page.goto(origin + '/?trace=1');
  await page.waitForFunction(() => window.lobbyDrawnAt !== undefined, {timeout: 120000});
  const t = await page.evaluate(() => ({built: window.lobbyBuiltAt, drawn: window.lobbyDrawnAt,
    wasm: performance.getEntriesByType('resource').find((r) => r.name.endsWith('.wasm'))?.responseEnd}));
  times.push(t);
  console.log(`run ${i + 1}: wasm loaded ${t.wasm.toFixed(0)} ms, lobby built ${t.built.toFixed(0)} ms, ` +
      `first lobby frame ${t.drawn.toFixed(0)} ms`);
  await context.close();
}
const median = (xs) => xs.sort((a, b) => a - b)[Math.floor(xs.length / 2)];
console.log(`median first lobby frame: ${median(times.map((t) => t.drawn)).toFixed(0)} ms over ${runs} runs`);
await browser.close();
server.close();
fs.rmSync(scratch, {recursive: true, force: true});
