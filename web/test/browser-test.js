// The web build in a real browser: serves the built page on 127.0.0.1, opens it in headless
// Chromium as a phone (390x844, touch), drags a finger and checks that the player walked, that
// the screen shows the game, that no console error was logged, and that a balance saved before
// a reload is there after it.
//   node browser-test.js SITE_FOLDER [SHOTS_FOLDER]
// Exits 0 when every check passed; prints one line per check and a closing tally.
'use strict';
const http = require('http');
const zlib = require('zlib');
const fs = require('fs');
const path = require('path');
const {chromium} = require('playwright-core');

const site = path.resolve(process.argv[2] || '');
const shots = process.argv[3] ? path.resolve(process.argv[3]) : null;
const balancePath = 'Managers/ResourceManager:ResourceManager.stats.money';
const types = {
  '.html': 'text/html',
  '.js': 'text/javascript',
  '.css': 'text/css',
  '.wasm': 'application/wasm'
};

function serve(folder) {
  const server = http.createServer((req, res) => {
    const name = decodeURIComponent(new URL(req.url, 'http://x').pathname);
    const file = path.join(folder, name === '/' ? 'index.html' : name);
    if (!file.startsWith(folder + path.sep) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      res.writeHead(404);
      res.end('not found');
      return;
    }
    const body = fs.readFileSync(file);
    res.writeHead(200, {
      'Content-Type': types[path.extname(file)] || 'application/octet-stream',
      'Content-Length': body.length,
      'Cache-Control': 'no-store'
    });
    res.end(body);
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

let passed = 0, failed = 0;
function check(ok, what, detail) {
  if (ok)
    passed++;
  else
    failed++;
  console.log(`${ok ? 'ok  ' : 'FAIL'} ${what}${detail ? ': ' + detail : ''}`);
}

// Waits for the game's first frames (the page hides its loading screen when the game runs).
async function waitForGame(page, frames) {
  await page.waitForFunction(
      (n) => window.Module && Module.running && Module.ccall('engine_frame_count', 'number', [], []) >= n,
      frames, {timeout: 180000, polling: 100});
}
async function read(page, target) {
  const answer =
      JSON.parse(await page.evaluate((t) => Module.ccall('engine_read', 'string', ['string'], [t]), target));
  if (answer.error) throw new Error(answer.error);
  return answer.value;
}
async function write(page, target, value) {
  const answer = JSON.parse(await page.evaluate(
      ([t, v]) => Module.ccall('engine_write', 'string', ['string', 'string'], [t, v]),
      [target, JSON.stringify(value)]));
  if (answer.error) throw new Error(answer.error);
}
// Game frames, not wall time: SwiftShader's speed varies with the machine.
async function waitFrames(page, n) {
  const start = await page.evaluate(() => Module.ccall('engine_frame_count', 'number', [], []));
  await page.waitForFunction(
      (end) => Module.ccall('engine_frame_count', 'number', [], []) >= end, start + n,
      {timeout: 120000, polling: 50});
}

// How much of a screenshot is not one flat colour: distinct colours (in 4-bit steps) and the
// share of pixels that differ from the most common one. A blank or single-colour page has ~1, 0.
async function picture(page, png) {
  return page.evaluate(async (b64) => {
    const img = new Image();
    img.src = 'data:image/png;base64,' + b64;
    await img.decode();
    const c = document.createElement('canvas');
    c.width = img.width;
    c.height = img.height;
    const g = c.getContext('2d');
    g.drawImage(img, 0, 0);
    const d = g.getImageData(0, 0, c.width, c.height).data;
    const counts = new Map();
    for (let i = 0; i < d.length; i += 4) {
      const key = (d[i] >> 4) << 8 | (d[i + 1] >> 4) << 4 | (d[i + 2] >> 4);
      counts.set(key, (counts.get(key) || 0) + 1);
    }
    const top = Math.max(...counts.values());
    return {width: c.width, height: c.height, colours: counts.size, varied: 1 - top / (d.length / 4)};
  }, png.toString('base64'));
}

// A finger put down at `from`, moved to `to` in small steps over `frames` game frames, then held
// there for as many more, then lifted.
async function drag(page, cdp, from, to, frames) {
  const point = (p) => [{x: p[0], y: p[1], id: 1, radiusX: 8, radiusY: 8, force: 1}];
  await cdp.send('Input.dispatchTouchEvent', {type: 'touchStart', touchPoints: point(from)});
  const steps = 10;
  for (let i = 1; i <= steps; i++) {
    const p = [from[0] + (to[0] - from[0]) * i / steps, from[1] + (to[1] - from[1]) * i / steps];
    await cdp.send('Input.dispatchTouchEvent', {type: 'touchMove', touchPoints: point(p)});
    await waitFrames(page, Math.max(1, Math.round(frames / steps)));
  }
  await waitFrames(page, frames);
  await cdp.send('Input.dispatchTouchEvent', {type: 'touchEnd', touchPoints: []});
}

async function main() {
  if (!fs.existsSync(path.join(site, 'salon.wasm')))
    throw new Error(`${site}: no built game (salon.wasm) there`);
  // What a phone downloads, compressed as a server would send it.
  const gz = (name) => zlib.gzipSync(fs.readFileSync(path.join(site, name)), { level: 9 }).length;
  const download = gz('salon.wasm') + gz('salon.data');
  check(download <= 5 * 1024 * 1024, 'salon.wasm + salon.data are at most 5 MB gzip-compressed',
        `${(download / 1048576).toFixed(2)} MB`);
  const server = await serve(site);
  const url = `http://127.0.0.1:${server.address().port}/`;
  const browser = await chromium.launch({
    executablePath: process.env.SALON_CHROMIUM || '/usr/bin/chromium',
    args: ['--no-sandbox', '--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--mute-audio'],
  });
  const errors = [];
  try {
    const phone = await browser.newContext(
        {viewport: {width: 390, height: 844}, deviceScaleFactor: 3, isMobile: true, hasTouch: true});
    const page = await phone.newPage();
    page.on('console', (m) => {
      if (m.type() === 'error') errors.push(m.text());
    });
    page.on('pageerror', (e) => errors.push(String(e)));
    const cdp = await phone.newCDPSession(page);

    await page.goto(url);
    await waitForGame(page, 60);
    const size = await page.evaluate(() => [Module.canvas.width, Module.canvas.height]);
    check(
        size[0] === 390 * 3 && size[1] === 844 * 3, 'the canvas is at the device pixel ratio',
        `${size[0]}x${size[1]}`);

    // The player walks where the finger drags, once the guide's welcome has handed over the
    // joystick.
    await page.waitForFunction(
        () => JSON.parse(Module.ccall('engine_read', 'string', ['string'], ['Canvas/Joystick.active']))
                  .value === true,
        null, {timeout: 180000, polling: 200});
    const before = await read(page, 'Player.position');
    await drag(page, cdp, [195, 500], [195, 640], 40);
    const after = await read(page, 'Player.position');
    const walked = Math.hypot(after[0] - before[0], after[2] - before[2]);
    check(
        walked > 0.5, 'a finger drag walks the player',
        `${walked.toFixed(2)} m from ` +
            `(${before[0].toFixed(2)}, ${before[2].toFixed(2)}) to (${after[0].toFixed(2)}, ${
                after[2].toFixed(2)})`);

    await waitFrames(page, 20);
    const portrait = await page.screenshot();
    const look = await picture(page, portrait);
    check(
        look.colours > 40 && look.varied > 0.2, 'the screen shows the game, not a blank page',
        `${look.colours} colours, ${(look.varied * 100).toFixed(0)} % off the main one`);
    if (shots) fs.writeFileSync(path.join(shots, 'portrait-390x844.png'), portrait);

    // A balance the game saves as the page is hidden (a reload hides it) is back after the reload.
    const balance = 4321;
    await write(page, balancePath, balance);
    await page.evaluate(() => salonPage.hide());
    const stored = await page.evaluate(() => salonPage.saved());
    check(stored === true, 'the save reaches IndexedDB as the page is hidden');
    await page.reload();
    await waitForGame(page, 30);
    const back = await read(page, balancePath);
    check(back === balance, 'after a reload the saved balance is back', `${back} (saved ${balance})`);

    // A reload on its own, with no hide first: the page's save points have kept the balance.
    await write(page, balancePath, balance + 1);
    const points = await page.evaluate(() => salonPage.savePoints());
    await page.waitForFunction((n) => salonPage.savePoints() > n, points, {timeout: 30000, polling: 100});
    await waitFrames(page, 2);  // the save point's frames: the game saves, the store commits
    await page.evaluate(() => salonPage.saved());
    await page.reload();
    await waitForGame(page, 30);
    const again = await read(page, balancePath);
    check(
        again === balance + 1, 'a plain reload keeps the balance of the last save point',
        `${again} (had ${balance + 1})`);

    // Landscape: the same phone turned.
    await page.setViewportSize({width: 844, height: 390});
    await waitFrames(page, 30);
    const turned = await page.evaluate(() => [Module.canvas.width, Module.canvas.height]);
    check(
        turned[0] === 844 * 3 && turned[1] === 390 * 3, 'turning the phone resizes the canvas',
        `${turned[0]}x${turned[1]}`);
    if (shots) fs.writeFileSync(path.join(shots, 'landscape-844x390.png'), await page.screenshot());

    // Frames per second as it runs in SwiftShader, and the busy part of each frame.
    const t0 = Date.now();
    const f0 = await page.evaluate(() => Module.ccall('engine_frame_count', 'number', [], []));
    await page.waitForTimeout(5000);
    const f1 = await page.evaluate(() => Module.ccall('engine_frame_count', 'number', [], []));
    const steps = await page.evaluate(() => salonPage.stepTimes.slice().sort((a, b) => a - b));
    const median = steps[Math.floor(steps.length / 2)] || 0;
    console.log(
        `web: ${((f1 - f0) * 1000 / (Date.now() - t0)).toFixed(1)} frames/s in headless Chromium ` +
        `(SwiftShader, 844x390 at 3x), a frame's step ${median.toFixed(1)} ms median`);
    await phone.close();

    // A browser without WebGL 2: one clear message, and the game is not even downloaded.
    const old = await browser.newContext({ viewport: { width: 390, height: 844 } });
    await old.addInitScript(() => {
      const get = HTMLCanvasElement.prototype.getContext;
      HTMLCanvasElement.prototype.getContext = function (kind, ...rest) {
        return kind === 'webgl2' ? null : get.call(this, kind, ...rest);
      };
    });
    const o = await old.newPage();
    const fetched = [];
    o.on('request', (req) => fetched.push(path.basename(new URL(req.url()).pathname)));
    await o.goto(url);
    await o.waitForFunction(() => document.getElementById('loading').classList.contains('failed'), null,
                            { timeout: 30000 });
    const said = await o.evaluate(() => document.getElementById('loading-text').textContent);
    check(/needs WebGL 2/.test(said) && !fetched.includes('salon.wasm'),
          'without WebGL 2 the page says so and downloads nothing more', said);
    await old.close();

    // A browser that refuses storage: one notice on the page, and the game plays on.
    const refusing =
        await browser.newContext({viewport: {width: 390, height: 844}, isMobile: true, hasTouch: true});
    await refusing.addInitScript(() => {
      IDBFactory.prototype.open = () => {
        throw new DOMException('storage refused', 'QuotaExceededError');
      };
    });
    const r = await refusing.newPage();
    r.on('console', (m) => {
      if (m.type() === 'error') errors.push(m.text());
    });
    r.on('pageerror', (e) => errors.push(String(e)));
    await r.goto(url);
    await waitForGame(r, 30);
    await waitFrames(r, 30);
    const notice = await r.evaluate(() => ({
                                      shown: !document.getElementById('notice').hidden,
                                      text: document.getElementById('notice').textContent
                                    }));
    check(
        notice.shown && /cannot be saved/.test(notice.text),
        'refused storage is said once on the page and the game goes on', notice.text);
    await refusing.close();

    if (shots) {
      const desk = await browser.newContext({viewport: {width: 1280, height: 720}});
      const p = await desk.newPage();
      p.on('console', (m) => {
        if (m.type() === 'error') errors.push(m.text());
      });
      p.on('pageerror', (e) => errors.push(String(e)));
      await p.goto(url);
      await waitForGame(p, 90);
      fs.writeFileSync(path.join(shots, 'desktop-1280x720.png'), await p.screenshot());
      await desk.close();
    }
  } finally {
    await browser.close();
    server.close();
  }
  check(errors.length === 0, 'no console error was logged', errors.slice(0, 5).join(' | '));
}

main().then(
    () => {
      console.log(`${passed} passed, ${failed} failed`);
      process.exit(failed === 0 ? 0 : 1);
    },
    (error) => {
      console.log(`FAIL ${error.message}`);
      console.log(`${passed} passed, ${failed + 1} failed`);
      process.exit(1);
    });
