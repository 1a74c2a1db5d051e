// Frames per second of the web build in headless Chromium (SwiftShader) at one window size:
//   node measure-fps.js SITE_FOLDER WIDTH HEIGHT SECONDS
// Prints the frames per second the page reached (the browser paces frames to its display) and
// the median time of a frame's step, the part the game itself spends.
'use strict';
const http = require('http');
const fs = require('fs');
const path = require('path');
const {chromium} = require('playwright-core');

const [site, width, height, seconds] = [
  path.resolve(process.argv[2]), +process.argv[3] || 1280, +process.argv[4] || 720, +process.argv[5] || 10
];
(async () => {
  const server = http.createServer((req, res) => {
    const name = new URL(req.url, 'http://x').pathname;
    const file = path.join(site, name === '/' ? 'index.html' : name);
    if (!file.startsWith(site + path.sep) || !fs.existsSync(file)) {
      res.writeHead(404);
      res.end();
      return;
    }
    res.writeHead(200, {
      'Content-Type': file.endsWith('.js') ? 'text/javascript' :
          file.endsWith('.html')           ? 'text/html' :
                                             'application/octet-stream'
    });
    res.end(fs.readFileSync(file));
  });
  await new Promise((r) => server.listen(0, '127.0.0.1', r));
  const browser = await chromium.launch({
    executablePath: '/usr/bin/chromium',
    args: ['--no-sandbox', '--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--mute-audio']
  });
  const page = await (await browser.newContext({viewport: {width, height}})).newPage();
  await page.goto(`http://127.0.0.1:${server.address().port}/`);
  const frames = () => page.evaluate(() => Module.ccall('engine_frame_count', 'number', [], []));
  await page.waitForFunction(
      () => window.Module && Module.running && Module.ccall('engine_frame_count', 'number', [], []) > 60,
      null, {timeout: 180000});
  const t0 = Date.now(), f0 = await frames();
  await page.waitForTimeout(seconds * 1000);
  const f1 = await frames(), t1 = Date.now();
  const steps = await page.evaluate(() => salonPage.stepTimes.slice().sort((a, b) => a - b));
  console.log(
      `web (headless Chromium, SwiftShader, ${width}x${height}): ` +
      `${((f1 - f0) * 1000 / (t1 - t0)).toFixed(1)} frames/s, a frame's step ` +
      `${steps[Math.floor(steps.length / 2)].toFixed(1)} ms median`);
  await browser.close();
  server.close();
})().catch((e) => {
  console.error(e.message);
  process.exit(1);
});
