// What every browser script here shares: the site served from this machine, Debian's Chromium started
// headless with the project's flags, and a page that is a phone.

import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import puppeteer from 'puppeteer-core';

const types = {'.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm', '.css': 'text/css'};

// Serves `site` on 127.0.0.1 at a free port; resolves to {origin, close}.
export async function serve(site) {
  const root = path.resolve(site);
  const server = http.createServer((req, res) => {
    const name = new URL(req.url, 'http://127.0.0.1').pathname;
    const file = path.join(root, name === '/' ? 'index.html' : path.normalize(name));
    if (!file.startsWith(root)) {
      res.writeHead(403);
      res.end();
      return;
    }
    fs.readFile(file, (err, body) => {
      res.writeHead(err ? 404 : 200, {'Content-Type': types[path.extname(file)] || 'application/octet-stream'});
      res.end(err ? undefined : body);
    });
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  return {origin: `http://127.0.0.1:${server.address().port}`, close: () => server.close()};
}

// Headless Chromium with a fresh profile in `profileDir`; the sandbox is left off only when running as root,
// where Chromium refuses to start with it.
export function launch(profileDir) {
  const args = ['--headless', '--no-first-run', '--disable-background-networking', '--disable-component-update',
    '--disable-sync', '--disable-quic', `--user-data-dir=${profileDir}`, '--use-angle=swiftshader'];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  return puppeteer.launch({executablePath: process.env.CHROMIUM || '/usr/bin/chromium', headless: false, args,
    ignoreDefaultArgs: ['--enable-automation']});
}

// A phone's screen: 360 x 640 CSS pixels at 2x, touch.
export async function phone(page) {
  await page.setViewport({width: 360, height: 640, deviceScaleFactor: 2, isMobile: true, hasTouch: true});
  return page;
}
