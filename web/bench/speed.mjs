// The WebAssembly module's speed, printed (a benchmark, not a test; web/bench/run
// builds the native timings and calls this):
//  - a large design read and rendered at 1024 x 1024 by the module in Node and
//    in headless Chromium, against the native library on one thread shading
//    one pixel at a time as the module does (and, for reference, with the
//    processor's vector lanes);
//  - the first picture of a fresh viewer page: from the start of navigation,
//    and from choosing the file, to the drawn canvas.
//
//   node web/bench/speed.mjs --native-scalar PROGRAM [--native-lanes PROGRAM]
//        --large FILE --star FILE [--repeats N]
import { execFileSync } from 'node:child_process';
import { createReadStream, existsSync, readFileSync, statSync } from 'node:fs';
import { createServer } from 'node:http';
import { basename, dirname, extname, join, normalize } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { parseArgs } from 'node:util';
import { chromium } from 'playwright-core';
import { chromiumPath } from '../test/chromium.mjs';

const dist = join(dirname(fileURLToPath(import.meta.url)), '..', 'dist');
const SIZE = 1024;
const TYPES = { '.html': 'text/html', '.js': 'text/javascript', '.mjs': 'text/javascript', '.css': 'text/css', '.wasm': 'application/wasm' };

const { values: args } = parseArgs({
  options: {
    'native-scalar': { type: 'string' },
    'native-lanes': { type: 'string' },
    large: { type: 'string' },
    star: { type: 'string' },
    repeats: { type: 'string', default: '7' },
  },
});
for (const needed of ['native-scalar', 'large', 'star']) {
  if (!args[needed]) {
    throw new Error(`--${needed} is needed (see web/bench/run)`);
  }
}
if (!existsSync(join(dist, 'draw3d.js'))) {
  throw new Error(`the module is not built: ${dist} (run web/build)`);
}
const repeats = Math.max(1, Number(args.repeats));

function median(times) {
  const sorted = [...times].sort((a, b) => a - b);
  return { fastest: sorted[0], median: sorted[Math.floor(sorted.length / 2)] };
}

function native(program) {
  return JSON.parse(execFileSync(program, [args.large, String(SIZE), String(SIZE), String(repeats)], { encoding: 'utf8' }));
}

async function inNode(bytes, name) {
  const { load } = await import(pathToFileURL(join(dist, 'draw3d.js')).href);
  const d3 = await load();
  d3.render(bytes, name, { width: SIZE, height: SIZE });
  const times = [];
  for (let i = 0; i < repeats; ++i) {
    const start = performance.now();
    d3.render(bytes, name, { width: SIZE, height: SIZE });
    times.push(performance.now() - start);
  }
  return median(times);
}

// web/dist, and the large design at /large (the page fetches it).
function serve() {
  const server = createServer((request, response) => {
    const path = normalize(decodeURIComponent(new URL(request.url, 'http://localhost').pathname)).replace(/^(\.\.[/\\])+/, '');
    const file = path === '/large' ? args.large : join(dist, path === '/' ? 'index.html' : path);
    if ((path !== '/large' && !file.startsWith(dist)) || !existsSync(file) || !statSync(file).isFile()) {
      response.writeHead(404).end();
      return;
    }
    response.writeHead(200, { 'content-type': TYPES[extname(file)] ?? 'application/octet-stream', 'cache-control': 'no-store' });
    createReadStream(file).pipe(response);
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

async function inChromium(browser, address, name) {
  const page = await browser.newPage();
  await page.goto(address);
  const times = await page.evaluate(async ({ name, size, repeats }) => {
    const { load } = await import('./draw3d.js');
    const d3 = await load();
    const bytes = new Uint8Array(await (await fetch('./large')).arrayBuffer());
    d3.render(bytes, name, { width: size, height: size });
    const times = [];
    for (let i = 0; i < repeats; ++i) {
      const start = performance.now();
      d3.render(bytes, name, { width: size, height: size });
      times.push(performance.now() - start);
    }
    return times;
  }, { name, size: SIZE, repeats });
  await page.close();
  return median(times);
}

// A fresh page (its own context: nothing cached) at the viewer's default size,
// the star chosen as soon as the page has loaded.
async function firstPicture(browser, address) {
  const context = await browser.newContext({ viewport: { width: 900, height: 600 }, deviceScaleFactor: 2 });
  const page = await context.newPage();
  await page.goto(address);
  const chosen = await page.evaluate(() => performance.now());
  await page.setInputFiles('input#file', args.star);
  await page.waitForFunction(() => document.body.dataset.state === 'drawn' || document.body.dataset.state === 'error');
  const drawn = await page.evaluate(() => ({ state: document.body.dataset.state, at: performance.now(),
    width: document.getElementById('picture').width, height: document.getElementById('picture').height }));
  await context.close();
  if (drawn.state !== 'drawn') {
    throw new Error(`the viewer page could not draw ${args.star}`);
  }
  return { fromNavigation: drawn.at, fromChoice: drawn.at - chosen, width: drawn.width, height: drawn.height };
}

const bytes = new Uint8Array(readFileSync(args.large));
const name = basename(args.large);
const ms = (t) => `${t.toFixed(1).padStart(7)} ms`;

const scalar = native(args['native-scalar']);
const lanes = args['native-lanes'] ? native(args['native-lanes']) : null;
const node = await inNode(bytes, name);
const server = await serve();
const address = `http://127.0.0.1:${server.address().port}/`;
const browser = await chromium.launch({ executablePath: chromiumPath(), args: ['--disable-gpu', '--no-first-run'] });
let chrome;
const first = [];
try {
  chrome = await inChromium(browser, address, name);
  for (let i = 0; i < 3; ++i) {
    first.push(await firstPicture(browser, address));
  }
} finally {
  await browser.close();
  server.close();
}

console.log(`${name}, read and rendered at ${SIZE} x ${SIZE}, one thread (median of ${repeats}, fastest):`);
console.log(`  native, one pixel at a time  ${ms(scalar.median)}  ${ms(scalar.fastest)}`);
if (lanes) {
  console.log(`  native, vector lanes         ${ms(lanes.median)}  ${ms(lanes.fastest)}`);
}
for (const [where, t] of [['Node', node], ['Chromium', chrome]]) {
  console.log(`  wasm in ${where.padEnd(20)} ${ms(t.median)}  ${ms(t.fastest)}   ${(t.median / scalar.median).toFixed(2)} x native one pixel at a time`);
}
const best = first.reduce((a, b) => (b.fromNavigation < a.fromNavigation ? b : a));
const worst = first.reduce((a, b) => (b.fromNavigation > a.fromNavigation ? b : a));
console.log(`first picture of ${basename(args.star)} in a fresh viewer page, ${best.width} x ${best.height} canvas (${first.length} pages):`);
console.log(`  from navigation  ${ms(best.fromNavigation)} to ${ms(worst.fromNavigation)}`);
console.log(`  from the choice  ${ms(best.fromChoice)} to ${ms(worst.fromChoice)}`);
