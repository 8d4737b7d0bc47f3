// The on-screen display page: what the pill shows for each language, and its
// states (hidden, shown, folding) when "show-osd" arrives. The page's clock is
// driven by the test, so no test waits for the display's timers or its motion.

import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';
import { startHost } from './host.mjs';
import { launchBrowser, openOsd, until, watchErrors, SRC, OSD_SIZE } from './browser.mjs';

let browser;
before(async () => {
  browser = await launchBrowser();
});
after(async () => {
  await browser.close();
});

const pill = (page) => page.evaluate(() => ({
  classes: Array.from(document.getElementById('pill').classList).sort().join(' '),
  badge: document.getElementById('badge').textContent,
  flip: document.getElementById('badge').classList.contains('flip'),
  name: document.getElementById('name').textContent,
  hint: document.getElementById('hint').textContent,
}));

const ENGLISH = { badge: 'E', name: 'English', hint: 'Đã tắt' };
const VIETNAMESE = { badge: 'V', name: 'Tiếng Việt', hint: 'Đang bật' };

test('"show-osd" while hidden, shown and folding: the pill, its timers and the window hide', async () => {
  const host = await startHost();
  const context = await browser.newContext();
  await context.clock.install({ time: 0 });
  const osd = await openOsd(context, host);
  await osd.clock.pauseAt(1e9);
  const osdWindow = async () => ({ visible: (await host.control('window', { label: 'osd' })).visible });
  assert.deepEqual(await pill(osd), { classes: 'pill vn', flip: false, ...VIETNAMESE });

  // Hidden → shown, in English.
  await host.control('press-hotkey');
  await osd.waitForFunction(() => document.getElementById('name').textContent === 'English');
  assert.deepEqual(await osdWindow(), { visible: true });
  await osd.clock.runFor(50);
  assert.deepEqual(await pill(osd), { classes: 'pill show', flip: false, ...ENGLISH });

  // Shown, another language: stays shown, the badge flips, the time starts again.
  await osd.clock.runFor(600);
  await host.control('press-hotkey');
  await osd.waitForFunction(() => document.getElementById('name').textContent === 'Tiếng Việt');
  assert.deepEqual(await pill(osd), { classes: 'pill show vn', flip: true, ...VIETNAMESE });
  await osd.clock.runFor(1000);
  assert.match((await pill(osd)).classes, /show/);

  // Folding after 1100 ms; the window is still shown.
  await osd.clock.runFor(150);
  assert.equal((await pill(osd)).classes, 'pill vn');
  assert.deepEqual(await osdWindow(), { visible: true });

  // Folding, another event: back to shown, and the window is not hidden.
  await osd.clock.runFor(200);
  await osd.evaluate(() => document.getElementById('badge').classList.remove('flip'));
  await host.control('press-hotkey');
  await osd.waitForFunction(() => document.getElementById('name').textContent === 'English');
  await osd.clock.runFor(50);
  assert.equal((await pill(osd)).classes, 'pill show');
  assert.equal((await pill(osd)).flip, false);
  await osd.clock.runFor(1000);
  assert.deepEqual(await osdWindow(), { visible: true });

  // The end of the display: folded at 1100 ms, the window hidden 380 ms later.
  await osd.clock.runFor(150);
  assert.equal((await pill(osd)).classes, 'pill');
  await osd.clock.runFor(400);
  await until(osdWindow, { visible: false }, 'the display window hidden');
  assert.deepEqual(osd.errors, []);
  await context.close();
  await host.stop();
});

// The page alone, with a bridge the test controls: payloads and failures the
// program does not send.
async function osdWithBridge(context, bridge) {
  const html = fs.readFileSync(path.join(SRC, 'osd.html'));
  await context.route('http://osd.test/**', (route) => route.fulfill({ contentType: 'text/html; charset=utf-8', body: html }));
  await context.addInitScript(bridge);
  const page = await context.newPage();
  await page.setViewportSize(OSD_SIZE);
  page.errors = watchErrors(page);
  page.logs = [];
  page.on('console', (m) => page.logs.push(m.text()));
  await page.goto('http://osd.test/osd.html');
  return page;
}

function testBridge() {
  window.hides = 0;
  window.nativeBridge = {
    listen: (event, handler) => { window.showOsd = (payload) => handler({ payload }); return Promise.resolve(); },
    ownWindow: () => ({ hide: () => { window.hides += 1; return Promise.reject('refused'); } }),
  };
}

test('only a payload of false shows English; the same language while shown does not flip', async () => {
  const context = await browser.newContext();
  await context.clock.install({ time: 0 });
  const page = await osdWithBridge(context, testBridge);
  await page.clock.pauseAt(1e9);
  await page.waitForFunction(() => typeof window.showOsd === 'function');
  for (const [payload, expected] of [[false, ENGLISH], [true, VIETNAMESE], [null, VIETNAMESE], [0, VIETNAMESE], ['no', VIETNAMESE], [false, ENGLISH]]) {
    await page.evaluate((p) => window.showOsd(p), payload);
    await page.clock.runFor(50);
    const { badge, name, hint } = await pill(page);
    assert.deepEqual({ badge, name, hint }, expected, JSON.stringify(payload));
  }
  await page.evaluate(() => document.getElementById('badge').classList.remove('flip'));
  await page.evaluate(() => window.showOsd(false));
  await page.clock.runFor(50);
  assert.equal((await pill(page)).flip, false);

  // A refused hide is ignored: the pill stays folded, the next display works.
  await page.clock.runFor(1100 + 380);
  assert.equal(await page.evaluate(() => window.hides), 1);
  assert.equal((await pill(page)).classes, 'pill');
  await page.evaluate(() => window.showOsd(true));
  await page.clock.runFor(50);
  assert.equal((await pill(page)).classes, 'pill show vn');
  assert.deepEqual(page.errors, []);
  await context.close();
});

test('the theme is read at each display; a failed registration leaves the page inert', async () => {
  let context = await browser.newContext();
  let page = await osdWithBridge(context, testBridge);
  await page.waitForFunction(() => typeof window.showOsd === 'function');
  assert.equal(await page.getAttribute('html', 'data-theme'), 'dark');
  await page.evaluate(() => localStorage.setItem('quillon-theme', 'light'));
  assert.equal(await page.getAttribute('html', 'data-theme'), 'dark');
  await page.evaluate(() => window.showOsd(true));
  assert.equal(await page.getAttribute('html', 'data-theme'), 'light');
  await context.close();

  context = await browser.newContext();
  page = await osdWithBridge(context, () => {
    window.nativeBridge = { listen: () => Promise.reject('no events here') };
  });
  await page.waitForFunction(() => document.readyState === 'complete');
  await until(() => page.logs.some((l) => l.startsWith('OSD listener failed:') && l.includes('no events here')), true, 'the console line');
  assert.equal((await pill(page)).classes, 'pill vn');
  await context.close();
});

// The alpha of every pixel of an 8-bit RGBA PNG (what a screenshot without
// background gives), row by row.
function pngAlpha(png) {
  let at = 8;
  let width = 0;
  let height = 0;
  const data = [];
  while (at < png.length) {
    const length = png.readUInt32BE(at);
    const type = png.toString('ascii', at + 4, at + 8);
    const body = png.subarray(at + 8, at + 8 + length);
    if (type === 'IHDR') {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      assert.deepEqual([body[8], body[9], body[12]], [8, 6, 0], 'an 8-bit RGBA picture, not interlaced');
    }
    if (type === 'IDAT') data.push(body);
    at += 12 + length;
  }
  const raw = zlib.inflateSync(Buffer.concat(data));
  const stride = width * 4;
  const pixels = Buffer.alloc(stride * height);
  for (let y = 0; y < height; y++) {
    const filter = raw[y * (stride + 1)];
    for (let x = 0; x < stride; x++) {
      const byte = raw[y * (stride + 1) + 1 + x];
      const left = x >= 4 ? pixels[y * stride + x - 4] : 0;
      const up = y > 0 ? pixels[(y - 1) * stride + x] : 0;
      const upLeft = x >= 4 && y > 0 ? pixels[(y - 1) * stride + x - 4] : 0;
      const paeth = () => {
        const p = left + up - upLeft;
        const [a, b, c] = [Math.abs(p - left), Math.abs(p - up), Math.abs(p - upLeft)];
        return a <= b && a <= c ? left : b <= c ? up : upLeft;
      };
      const predicted = [0, left, up, (left + up) >> 1, filter === 4 ? paeth() : 0][filter];
      pixels[y * stride + x] = (byte + predicted) & 0xff;
    }
  }
  return { width, alpha: (x, y) => pixels[y * stride + x * 4 + 3] };
}

test('the shown pill draws its shadow below itself, in both themes', async () => {
  for (const theme of ['dark', 'light']) {
    const context = await browser.newContext();
    await context.clock.install({ time: 0 });
    await context.addInitScript((t) => localStorage.setItem('quillon-theme', t), theme);
    const page = await osdWithBridge(context, testBridge);
    await page.clock.pauseAt(1e9);
    await page.waitForFunction(() => typeof window.showOsd === 'function');
    await page.evaluate(() => window.showOsd(true));
    await page.clock.runFor(50);
    assert.equal((await pill(page)).classes, 'pill show vn');
    // The layout box: the pill's transform grows it while it opens.
    const box = await page.evaluate(() => {
      const pill = document.getElementById('pill');
      return { x: pill.offsetLeft + (pill.offsetWidth >> 1), bottom: pill.offsetTop + pill.offsetHeight };
    });
    assert.ok(box.bottom + 4 < OSD_SIZE.height, `room below the pill (${box.bottom})`);
    // The morph runs on the browser's own clock; the shadow is there once it has ended.
    const below = async () => {
      const shot = pngAlpha(await page.screenshot({ omitBackground: true }));
      return [1, 2, 4].every((gap) => shot.alpha(box.x, box.bottom + gap) > 0);
    };
    await until(below, true, `${theme}: a shadow below the pill`);
    assert.deepEqual(page.errors, []);
    await context.close();
  }
});
