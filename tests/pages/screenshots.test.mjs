// Screenshots of every panel in both themes, of the settings page after
// typical actions and of the on-screen display in both languages and themes,
// kept under build/page-screenshots for a person to look at. The checks here
// are the ones a look would make: nothing overflows its box, every icon is
// drawn, the logo loads.

import { test } from 'node:test';
import assert from 'node:assert/strict';
import { withProgramAndBrowser } from './host.mjs';
import { openSettings, openOsd, openTab, screenshot, expectToast, until } from './browser.mjs';

const TABS = ['overview', 'input-method', 'encoding', 'rules', 'abbreviations', 'hotkeys', 'tools', 'advanced', 'about'];

let host;
let browser;
withProgramAndBrowser((started, launched) => { host = started; browser = launched; }, {
  settings: {
    excludedApps: ['code.exe', 'cs2.exe'],
    abbreviations: [
      { trigger: 'vn', replacement: 'Việt Nam', enabled: true },
      { trigger: 'tphcm', replacement: 'Thành phố Hồ Chí Minh', enabled: true },
      { trigger: 'ko', replacement: 'không', enabled: true },
    ],
  },
});

// Elements of the active panel and the sidebar whose text is cut off or that
// reach past the window's right edge.
function overflowing() {
  const found = [];
  const scope = document.querySelectorAll('.panel.active *, .sidebar *');
  for (const el of scope) {
    if (!el.getClientRects().length || el.closest('svg')) continue;
    const style = getComputedStyle(el);
    const clipsText = style.textOverflow === 'ellipsis' && el.scrollWidth > el.clientWidth + 1;
    const cutOff = el.children.length === 0 && el.textContent.trim() && style.overflow !== 'visible' &&
      !el.classList.contains('list') && el.scrollHeight > el.clientHeight + 1;
    const pastEdge = el.getBoundingClientRect().right > innerWidth + 0.5;
    if (clipsText || cutOff || pastEdge) found.push(el.id || el.className || el.tagName);
  }
  return found;
}

test('each of the nine panels in both themes: nothing cut off, every icon drawn, the logo loaded', async () => {
  for (const theme of ['dark', 'light']) {
    const context = await browser.newContext({ reducedMotion: 'reduce' });
    const page = await openSettings(context, host, { theme });
    for (const tab of TABS) {
      if (tab !== 'overview') await openTab(page, tab);
      await screenshot(page, `panel-${theme}-${tab}`);
      assert.deepEqual(await page.evaluate(overflowing), [], `${theme} ${tab}`);
    }
    const icons = await page.$$eval('svg.icon', (els) => els.filter((e) => e.getClientRects().length)
      .map((e) => e.getBBox().width > 4));
    assert.ok(icons.length >= 10 && icons.every(Boolean));
    assert.ok(await page.$$eval('img[src="logo.png"]', (imgs) => imgs.every((i) => i.complete && i.naturalWidth === 512)));
    await context.close();
  }
});

test('the settings page after typical actions', async () => {
  const context = await browser.newContext({ reducedMotion: 'reduce' });
  const page = await openSettings(context, host);
  await openTab(page, 'input-method');
  await page.click('label:has(> input[value="vni"])');
  await openTab(page, 'overview');
  await page.waitForSelector('#save-badge:not(.hidden)');
  await screenshot(page, 'action-saved-overview');

  await page.click('#btn-en');
  await page.waitForFunction(() => document.getElementById('status-lang-text').textContent === 'Chế độ tiếng Anh');
  await screenshot(page, 'action-english-overview');

  await openTab(page, 'abbreviations');
  await page.fill('#abbr-trigger', 'hn');
  await page.fill('#abbr-replacement', 'Hà Nội');
  await page.click('#abbr-add-btn');
  await expectToast(page, 'Đã thêm: hn → Hà Nội');
  await page.click('#abbr-add-btn');
  await expectToast(page, 'Nhập đầy đủ từ viết tắt và cụm từ thay thế');
  await screenshot(page, 'action-abbreviation-toasts');

  await openTab(page, 'tools');
  await page.click('.select-field[data-select="conv-to-enc"]');
  await screenshot(page, 'action-drop-down-open');
  await page.keyboard.press('Escape');
  await context.close();

  const light = await browser.newContext({ reducedMotion: 'reduce' });
  const lightPage = await openSettings(light, host, { theme: 'light' });
  await openTab(lightPage, 'tools');
  await lightPage.setViewportSize({ width: 780, height: 260 });
  await lightPage.click('.select-field[data-select="conv-from-enc"]');
  await screenshot(lightPage, 'action-drop-down-upwards-light');
  await light.close();
});

// The box of every toast shown and of the text in it, measured as it
// appears, with the window's size.
function measureToasts() {
  window.toastBoxes = [];
  new MutationObserver((records) => records.forEach((r) => r.addedNodes.forEach((el) => {
    const text = document.createRange();
    text.selectNodeContents(el);
    const box = el.getBoundingClientRect();
    const lines = Array.from(text.getClientRects());
    window.toastBoxes.push({
      text: el.textContent, box: box.toJSON(), lines: lines.map((l) => l.toJSON()),
      radius: getComputedStyle(el).borderTopLeftRadius, window: [innerWidth, innerHeight],
    });
  }))).observe(document.getElementById('toast-box'), { childList: true });
  // The toasts stay for the screenshot.
  const realTimeout = window.setTimeout;
  window.setTimeout = (fn, ms, ...rest) => (ms >= 2500 ? 0 : realTimeout(fn, ms, ...rest));
}

test('every toast is readable whole inside the window: long ones wrap, short ones stay one-line pills', async () => {
  const LONG = [
    'trên Linux Quillon không tự khởi động cùng hệ thống; nếu cần, hãy tự thêm lệnh quillon vào các chương '
      + 'trình tự khởi động của môi trường desktop.',
    'Could not write C:\\Users\\standin\\AppData\\Roaming\\' + 'thư-mục-rất-dài-'.repeat(8) + 'settings.json.tmp',
  ];
  for (const theme of ['dark', 'light']) {
    const context = await browser.newContext({ reducedMotion: 'reduce' });
    const refusals = [...LONG];
    await context.route('**/__bridge/invoke', (route) => (route.request().postDataJSON().command === 'set_autostart'
      ? route.fulfill({ status: 422, contentType: 'text/plain; charset=utf-8', body: refusals.shift() })
      : route.continue()));
    const page = await openSettings(context, host, { theme });
    await page.evaluate(measureToasts);
    await openTab(page, 'advanced');
    for (const text of LONG) {
      await page.click('#autostart-toggle');
      await expectToast(page, 'Lỗi: ' + text);
    }
    await openTab(page, 'tools');
    await page.click('#conv-clip-btn');
    await expectToast(page, 'Hai bảng mã giống nhau!');
    await screenshot(page, `toasts-${theme}-long-and-short`);
    const shown = await page.evaluate(() => window.toastBoxes);
    assert.equal(shown.length, 3);
    for (const { text, box, lines, window: [width, height] } of shown) {
      assert.ok(box.left >= 0 && box.top >= 0 && box.right <= width && box.bottom <= height, `${text}: ${JSON.stringify(box)}`);
      for (const line of lines) {
        assert.ok(line.left >= box.left && line.right <= box.right && line.top >= box.top && line.bottom <= box.bottom,
          `${text}: a line outside its box`);
      }
    }
    const [autostart, path, short] = shown;
    assert.ok(autostart.box.height > 2 * short.box.height - 20, 'the long message takes more than one line');
    assert.ok(path.box.height > 2 * short.box.height - 20, 'a long word breaks');
    // The short one keeps its look: one line, round ends.
    assert.ok(short.box.height < 40 && short.box.width < 300, JSON.stringify(short.box));
    assert.ok(parseFloat(short.radius) >= short.box.height / 2, short.radius);
    await context.close();
  }
});

test('the on-screen display in both languages and themes', async () => {
  for (const theme of ['dark', 'light']) {
    const context = await browser.newContext({ reducedMotion: 'reduce' });
    await context.addInitScript((t) => localStorage.setItem('quillon-theme', t), theme);
    await context.clock.install({ time: 0 });
    const osd = await openOsd(context, host);
    await osd.clock.pauseAt(1e9);
    // A backdrop like a desktop behind the transparent window.
    await osd.evaluate(() => { document.documentElement.style.background = '#7a8699'; });
    for (let i = 0; i < 2; i += 1) {
      const vietnamese = await host.control('press-hotkey');
      const name = vietnamese ? 'Tiếng Việt' : 'English';
      await osd.waitForFunction((n) => document.getElementById('name').textContent === n, name);
      // The page starts out naming Tiếng Việt, so the name alone does not prove the event
      // has arrived: keep the paused clock moving until its frame shows the pill.
      await until(async () => {
        await osd.clock.runFor(50);
        return osd.$('#pill.show');
      }, undefined, `the pill for ${name}`);
      await screenshot(osd, `osd-${theme}-${vietnamese ? 'vi' : 'en'}`);
    }
    await context.close();
  }
});
