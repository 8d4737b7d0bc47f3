// The settings page's markup: every id, text, option value, title and
// description the page is made of, exactly; and both pages inert without a
// bridge.

import { test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { withProgramAndBrowser } from './host.mjs';
import { openSettings, watchErrors, SRC, MAIN_SIZE } from './browser.mjs';

const TABS = [
  ['overview', 'Tổng quan', 'Chính', 'Quản lý trạng thái và cấu hình cơ bản của Quillon.'],
  ['input-method', 'Kiểu gõ', 'Chính', 'Chọn phương thức nhập liệu tiếng Việt.'],
  ['encoding', 'Bảng mã', 'Chính', 'Chọn bảng mã đầu ra cho ký tự tiếng Việt.'],
  ['rules', 'Quy tắc gõ', 'Chính', 'Tùy chỉnh các quy tắc xử lý dấu và ký tự đặc biệt.'],
  ['abbreviations', 'Gõ tắt', 'Chính', 'Quản lý danh sách từ viết tắt và cụm từ thay thế.'],
  ['hotkeys', 'Phím tắt', 'Chính', 'Cấu hình tổ hợp phím chuyển đổi ngôn ngữ.'],
  ['tools', 'Công cụ', 'Hệ thống', 'Chuyển đổi bảng mã văn bản (Unicode, VNI, TCVN3).'],
  ['advanced', 'Cài đặt', 'Hệ thống', 'Cài đặt hệ thống và khởi động.'],
  ['about', 'Giới thiệu', 'Hệ thống', 'Thông tin về ứng dụng Quillon.'],
];

const RADIOS = [
  ['input-method', 'telex', 'Telex', 'Gõ tiếng Việt kiểu Telex phổ biến'],
  ['input-method', 'telex2', 'Telex 2', 'Như Telex nhưng w không tự thành ư; gõ ] cho ư, [ cho ơ'],
  ['input-method', 'vni', 'VNI', 'Dấu bằng phím số: 1 sắc, 2 huyền, 3 hỏi, 4 ngã, 5 nặng, 6 â ê ô, 7 ơ ư, 8 ă, 9 đ'],
  ['input-method', 'viqr', 'VIQR', "Dấu bằng ký tự: ' ` ? ~ . và ^ + ( dd"],
  ['encoding', 'unicode', 'Unicode', 'UTF-8 dựng sẵn chuẩn quốc tế'],
  ['encoding', 'unicode-composed', 'Unicode Tổ hợp', 'Chữ và dấu lưu tách rời'],
  ['encoding', 'tcvn3', 'TCVN3', 'Bảng mã ABC truyền thống'],
  ['encoding', 'vni-windows', 'VNI Windows', 'Bảng mã VNI cho Windows'],
  ['encoding', 'viqr', 'VIQR', 'Mã hóa dạng văn bản ASCII'],
  ['encoding', 'windows-1258', 'Windows-1258', 'Mã trang Windows tiếng Việt'],
  ['hotkey', 'Ctrl+Shift', 'Ctrl + Shift', 'Tổ hợp phím phổ biến nhất'],
  ['hotkey', 'Ctrl+Space', 'Ctrl + Space', 'Tổ hợp phím thanh Space'],
  ['hotkey', 'Alt+Shift', 'Alt + Shift', 'Tổ hợp phím Windows chuẩn'],
  ['hotkey', 'None', 'Không sử dụng', 'Tắt phím tắt chuyển ngôn ngữ'],
  ['osd-position', 'bottom-center', 'Dưới giữa', 'Mặc định trên thanh Taskbar'],
  ['osd-position', 'bottom-right', 'Góc dưới phải', 'Góc dưới màn hình'],
  ['osd-position', 'top-right', 'Góc trên phải', 'Góc trên màn hình'],
  ['osd-position', 'top-center', 'Trên giữa', 'Đỉnh giữa màn hình'],
  ['osd-position', 'center', 'Chính giữa', 'Trung tâm màn hình'],
  ['osd-position', 'disabled', 'Tắt OSD', 'Không hiện thông báo'],
];

const SWITCHES = [
  ['modern-tone', 'Đặt dấu thanh kiểu cũ (òa, úy)', 'Bật: hòa, thủy · Tắt: hoà, thuỷ (kiểu mới)'],
  ['keep-bad-state', 'Giữ trạng thái khi sai', 'Giữ nguyên ký tự khi Backspace nếu từ không hợp lệ'],
  ['auto-correct', 'Sửa lỗi tự động', 'Tự động sửa các lỗi gõ phổ biến (ko → không, dc → được)'],
  ['auto-english', 'Tự nhận biết tiếng Anh', 'Từ tiếng Anh giữ nguyên, không bị bỏ dấu (user, text, vmware, this is…). Dựa vào cấu tạo từ và các từ vừa gõ trong câu'],
  ['disable-in-games', 'Tắt bộ gõ khi chơi game', 'Trong game các phím W A S D F R X J là phím điều khiển. Bấm phím tắt chuyển ngôn ngữ trong game nếu cần gõ tiếng Việt'],
  ['suggestions', 'Gợi ý từ', 'Hiển thị danh sách gợi ý từ khi gõ'],
  ['quick-calc', 'Tính toán nhanh', 'Gõ 1+1= sẽ tự điền kết quả. Hỗ trợ + − × ÷ ( ) và ^ (lũy thừa)'],
  ['auto-capitalize', 'Tự động viết hoa', 'Tự động viết hoa chữ cái đầu tiên sau dấu chấm câu'],
  ['abbr-enabled', 'Bật tính năng gõ tắt', 'Tự động thay thế từ viết tắt bằng cụm từ đầy đủ'],
  ['enabled-toggle', 'Bật Quillon', 'Kích hoạt hoặc tắt bộ gõ tiếng Việt'],
  ['autostart-toggle', 'Khởi động cùng Windows', 'Tự động chạy Quillon khi đăng nhập vào Windows'],
];

// Elements by id with their text as the markup has it (null: any text).
const TEXTS = [
  ['version-label', null], ['tabs', null], ['nav-indicator', ''],
  ['theme-label', 'Giao diện tối'], ['save-badge', 'Đã lưu'], ['status-dot', ''],
  ['status-lang-text', 'Chế độ tiếng Việt'], ['lang-plate', ''],
  ['btn-vn', 'VNTiếng Việt'], ['btn-en', 'ENTiếng Anh'],
  ['cfg-method', 'Telex'], ['cfg-encoding', 'Unicode'], ['cfg-hotkey', 'Ctrl+Shift'],
  ['abbr-import-btn', 'Nhập...'], ['abbr-export-btn', 'Xuất...'], ['abbr-add-btn', '+ Thêm'],
  ['abbr-list', 'Chưa có từ gõ tắt nào'], ['conv-clip-btn', 'Chuyển mã Clipboard'],
  ['conv-file-path-label', 'Chưa chọn file (hỗ trợ .txt, .rtf)'], ['conv-file-select-btn', 'Chọn File...'],
  ['conv-file-btn', 'Chuyển mã File'], ['admin-status-text', 'Đang tải trạng thái...'],
  ['admin-btn', 'Chạy quyền Admin'], ['exclude-app-add-btn', '+ Thêm'],
  ['exclude-app-list', 'Chưa có ứng dụng loại trừ nào'], ['exit-btn', 'Thoát Quillon'],
  ['about-version', null], ['toast-box', ''], ['theme-toggle', ''],
];

const PLACEHOLDERS = [
  ['abbr-trigger', 'Từ viết tắt'], ['abbr-replacement', 'Cụm từ thay thế'],
  ['exclude-app-input', 'Tên tiến trình (ví dụ: code.exe)'],
];

const CONVERSION_OPTIONS = [
  ['UNICODE', 'Unicode (dựng sẵn)'], ['COMPOSITE', 'Unicode tổ hợp'], ['VNI', 'VNI Windows'], ['TCVN3', 'TCVN3 (ABC)'],
];

const CARD_TITLES = [
  'Trạng thái', 'Cấu hình hiện tại', 'Phương thức nhập', 'Bảng mã xuất', 'Phím chuyển đổi VN / EN',
  'Vị trí hiển thị thông báo OSD', 'Chuyển đổi Clipboard', 'Chuyển đổi File', 'Loại trừ ứng dụng',
];

const ROW_TEXTS = [
  'Mã nguồn', 'Bảng mã hiện tại của clipboard', 'Mã đích', 'Bảng mã muốn chuyển đổi sang', 'Chọn file văn bản',
  'Quyền chạy hiện tại', 'Tự động tạm tắt bộ gõ khi bạn gõ trong các ứng dụng này.',
  'Hỗ trợ Telex, VNI, VIQR với nhiều bảng mã đầu ra.',
];

// The markup as served, parsed by the browser before any script runs.
async function servedMarkup(browser, host) {
  const page = await browser.newPage();
  await page.setViewportSize(MAIN_SIZE);
  await page.route('**/main.js', (route) => route.fulfill({ contentType: 'text/javascript', body: '' }));
  await page.goto(await host.pageUrl('index.html'));
  return page;
}

let host;
let browser;
withProgramAndBrowser((started, launched) => { host = started; browser = launched; });

test('the markup holds every id, text and option of the settings page exactly', async () => {
  const page = await servedMarkup(browser, host);
  const doc = await page.evaluate(() => ({
    lang: document.documentElement.lang,
    theme: document.documentElement.dataset.theme,
    title: document.title,
    // The host gives the script its policy's nonce, which the page cannot read.
    lastInBody: document.body.lastElementChild.outerHTML.replace(' nonce=""', ''),
    stylesheet: document.head.querySelector('link[rel=stylesheet]').getAttribute('href'),
  }));
  assert.deepEqual(doc, {
    lang: 'vi', theme: 'dark', title: 'Quillon', lastInBody: '<script src="main.js"></script>', stylesheet: 'styles.css',
  });

  const tabs = await page.$$eval('#tabs [data-tab]', (els) => els.map((el) => {
    let group = el.previousElementSibling;
    while (group && !group.classList.contains('nav-group-label')) group = group.previousElementSibling;
    const panel = document.getElementById('panel-' + el.dataset.tab);
    return [el.dataset.tab, el.textContent.trim(), group.textContent.trim(),
      panel.querySelector('.panel-subtitle').textContent, panel.querySelector('.panel-title').textContent,
      Boolean(el.querySelector('svg')), el.classList.contains('active'), panel.classList.contains('active')];
  }));
  assert.deepEqual(tabs, TABS.map(([tab, text, group, subtitle], i) => [tab, text, group, subtitle, text, true, i === 0, i === 0]));

  const radios = await page.$$eval('input[type=radio]', (els) => els.map((el) => [el.name, el.value,
    el.closest('.option-card').querySelector('.option-title').textContent,
    el.closest('.option-card').querySelector('.option-desc').textContent, el.checked]));
  assert.deepEqual(radios, RADIOS.map((r) => [...r, false]));

  const switches = await page.$$eval('input[type=checkbox]', (els) => els.map((el) => {
    const row = el.closest('.toggle-row');
    return [el.id, row.querySelector('.toggle-title').textContent, row.querySelector('.toggle-desc').textContent, el.checked];
  }));
  assert.deepEqual(switches, SWITCHES.map((s) => [...s, false]));

  for (const [id, text] of TEXTS) {
    const found = await page.evaluate((i) => {
      const el = document.getElementById(i);
      return el && el.textContent.replace(/\s+/g, ' ').trim();
    }, id);
    assert.notEqual(found, null, `#${id} is missing`);
    if (text !== null) assert.equal(found, text, `#${id}`);
  }
  for (const [id, placeholder] of PLACEHOLDERS) {
    assert.equal(await page.getAttribute(`#${id}`, 'placeholder'), placeholder);
  }
  for (const id of ['conv-from-enc', 'conv-to-enc']) {
    const options = await page.$$eval(`#${id} option`, (els) => els.map((o) => [o.value, o.textContent]));
    assert.deepEqual(options, CONVERSION_OPTIONS);
    assert.equal(await page.$eval(`#${id}`, (s) => s.selectedIndex), 0);
  }
  assert.deepEqual(await page.$$eval('.card-title', (els) => els.map((e) => e.textContent)), CARD_TITLES);
  const bodyText = await page.evaluate(() => document.body.textContent);
  for (const text of ROW_TEXTS) assert.ok(bodyText.includes(text), text);

  assert.equal(await page.getAttribute('#theme-toggle', 'title'), 'Đổi giao diện sáng/tối');
  assert.deepEqual(await page.$$eval('#theme-toggle svg', (els) => els.map((e) => e.classList.contains('icon-sun') ? 'sun' : 'moon')), ['sun', 'moon']);
  assert.ok(await page.$eval('#save-badge', (e) => e.classList.contains('hidden')));
  assert.ok(await page.$eval('#admin-btn', (e) => e.classList.contains('hidden')));
  assert.ok(await page.$eval('#conv-file-btn', (e) => e.disabled));
  assert.ok(await page.$eval('#btn-vn', (e) => e.classList.contains('active')));
  assert.ok(!(await page.$eval('#btn-en', (e) => e.classList.contains('active'))));
  assert.ok(await page.$eval('#exit-btn', (e) => Boolean(e.querySelector('svg'))));
  assert.deepEqual(await page.$$eval('img[src="logo.png"]', (els) => els.map((e) => e.getAttribute('width'))), ['48', '80']);
  await page.close();
});

test('every text of the pages is in NFC and the markup carries no inline handler or style', () => {
  for (const file of ['index.html', 'main.js', 'osd.html']) {
    const text = fs.readFileSync(path.join(SRC, file), 'utf8');
    assert.equal(text, text.normalize('NFC'), `${file} is not NFC`);
  }
  const index = fs.readFileSync(path.join(SRC, 'index.html'), 'utf8');
  assert.doesNotMatch(index, /\son[a-z]+\s*=/i);
  assert.doesNotMatch(index, /\sstyle\s*=/i);
  assert.doesNotMatch(index, /<script(?![^>]*\bsrc=)[^>]*>/i);
  for (const file of ['index.html', 'osd.html', 'styles.css', 'main.js']) {
    assert.doesNotMatch(fs.readFileSync(path.join(SRC, file), 'utf8'), /https?:\/\/(?!www\.w3\.org\/2000\/svg)/, file);
  }
});

test('without a bridge both pages start, show their markup and stay inert', async () => {
  const context = await browser.newContext();
  const served = {};
  for (const file of ['index.html', 'main.js', 'styles.css', 'osd.html']) served[file] = fs.readFileSync(path.join(SRC, file));
  await context.route('http://pages.test/**', (route) => {
    const name = new URL(route.request().url()).pathname.slice(1);
    if (!served[name]) return route.fulfill({ status: 404, body: '' });
    const type = { html: 'text/html', js: 'text/javascript', css: 'text/css' }[name.split('.').pop()];
    return route.fulfill({ contentType: type + '; charset=utf-8', body: served[name] });
  });
  const settings = await context.newPage();
  const errors = watchErrors(settings);
  await settings.goto('http://pages.test/index.html');
  await settings.waitForSelector('body.motion-ready');
  await settings.click('#tabs [data-tab="rules"]');
  await settings.waitForSelector('#panel-rules.active');
  await settings.click('#modern-tone');
  await settings.click('#theme-toggle');
  await settings.waitForFunction(() => document.getElementById('theme-label').textContent === 'Giao diện sáng');
  assert.deepEqual(errors, []);

  const osd = await context.newPage();
  const osdErrors = watchErrors(osd);
  await osd.goto('http://pages.test/osd.html');
  assert.equal(await osd.getAttribute('#pill', 'class'), 'pill vn');
  assert.equal(await osd.textContent('#name'), 'Tiếng Việt');
  assert.deepEqual(osdErrors, []);
  await context.close();
});

test('the settings page starts under the host\'s content-security policy without errors', async () => {
  const context = await browser.newContext();
  const page = await openSettings(context, host);
  await page.click('#tabs [data-tab="tools"]');
  await page.waitForSelector('#panel-tools.active');
  assert.deepEqual(page.errors, []);
  await context.close();
});
