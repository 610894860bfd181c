// The viewer page in headless Chromium: the canvas shows the command's pixels,
// zooming draws the new view at the canvas's resolution, bad files are told.
import assert from 'node:assert/strict';
import { createReadStream, existsSync, mkdtempSync, rmSync, statSync, writeFileSync } from 'node:fs';
import { createServer } from 'node:http';
import { tmpdir } from 'node:os';
import { basename, extname, join, normalize } from 'node:path';
import { after, before, test } from 'node:test';
import { chromium } from 'playwright-core';
import { chromiumPath } from './chromium.mjs';
import { designFiles, differingPixels, dist, nativeError, nativePicture } from './native.mjs';

const TYPES = { '.html': 'text/html', '.js': 'text/javascript', '.mjs': 'text/javascript', '.css': 'text/css', '.wasm': 'application/wasm' };

let server;
let browser;
let page;
let address;

before(async () => {
  server = createServer((request, response) => {
    const path = normalize(decodeURIComponent(new URL(request.url, 'http://localhost').pathname)).replace(/^(\.\.[/\\])+/, '');
    const file = join(dist, path === '/' ? 'index.html' : path);
    if (!file.startsWith(dist) || !existsSync(file) || !statSync(file).isFile()) {
      response.writeHead(404).end();
      return;
    }
    response.writeHead(200, { 'content-type': TYPES[extname(file)] ?? 'application/octet-stream' });
    createReadStream(file).pipe(response);
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  address = `http://127.0.0.1:${server.address().port}/`;
  browser = await chromium.launch({
    executablePath: chromiumPath(),
    args: ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
      '--disable-component-update', '--disable-sync'],
  });
  page = await browser.newPage({ viewport: { width: 900, height: 600 }, deviceScaleFactor: 2 });
  page.on('pageerror', (error) => assert.fail(`page error: ${error.message}`));
  await page.goto(address);
});

after(async () => {
  await browser?.close();
  server?.close();
});

async function renders() {
  return Number(await page.evaluate(() => document.body.dataset.renders || 0));
}

// Waits for the page to draw once more than `before` times, or to fail.
async function nextDrawing(before) {
  await page.waitForFunction((count) => document.body.dataset.state === 'error' ||
    (document.body.dataset.state === 'drawn' && Number(document.body.dataset.renders) > count), before);
  return page.evaluate(() => document.body.dataset.state);
}

async function canvasPixels() {
  return page.evaluate(() => {
    const canvas = document.getElementById('picture');
    const data = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
    return { width: canvas.width, height: canvas.height, data: Array.from(data) };
  });
}

async function setSize(width, height) {
  await page.fill('#width', String(width));
  await page.fill('#height', String(height));
  await page.dispatchEvent('#height', 'change');
}

test('the canvas shows the command pixels of each design', async () => {
  const files = designFiles().slice(0, 8);
  for (const file of files) {
    await setSize(211, 157);
    const count = await renders();
    await page.setInputFiles('input#file', file);
    assert.equal(await nextDrawing(count), 'drawn', basename(file));
    const shown = await canvasPixels();
    const expected = nativePicture(file, ['--size', '211x157']);
    assert.deepEqual([shown.width, shown.height], [211, 157]);
    assert.equal(differingPixels(shown.data, expected.data), 0, basename(file));
    assert.ok((await page.locator('#threads li').count()) > 0);
  }
});

test('the look switch draws the realistic look as the command does', async () => {
  const file = designFiles().find((name) => basename(name) === 'star.txt');
  await setSize(211, 157);
  await page.setInputFiles('input#file', []);
  let count = await renders();
  await page.setInputFiles('input#file', file);
  await nextDrawing(count);
  count = await renders();
  await page.selectOption('#look', 'realistic');
  assert.equal(await nextDrawing(count), 'drawn');
  const shown = await canvasPixels();
  const expected = nativePicture(file, ['--size', '211x157', '--look', 'realistic']);
  assert.equal(differingPixels(shown.data, expected.data), 0);
  count = await renders();
  await page.selectOption('#look', 'exact');
  await nextDrawing(count);
});

test('zooming draws the new view at the canvas resolution', async () => {
  const file = designFiles().find((name) => basename(name) === 'star.txt');
  await page.fill('#width', '');
  await page.fill('#height', '');
  let count = await renders();
  await page.dispatchEvent('#height', 'change');
  await nextDrawing(count);
  // The file chosen last may be this one: choosing it again changes nothing.
  await page.setInputFiles('input#file', []);
  count = await renders();
  await page.setInputFiles('input#file', file);
  await nextDrawing(count);
  const whole = JSON.parse(await page.evaluate(() => document.body.dataset.view));
  const box = await page.locator('canvas#picture').boundingBox();
  // Device pixels: twice the CSS size on this screen.
  assert.equal((await canvasPixels()).width, Math.round(box.width * 2));

  await page.mouse.move(box.x + box.width * 0.4, box.y + box.height * 0.5);
  count = await renders();
  await page.mouse.wheel(0, -400);
  await nextDrawing(count);
  // A run of wheel steps is drawn once more after the first: wait until the page is quiet.
  let settled = await renders();
  for (;;) {
    await page.waitForTimeout(300);
    const now = await renders();
    if (now === settled && (await page.evaluate(() => document.body.dataset.state)) === 'drawn') {
      break;
    }
    settled = now;
  }
  const zoomed = JSON.parse(await page.evaluate(() => document.body.dataset.view));
  assert.ok(zoomed[2] - zoomed[0] < (whole[2] - whole[0]) * 0.8, 'the view is smaller after zooming in');

  const shown = await canvasPixels();
  const expected = nativePicture(file, ['--size', `${shown.width}x${shown.height}`, '--view', zoomed.join(',')]);
  assert.equal(differingPixels(shown.data, expected.data), 0);
});

test('a file that cannot be read is told in the page', async () => {
  const folder = mkdtempSync(join(tmpdir(), 'draw3d-web-'));
  try {
    const file = join(folder, 'broken.dst');
    writeFileSync(file, Uint8Array.of(1, 2, 3));
    await page.setInputFiles('input#file', file);
    await page.waitForFunction(() => document.body.dataset.state === 'error');
    const text = await page.textContent('#message');
    assert.equal(text, nativeError(file).replace(file, 'broken.dst'));
  } finally {
    rmSync(folder, { recursive: true, force: true });
  }
});

test('the stitch player: the slider, the steps and the keys move the picture', async () => {
  const file = designFiles().find((name) => basename(name) === 'star.txt');
  await setSize(203, 151);
  await page.setInputFiles('input#file', []);
  let count = await renders();
  await page.setInputFiles('input#file', file);
  await nextDrawing(count);
  const stitches = Number(await page.getAttribute('#slider', 'max'));
  assert.ok(stitches > 10);
  assert.match(await page.textContent('#position'), new RegExp(`^stitch ${stitches.toLocaleString('en')} of`));

  const until = Math.floor(stitches / 2);
  count = await renders();
  await page.$eval('#slider', (slider, value) => {
    slider.value = String(value);
    slider.dispatchEvent(new Event('input'));
  }, until);
  await nextDrawing(count);
  assert.equal(differingPixels((await canvasPixels()).data, nativePicture(file, ['--size', '203x151', '--until', String(until)]).data), 0);
  assert.match(await page.textContent('#position'), /block \d+ of \d+/);

  count = await renders();
  await page.click('#step-on');
  await nextDrawing(count);
  assert.equal(await page.evaluate(() => document.body.dataset.sewn), String(until + 1));
  assert.equal(differingPixels((await canvasPixels()).data, nativePicture(file, ['--size', '203x151', '--until', String(until + 1)]).data), 0);

  count = await renders();
  await page.focus('#stage');
  await page.keyboard.press('Home');
  await nextDrawing(count);
  assert.equal(await page.evaluate(() => document.body.dataset.sewn), '0');

  count = await renders();
  await page.keyboard.press('PageDown');
  await nextDrawing(count);
  const firstBlockEnd = Number(await page.evaluate(() => document.body.dataset.sewn));
  assert.ok(firstBlockEnd > 0 && firstBlockEnd <= stitches);
  assert.equal(differingPixels((await canvasPixels()).data, nativePicture(file, ['--size', '203x151', '--until-block', '1']).data), 0);

  // Play runs to the end and stops there, the whole design drawn.
  await page.click('#play');
  await page.waitForFunction((all) => document.body.dataset.sewn === String(all) && document.body.dataset.state === 'drawn' &&
    document.getElementById('play').textContent === 'Play', stitches, { timeout: 60000 });
  assert.equal(differingPixels((await canvasPixels()).data, nativePicture(file, ['--size', '203x151']).data), 0);
});
