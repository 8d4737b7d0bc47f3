// The settings page's behaviour against the host: every control saved, the
// lists, the tools, the language, elevation, exit, and the failure paths with
// their exact messages. Motion is reduced here: behaviour does not depend on it.

import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { startHost, ERRORS } from './host.mjs';
import { VERSION } from '../app/program.mjs';
import { launchBrowser, openSettings, openOsd, openTab, expectToast, toasts, until, screenshot, MAIN_SIZE } from './browser.mjs';

let browser;
before(async () => {
  browser = await launchBrowser();
});
after(async () => {
  await browser.close();
});

// A fresh program and settings page for one test.
async function session(options = {}) {
  const host = await startHost(options);
  const context = await browser.newContext({ reducedMotion: 'reduce' });
  const page = options.open === false ? null : await openSettings(context, host);
  return {
    host, context, page,
    stored: () => host.control('read-settings'),
    close: async () => { await context.close(); await host.stop(); },
  };
}

// Whether the registry holds the autostart value.
const autostartOn = async (host) => (await host.control('autostart')) !== null;

// The host's error answer to `command` in this context's pages, for commands
// that the program itself never fails, so that the page's handling of the
// failure is tested all the same.
const refuseCommand = (context, command, error) => context.route('**/__bridge/invoke', (route) =>
  (route.request().postDataJSON().command === command
    ? route.fulfill({ status: 422, contentType: 'text/plain; charset=utf-8', body: error })
    : route.continue()));

const NOT_EDITED = {
  spellCheck: false, freeDKey: false, shorthandDEnabled: false,
  abbreviations: [{ trigger: 'hn', replacement: 'Hà Nội', enabled: false }],
};

// Tab, the control clicked, and the stored value it leads to.
const radio = (name, value) => `label:has(> input[name="${name}"][value="${value}"])`;
const CONTROLS = [
  ['input-method', radio('input-method', 'vni'), (s) => s.inputMethod, 'vni'],
  ['encoding', radio('encoding', 'tcvn3'), (s) => s.outputEncoding, 'tcvn3'],
  ['hotkeys', radio('hotkey', 'Alt+Shift'), (s) => s.hotkey.toggleLanguage, 'Alt+Shift'],
  ['hotkeys', radio('hotkey', 'None'), (s) => s.hotkey.toggleLanguage, 'None'],
  ['hotkeys', radio('osd-position', 'top-right'), (s) => s.osdPosition, 'top-right'],
  ['rules', '#modern-tone', (s) => s.modernTonePlacement, false],
  ['rules', '#keep-bad-state', (s) => s.keepInvalidStateOnBackspace, false],
  ['rules', '#auto-correct', (s) => s.autoCorrect, false],
  ['rules', '#auto-english', (s) => s.autoEnglish, false],
  ['rules', '#disable-in-games', (s) => s.disableInGames, false],
  ['rules', '#suggestions', (s) => s.suggestions, false],
  ['rules', '#quick-calc', (s) => s.quickCalcEnabled, false],
  ['rules', '#auto-capitalize', (s) => s.autoCapitalize, false],
  ['abbreviations', '#abbr-enabled', (s) => s.abbreviationsEnabled, false],
  ['advanced', '#enabled-toggle', (s) => s.enabled, false],
];

test('every control shows the stored settings and saves its change; untouched keys come back unchanged', async () => {
  const s = await session({ settings: { ...NOT_EDITED, inputMethod: 'viqr', outputEncoding: 'vni-windows', hotkey: { toggleLanguage: 'Ctrl+Space' }, osdPosition: 'center' } });
  const { page } = s;
  assert.deepEqual(await page.$$eval('input[type=radio]:checked', (els) => els.map((e) => e.value)), ['viqr', 'vni-windows', 'Ctrl+Space', 'center']);
  assert.deepEqual([await page.textContent('#cfg-method'), await page.textContent('#cfg-encoding'), await page.textContent('#cfg-hotkey')],
    ['VIQR', 'VNI Windows', 'Ctrl+Space']);
  assert.equal(await page.$$eval('input[type=checkbox]:checked', (els) => els.length), 10);
  assert.ok(!(await page.isChecked('#autostart-toggle')));

  // Notes each showing of the saved badge, which hides itself 2 s later.
  await page.evaluate(() => {
    window.badgeShown = 0;
    const badge = document.getElementById('save-badge');
    new MutationObserver(() => { if (!badge.classList.contains('hidden')) window.badgeShown += 1; })
      .observe(badge, { attributes: true, attributeFilter: ['class'] });
  });
  for (const [tab, control, read, expected] of CONTROLS) {
    if (!(await page.isVisible(`#panel-${tab}`))) await openTab(page, tab);
    await page.click(control);
    await until(async () => read(await s.stored()), expected, `${control} saved`);
  }
  const saved = await s.stored();
  for (const [key, value] of Object.entries(NOT_EDITED)) assert.deepEqual(saved[key], value, key);
  assert.equal(await page.textContent('#cfg-method'), 'VNI');
  assert.equal(await page.textContent('#cfg-encoding'), 'TCVN3');
  assert.equal(await page.textContent('#cfg-hotkey'), 'None');
  assert.ok(await page.evaluate(() => window.badgeShown) > 0);
  await s.close();
});

test('abbreviations: add, delete, import and export through the file dialogs; text shown as text', async () => {
  const s = await session({ settings: { abbreviations: [] } });
  const { page, host } = s;
  await openTab(page, 'abbreviations');
  assert.equal(await page.textContent('#abbr-list'), 'Chưa có từ gõ tắt nào');

  await page.click('#abbr-add-btn');
  await expectToast(page, 'Nhập đầy đủ từ viết tắt và cụm từ thay thế');

  await page.fill('#abbr-trigger', '  tv ');
  await page.fill('#abbr-replacement', ' <b>truyền</b> hình ');
  await page.press('#abbr-replacement', 'Enter');
  await expectToast(page, 'Đã thêm: tv → <b>truyền</b> hình');
  assert.deepEqual(await page.$$eval('#abbr-list .abbr-entry', (rows) => rows.map((r) => [r.children[0].textContent, r.children[2].textContent, r.querySelector('b') === null])),
    [['tv', '<b>truyền</b> hình', true]]);
  assert.equal(await page.inputValue('#abbr-trigger'), '');
  assert.equal(await page.evaluate(() => document.activeElement.id), 'abbr-trigger');
  assert.deepEqual((await s.stored())?.abbreviations, [{ trigger: 'tv', replacement: '<b>truyền</b> hình', enabled: true }]);

  await page.fill('#abbr-trigger', 'ko');
  await page.fill('#abbr-replacement', 'không');
  await page.click('#abbr-add-btn');
  await expectToast(page, 'Đã thêm: ko → không');
  await page.click('#abbr-list .abbr-entry:nth-child(1) .del-btn');
  await expectToast(page, 'Đã xóa');
  assert.deepEqual((await s.stored())?.abbreviations.map((a) => a.trigger), ['ko']);
  assert.equal(await page.getAttribute('#abbr-list .del-btn', 'title'), 'Xóa');

  // Export, then import a file of our own, then cancel both dialogs.
  const exported = (await host.control('file-path', { name: 'export.json' })).path;
  await host.control('queue-dialog', { kind: 'save', path: exported });
  await page.click('#abbr-export-btn');
  await expectToast(page, 'Đã xuất danh sách viết tắt thành công!');
  assert.deepEqual(JSON.parse(await host.control('read-file', { path: exported })), [{ trigger: 'ko', replacement: 'không', enabled: true }]);

  const list = [{ trigger: 'sg', replacement: 'Sài Gòn', enabled: true }, { trigger: 'hn', replacement: 'Hà Nội', enabled: false }];
  const imported = (await host.control('write-file', { name: 'import.json', text: JSON.stringify(list) })).path;
  await host.control('queue-dialog', { kind: 'open', path: imported });
  await page.click('#abbr-import-btn');
  await expectToast(page, 'Đã nhập danh sách viết tắt thành công!');
  assert.deepEqual(await page.$$eval('#abbr-list .abbr-entry', (rows) => rows.map((r) => r.children[0].textContent)), ['sg', 'hn']);
  assert.deepEqual((await s.stored())?.abbreviations, list);

  const bad = (await host.control('write-file', { name: 'bad.json', text: '{"trigger": "x"}' })).path;
  await host.control('queue-dialog', { kind: 'open', path: bad });
  await page.click('#abbr-import-btn');
  await page.waitForFunction(() => Array.from(document.querySelectorAll('.toast-error')).some((t) => t.textContent.startsWith('Lỗi khi nhập file: JSON parsing error (invalid format): ')));

  const shown = (await toasts(page)).length;
  await host.control('queue-dialog', { kind: 'open', path: null });
  await host.control('queue-dialog', { kind: 'save', path: null });
  await page.click('#abbr-import-btn');
  await page.click('#abbr-export-btn');
  await until(() => host.control('dialogs-asked'), [
    { kind: 'save', filterType: 'json' }, { kind: 'open', filterType: 'json' }, { kind: 'open', filterType: 'json' },
    { kind: 'open', filterType: 'json' }, { kind: 'save', filterType: 'json' },
  ], 'the cancelled dialogs');
  assert.ok((await toasts(page)).length <= shown);
  assert.equal((await s.stored())?.abbreviations.length, 2);

  // An export into a folder that is not there.
  const nowhere = exported.replace(/[^\\]+$/, 'Missing\\export.json');
  await host.control('queue-dialog', { kind: 'save', path: nowhere });
  await page.click('#abbr-export-btn');
  await expectToast(page, 'Lỗi khi xuất file: ' + ERRORS.exportNotWritten(nowhere));
  await s.close();
});

test('excluded applications: names are normalised, duplicates refused, a failed save puts the list back', async () => {
  const s = await session();
  const { page, host } = s;
  await openTab(page, 'advanced');
  await page.click('#exclude-app-add-btn');
  await expectToast(page, 'Vui lòng nhập tên tiến trình');

  await page.fill('#exclude-app-input', '  Code ');
  await page.press('#exclude-app-input', 'Enter');
  await expectToast(page, 'Đã thêm: code.exe');
  assert.deepEqual((await s.stored())?.excludedApps, ['code.exe']);
  assert.equal(await page.inputValue('#exclude-app-input'), '');
  for (const typed of ['CODE', 'code.exe', ' Code.EXE ']) {
    await page.fill('#exclude-app-input', typed);
    await page.click('#exclude-app-add-btn');
    await expectToast(page, 'Ứng dụng đã tồn tại trong danh sách');
  }
  await page.fill('#exclude-app-input', '<i>Game</i>');
  await page.click('#exclude-app-add-btn');
  await expectToast(page, 'Đã thêm: <i>game</i>.exe');
  const rows = () => page.$$eval('#exclude-app-list .abbr-entry', (els) => els.map((r) => r.children[0].textContent));
  assert.deepEqual(await rows(), ['code.exe', '<i>game</i>.exe']);

  // A failed save while adding: the page's list is as before, and so are its rows.
  await host.control('fail-settings-write', { on: true });
  await page.fill('#exclude-app-input', 'notepad');
  await page.click('#exclude-app-add-btn');
  await expectToast(page, 'Lỗi khi lưu: ' + ERRORS.settingsNotWritten);
  assert.deepEqual(await rows(), ['code.exe', '<i>game</i>.exe']);
  assert.equal(await page.inputValue('#exclude-app-input'), 'notepad');

  // A failed save while deleting: the name stays, in the page and in its rows.
  await page.click('#exclude-app-list .abbr-entry:nth-child(1) .del-btn');
  await expectToast(page, 'Lỗi khi xóa: ' + ERRORS.settingsNotWritten);
  assert.deepEqual(await rows(), ['code.exe', '<i>game</i>.exe']);
  await host.control('fail-settings-write', { on: false });

  // The next save stores exactly what the page shows.
  await page.click('#exclude-app-list .abbr-entry:nth-child(2) .del-btn');
  await expectToast(page, 'Đã xóa loại trừ: <i>game</i>.exe');
  assert.deepEqual((await s.stored())?.excludedApps, ['code.exe']);
  assert.deepEqual(await rows(), ['code.exe']);
  await page.click('#exclude-app-list .del-btn');
  await expectToast(page, 'Đã xóa loại trừ: code.exe');
  assert.equal(await page.textContent('#exclude-app-list'), 'Chưa có ứng dụng loại trừ nào');
  await s.close();
});

test('conversion tools: same encodings refused, clipboard and file converted, failures reported', async () => {
  const s = await session();
  const { page, host } = s;
  await openTab(page, 'tools');
  await page.click('#conv-clip-btn');
  await expectToast(page, 'Hai bảng mã giống nhau!');
  assert.ok(await page.isDisabled('#conv-file-btn'));

  await host.control('set-clipboard', { text: 'Tiếng Việt' });
  await page.selectOption('#conv-to-enc', 'COMPOSITE');
  await page.click('#conv-clip-btn');
  await expectToast(page, 'Chuyển mã clipboard thành công!');
  const clip = await host.control('get-clipboard');
  assert.notEqual(clip, 'Tiếng Việt');
  assert.equal(clip.normalize('NFC'), 'Tiếng Việt');
  assert.equal(await page.textContent('#conv-clip-btn'), 'Chuyển mã Clipboard');
  assert.ok(await page.isEnabled('#conv-clip-btn'));

  await host.control('fail-clipboard', { on: true });
  await page.click('#conv-clip-btn');
  await expectToast(page, 'Thất bại: ' + ERRORS.noClipboardText);
  assert.ok(await page.isEnabled('#conv-clip-btn'));
  await host.control('fail-clipboard', { on: false });

  await host.control('queue-dialog', { kind: 'open', path: null });
  await page.click('#conv-file-select-btn');
  await until(() => host.control('dialogs-asked'), [{ kind: 'open', filterType: 'text' }], 'the file dialog');
  assert.ok(await page.isDisabled('#conv-file-btn'));

  const file = (await host.control('write-file', { name: 'bài.txt', text: 'Người Việt' })).path;
  await host.control('queue-dialog', { kind: 'open', path: file });
  await page.click('#conv-file-select-btn');
  await page.waitForSelector('#conv-file-btn:enabled');
  assert.equal(await page.textContent('#conv-file-path-label'), file.slice(file.lastIndexOf('\\') + 1) + ' (' + file + ')');
  await page.click('#conv-file-btn');
  await expectToast(page, 'Chuyển mã file thành công!');
  const converted = await host.control('read-file', { path: file });
  assert.notEqual(converted, 'Người Việt');
  assert.equal(converted.normalize('NFC'), 'Người Việt');
  assert.equal(await page.textContent('#conv-file-btn'), 'Chuyển mã File');

  // A file dialog that could not be shown answers as a cancel: the chosen
  // file stays.
  await host.control('queue-dialog', { kind: 'open', fail: 5 });
  await page.click('#conv-file-select-btn');
  await until(async () => (await host.control('dialogs-asked')).length, 3, 'the failed dialog');
  await page.waitForSelector('#conv-file-btn:enabled');

  // A chosen file that is gone by the time it is converted.
  const gone = (await host.control('file-path', { name: 'gone.txt' })).path;
  await host.control('queue-dialog', { kind: 'open', path: gone });
  await page.click('#conv-file-select-btn');
  await page.waitForFunction((p) => document.getElementById('conv-file-path-label').textContent.endsWith('(' + p + ')'), gone);
  await page.click('#conv-file-btn');
  await expectToast(page, 'Thất bại: ' + ERRORS.fileNotFound);
  assert.ok(await page.isEnabled('#conv-file-btn'));

  await refuseCommand(s.context, 'select_open_file_dialog', 'no dialog');
  await page.click('#conv-file-select-btn');
  await expectToast(page, 'Lỗi chọn file: no dialog');
  await s.context.unrouteAll();

  await page.selectOption('#conv-from-enc', 'COMPOSITE');
  await page.click('#conv-file-btn');
  await expectToast(page, 'Hai bảng mã giống nhau!');
  await s.close();
});

test('the language follows the buttons and the hotkey, on both pages', async () => {
  const s = await session();
  const { page, host, context } = s;
  const osd = await openOsd(context, host);
  const language = () => page.evaluate(() => [document.getElementById('status-lang-text').textContent,
    document.getElementById('btn-vn').classList.contains('active'), document.getElementById('btn-en').classList.contains('active'),
    document.getElementById('status-dot').classList.contains('off'), document.getElementById('enabled-toggle').checked]);
  const VIETNAMESE = ['Chế độ tiếng Việt', true, false, false, true];
  const ENGLISH = ['Chế độ tiếng Anh', false, true, true, false];
  assert.deepEqual(await language(), VIETNAMESE);

  // Either button toggles. The page saves what the button switched; the
  // hotkey below comes once that save is in, as it comes after the click.
  const buttonSaved = page.waitForResponse((r) => r.url().endsWith('/__bridge/invoke')
    && r.request().postDataJSON()?.command === 'save_settings');
  await page.click('#btn-vn');
  await until(language, ENGLISH, 'English after a button');
  await until(async () => (await s.stored())?.enabled, false, 'enabled saved');
  await osd.waitForFunction(() => document.getElementById('name').textContent === 'English');
  assert.ok(!(await osd.$eval('#pill', (p) => p.classList.contains('vn'))));
  await buttonSaved;
  const log = await until(async () => {
    const lines = await host.control('js-log');
    return lines.includes('switchLang: toggle_language returned false') && lines;
  }, undefined, 'the reply logged');
  assert.deepEqual(log.slice(0, 1), ['DOMContentLoaded: main.js loaded']);
  assert.ok(log.includes('switchLang clicked: lang=vn'));

  // The hotkey moves the page and the switch, and saves nothing.
  await host.control('press-hotkey');
  await until(language, VIETNAMESE, 'Vietnamese after the hotkey');
  await osd.waitForFunction(() => document.getElementById('name').textContent === 'Tiếng Việt');
  assert.equal((await s.stored())?.enabled, false);

  // The next save stores it.
  await openTab(page, 'rules');
  await page.click('#suggestions');
  await until(async () => (await s.stored())?.enabled, true, 'enabled saved by the next save');

  // A switch whose save fails is reported and logged.
  await host.control('fail-settings-write', { on: true });
  await openTab(page, 'overview');
  await page.click('#btn-en');
  await expectToast(page, 'Lỗi: ' + ERRORS.settingsNotWritten);
  assert.ok((await host.control('js-log')).includes('switchLang error: ' + ERRORS.settingsNotWritten));
  await s.close();
});

// Holds back the events of the pages' event streams while `holdEvents()`,
// until `releaseEvents()`, as a slow stream would.
function holdableEvents() {
  const Original = window.EventSource;
  let holding = false;
  let held = [];
  window.holdEvents = () => { holding = true; };
  window.releaseEvents = () => {
    holding = false;
    const deliveries = held;
    held = [];
    deliveries.forEach((deliver) => deliver());
  };
  window.EventSource = class extends Original {
    set onmessage(handler) {
      super.onmessage = (message) => (holding ? held.push(() => handler(message)) : handler(message));
    }
  };
}

test("a button's answer heard after a later hotkey toggle leaves the page showing the keyboard's mode", async () => {
  const host = await startHost();
  const context = await browser.newContext({ reducedMotion: 'reduce' });
  await context.addInitScript(holdableEvents);
  const page = await openSettings(context, host);
  const language = () => page.evaluate(() => [document.getElementById('status-lang-text').textContent,
    document.getElementById('enabled-toggle').checked]);
  const keyboardMode = () => page.evaluate(() => window.nativeBridge.invoke('get_vietnamese_mode'));
  // The answer to the button's toggle_language is held back.
  let releaseAnswer;
  const answerHeld = new Promise((resolve) => { releaseAnswer = resolve; });
  await page.route('**/__bridge/invoke', async (route) => {
    if (route.request().postDataJSON().command !== 'toggle_language') return route.continue();
    const response = await route.fetch();
    await answerHeld;
    await route.fulfill({ response });
  });
  await page.click('#btn-vn');
  await until(language, ['Chế độ tiếng Anh', false], 'English, heard from the event');
  // The hotkey toggles back; its event is held back until the page has
  // heard the button's answer and saved it.
  await page.evaluate(() => window.holdEvents());
  assert.equal(await host.control('press-hotkey'), true);
  const saved = page.waitForResponse((r) => r.url().endsWith('/__bridge/invoke')
    && r.request().postDataJSON()?.command === 'save_settings');
  releaseAnswer();
  await saved;
  await page.evaluate(() => window.releaseEvents());
  // Whatever the order, the page ends showing the mode the keyboard side has.
  const mode = await keyboardMode();
  await until(language, [mode ? 'Chế độ tiếng Việt' : 'Chế độ tiếng Anh', mode], "the keyboard's mode");
  assert.equal(await keyboardMode(), mode);
  await context.close();
  await host.stop();
});

// The abbreviation commands hand the stored settings to the keyboard side,
// which sets a hotkey toggle back to the stored mode: the page shows the mode
// the keys then type, whichever way it went.
test('an abbreviation command that sets a hotkey toggle back moves the page with the keys', async () => {
  const ABBREVIATION_COMMANDS = [
    ['add', true, async (page) => {
      await page.fill('#abbr-trigger', 'hn');
      await page.fill('#abbr-replacement', 'Hà Nội');
      await page.click('#abbr-add-btn');
      await expectToast(page, 'Đã thêm: hn → Hà Nội');
    }],
    ['delete', true, async (page) => {
      await page.click('#abbr-list .abbr-entry:nth-child(1) .del-btn');
      await expectToast(page, 'Đã xóa');
    }],
    ['import', false, async (page, host) => {
      const list = (await host.control('write-file', { name: 'import.json', text: '[{"trigger":"sg","replacement":"Sài Gòn"}]' })).path;
      await host.control('queue-dialog', { kind: 'open', path: list });
      await page.click('#abbr-import-btn');
      await expectToast(page, 'Đã nhập danh sách viết tắt thành công!');
    }],
  ];
  for (const [name, stored, run] of ABBREVIATION_COMMANDS) {
    const s = await session({ settings: { enabled: stored } });
    const { page, host } = s;
    const shown = () => page.evaluate(() => [document.getElementById('status-lang-text').textContent,
      document.getElementById('enabled-toggle').checked]);
    const showing = (vietnamese) => [vietnamese ? 'Chế độ tiếng Việt' : 'Chế độ tiếng Anh', vietnamese];
    assert.equal(await host.control('press-hotkey'), !stored);
    await until(shown, showing(!stored), `${name}: the hotkey's mode shown`);
    await openTab(page, 'abbreviations');
    await run(page, host);
    assert.equal(await page.evaluate(() => window.nativeBridge.invoke('get_vietnamese_mode')), stored, name);
    await until(shown, showing(stored), `${name}: the restored mode shown`);
    await s.close();
  }
});

test('switching the input method off moves the language display to the saved mode', async () => {
  const s = await session();
  const { page } = s;
  await openTab(page, 'advanced');
  await page.click('#enabled-toggle');
  await until(async () => (await s.stored())?.enabled, false, 'enabled off saved');
  await openTab(page, 'overview');
  await page.waitForFunction(() => document.getElementById('status-lang-text').textContent === 'Chế độ tiếng Anh');
  assert.ok(await page.$eval('#btn-en', (b) => b.classList.contains('active')));
  await s.close();
});

test('a hotkey toggle in a game moves the display, while enabled keeps the switched mode', async () => {
  const s = await session();
  const { page, host } = s;
  await host.control('foreground', { game: true });
  assert.equal(await host.control('press-hotkey'), false);
  await page.waitForFunction(() => document.getElementById('status-lang-text').textContent === 'Chế độ tiếng Anh');
  await until(() => page.isChecked('#enabled-toggle'), false, 'enabled follows the switched mode');
  assert.equal(await host.control('press-hotkey'), true);
  await page.waitForFunction(() => document.getElementById('status-lang-text').textContent === 'Chế độ tiếng Việt');
  await until(() => page.isChecked('#enabled-toggle'), true, 'enabled back on');
  await openTab(page, 'rules');
  await page.click('#quick-calc');
  await until(async () => (await s.stored())?.quickCalcEnabled, false, 'the next save');
  assert.equal((await s.stored())?.enabled, true);
  await s.close();
});

test('two hotkey toggles whose answers arrive out of order leave the switch at the latest mode', async () => {
  const s = await session();
  const { page, host, context } = s;
  // The page asks for the switched mode on each toggle; the first answer is
  // held back until the second has reached the page.
  let asked = 0;
  let firstRead = false;
  let releaseFirst;
  const secondAnswered = new Promise((resolve) => { releaseFirst = resolve; });
  await context.route('**/__bridge/invoke', async (route) => {
    if (route.request().postDataJSON().command !== 'get_vietnamese_mode') return route.continue();
    asked += 1;
    const mine = asked;
    const response = await route.fetch();
    if (mine === 1) {
      firstRead = true;
      await secondAnswered;
    }
    await route.fulfill({ response });
    if (mine === 2) releaseFirst();
  });
  assert.equal(await host.control('press-hotkey'), false);
  await until(() => firstRead, true, 'the first toggle read the mode, English');
  assert.equal(await host.control('press-hotkey'), true);
  await until(async () => (await host.control('js-log')).includes('languageToggled: the answer to an earlier toggle came late and was left'),
    true, 'the late answer left');
  assert.ok(await page.isChecked('#enabled-toggle'));
  await context.unrouteAll();
  await openTab(page, 'rules');
  await page.click('#quick-calc');
  await until(async () => (await s.stored())?.quickCalcEnabled, false, 'the next save');
  assert.equal((await s.stored())?.enabled, true);
  await s.close();
});

// A page whose event stream the host refuses (as a full host answers 503)
// tries once more; when that fails too, it says that it no longer follows the
// language instead of showing a mode the keys may no longer type.
test('a refused event stream is tried again, and a page left without it says so', async () => {
  const NOT_FOLLOWING = 'Trang này không còn theo dõi việc chuyển ngôn ngữ: hãy đóng rồi mở lại cửa sổ cấu hình';
  for (const refusals of [1, Infinity]) {
    const host = await startHost();
    const context = await browser.newContext({ reducedMotion: 'reduce' });
    let refused = 0;
    await context.route('**/__bridge/events*', (route) => {
      if (refused >= refusals) return route.continue();
      refused += 1;
      return route.fulfill({ status: 503, contentType: 'text/plain; charset=utf-8', body: 'The program is not ready' });
    });
    const page = await context.newPage();
    await page.setViewportSize(MAIN_SIZE);
    await page.goto(await host.pageUrl('index.html'));
    await page.waitForSelector('body.motion-ready');
    if (refusals === 1) {
      await until(() => host.control('listening', { label: 'main', event: 'language-toggled' }), true, 'listening after the retry');
      assert.equal(await host.control('press-hotkey'), false);
      await page.waitForFunction(() => document.getElementById('status-lang-text').textContent === 'Chế độ tiếng Anh');
      assert.deepEqual(await toasts(page), []);
      assert.equal(await page.$('#status-note'), null);
    } else {
      await expectToast(page, 'Lỗi: Không mở được kênh sự kiện của Quillon. ' + NOT_FOLLOWING);
      assert.equal(await page.textContent('#status-note'), NOT_FOLLOWING);
      await screenshot(page, 'action-events-refused');
      assert.equal(refused, 2);
      assert.ok((await host.control('js-log')).includes('listen language-toggled failed again: Không mở được kênh sự kiện của Quillon'));
    }
    await context.close();
    await host.stop();
  }
});

test('autostart: saved with the registry; a failed step puts both back with only the error shown', async () => {
  const s = await session();
  const { page, host } = s;
  await openTab(page, 'advanced');
  await page.click('#autostart-toggle');
  await expectToast(page, 'Đã bật khởi động cùng Windows');
  assert.equal(await autostartOn(host), true);
  assert.equal((await s.stored())?.startWithOs, true);

  await host.control('fail-registry', { error: 5 });
  await page.click('#autostart-toggle');
  await expectToast(page, 'Lỗi: ' + ERRORS.registryDenied);
  assert.ok(await page.isChecked('#autostart-toggle'));
  await host.control('fail-registry', { error: 0 });
  assert.equal(await autostartOn(host), true);

  await host.control('fail-settings-write', { on: true });
  await page.click('#autostart-toggle');
  await expectToast(page, 'Lỗi lưu: ' + ERRORS.settingsNotWritten);
  await until(() => autostartOn(host), true, 'the registry put back');
  await host.control('fail-settings-write', { on: false });
  assert.ok(await page.isChecked('#autostart-toggle'));
  assert.ok(!(await toasts(page)).includes('Đã tắt khởi động cùng Windows'));

  await page.click('#autostart-toggle');
  await expectToast(page, 'Đã tắt khởi động cùng Windows');
  assert.equal(await autostartOn(host), false);
  assert.equal((await s.stored())?.startWithOs, false);
  await s.close();
});

test('a failed save is reported with its error', async () => {
  const s = await session();
  const { page, host } = s;
  await host.control('fail-settings-write', { on: true });
  await openTab(page, 'input-method');
  await page.click(radio('input-method', 'telex2'));
  await expectToast(page, 'Lỗi lưu: ' + ERRORS.settingsNotWritten);
  assert.equal(await page.textContent('#cfg-method'), 'Telex');
  await s.close();
});

test('without settings the page edits nothing, and autostart says so', async () => {
  const s = await session({ open: false });
  const { host, context } = s;
  await host.control('poison-app-state');
  const page = await openSettings(context, host);
  await expectToast(page, 'Không thể tải cấu hình: ' + ERRORS.poisonedLock);
  const before = await s.stored();
  await openTab(page, 'advanced');
  await page.click('#autostart-toggle');
  await expectToast(page, 'Lỗi: chưa tải được cấu hình');
  assert.ok(!(await page.isChecked('#autostart-toggle')));
  assert.equal(await autostartOn(host), false);
  await page.fill('#exclude-app-input', 'code');
  await page.click('#exclude-app-add-btn');
  await page.click('#enabled-toggle');
  await openTab(page, 'rules');
  await page.click('#quick-calc');
  assert.deepEqual(await s.stored(), before);
  assert.equal(await page.textContent('#exclude-app-list'), 'Chưa có ứng dụng loại trừ nào');
  await s.close();
});

test('version, elevation, restart and exit', async () => {
  let s = await session();
  let { page, host } = s;
  assert.equal(await page.textContent('#version-label'), VERSION);
  assert.equal(await page.textContent('#about-version'), `Phiên bản ${VERSION}`);
  await openTab(page, 'advanced');
  await page.waitForFunction(() => document.getElementById('admin-status-text').textContent === 'Quyền User (Hạn chế)');
  assert.equal(await page.$eval('#admin-status-text', (e) => getComputedStyle(e).color), 'rgb(255, 149, 0)');
  assert.ok(await page.isVisible('#admin-btn'));
  await host.control('elevation', { startAnswer: 5 });
  await page.click('#admin-btn');
  await expectToast(page, 'Không thể khởi động lại: ' + ERRORS.elevatedStartDenied);

  await host.control('show-window', { label: 'main' });
  await page.click('#exit-btn');
  await until(async () => (await host.control('window', { label: 'main' })).visible, false, 'the settings window hidden');
  await s.close();

  s = await session({ elevated: true });
  ({ page } = s);
  await openTab(page, 'advanced');
  await page.waitForFunction(() => document.getElementById('admin-status-text').textContent === 'Quyền Administrator (Đầy đủ)');
  assert.equal(await page.$eval('#admin-status-text', (e) => getComputedStyle(e).color), 'rgb(52, 199, 89)');
  assert.ok(!(await page.isVisible('#admin-btn')));
  await s.close();

  s = await session({ open: false });
  await refuseCommand(s.context, 'is_running_as_admin', 'no answer');
  page = await openSettings(s.context, s.host);
  await page.waitForFunction((t) => document.getElementById('admin-status-text').textContent === t, 'Lỗi kiểm tra quyền: no answer');
  await s.close();
});
