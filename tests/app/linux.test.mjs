// quillon on Linux as a person meets it: the settings file on disk that a
// restart reads again, the settings window in a browser (a stand-in browser
// program that notes how it was started and stays until it is ended), opened
// again with a fresh address, closed by "Thoát Quillon" and by the program's
// end, the elevated restart that Linux does not have, the terminal's messages
// and keys, and the ways to stop the program from outside.

import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { chromium } from 'playwright-core';
import { QUILLON, startProgram, until, VERSION, WAIT_MS, sharedFolder } from './program.mjs';

const EXECUTABLE = process.env.CHROMIUM || '/usr/bin/chromium';
const NOBODY = 65534;
const STALE_PAGE = 'Địa chỉ này không còn dùng được';
// On Linux there is no tray: the refusal names the terminal's Ctrl+O, which plays "Cấu hình".
const EARLIER_RUN = 'lần chạy trước của Quillon. Hãy đóng thẻ này và mở lại bằng Ctrl+O ("Cấu hình") trong terminal của quillon.';
const NO_ELEVATED_RESTART = 'Không thể khởi động lại: trên Linux Quillon không tự chạy lại với quyền quản trị; hãy thoát rồi chạy nó bằng root (sudo).';
const NO_AUTOSTART = 'Lỗi: trên Linux Quillon không tự khởi động cùng hệ thống; nếu cần, hãy tự thêm lệnh quillon vào các chương trình tự khởi động của môi trường desktop.';

let browser;
const running = new Set();
before(async () => { browser = await chromium.launch({ executablePath: EXECUTABLE, headless: true }); });
after(async () => {
  await Promise.all([...running].map((program) => program.end()));
  await browser?.close();
});

async function start(options) {
  const program = await startProgram(options);
  running.add(program);
  return program;
}

const folder = () => sharedFolder('quillon-linux-');

// A stand-in browser: each start adds a line to `launches` (its process id and
// its arguments, tab-separated), then it stays until ended, or fails at once.
function standInBrowser(dir, { fail = false } = {}) {
  const file = path.join(dir, fail ? 'failing-browser' : 'browser');
  const body = fail
    ? 'echo "[1:1:ERROR:zygote.cc(1)] Running as root without --no-sandbox is not supported." >&2\nexit 1\n'
    : `line=$({ printf '%s' "$$"; printf '\\t%s' "$@"; })\nprintf '%s\\n' "$line" >> "${dir}/launches"\nexec sleep 100000\n`;
  fs.writeFileSync(file, `#!/bin/sh\n${body}`, { mode: 0o755 });
  return file;
}

function launches(dir) {
  const file = path.join(dir, 'launches');
  if (!fs.existsSync(file)) return [];
  // A line still being written has no line end yet.
  return fs.readFileSync(file, 'utf8').split('\n').slice(0, -1).map((line) => {
    const [pid, ...args] = line.split('\t');
    return { pid: Number(pid), args, url: (args.find((a) => a.startsWith('--app=')) || '').slice(6) };
  });
}

const alive = (pid) => { try { process.kill(pid, 0); return true; } catch { return false; } };
const launchCount = (dir, count, what) => until(() => launches(dir).length >= count && launches(dir)[count - 1], undefined, what);
const gone = (pid, what) => until(() => !alive(pid), undefined, what);

async function openPage(url) {
  const context = await browser.newContext({ viewport: { width: 780, height: 520 }, reducedMotion: 'reduce' });
  const page = await context.newPage();
  page.setDefaultTimeout(WAIT_MS);
  await page.goto(url);
  await page.waitForSelector('body.motion-ready');
  return page;
}

async function openTab(page, tab) {
  await page.click(`#tabs [data-tab="${tab}"]`);
  await page.waitForSelector(`#panel-${tab}.active`);
}

const toastShown = (page, text) => page.waitForFunction(
  (t) => Array.from(document.querySelectorAll('#toast-box .toast')).some((el) => el.textContent === t), text);

const storedSettings = (file) => { try { return JSON.parse(fs.readFileSync(file, 'utf8')); } catch { return null; } };

test('a change made in the page survives quitting and starting again with the same settings file', async () => {
  const dir = folder();
  const file = path.join(dir, 'settings.json');
  const first = await start({ control: false, lockDir: dir, args: ['--settings', file] });
  const page = await openPage(first.url);
  await openTab(page, 'input-method');
  await page.click('label:has(> input[name="input-method"][value="vni"])');
  await until(() => storedSettings(file)?.inputMethod, 'vni', 'the change saved in the file');
  assert.deepEqual(fs.readdirSync(dir).filter((name) => name.startsWith('settings')), ['settings.json']);
  // Run as root, the program is elevated: the page has no admin button.
  await openTab(page, 'advanced');
  await page.waitForFunction(() => document.getElementById('admin-status-text').textContent === 'Quyền Administrator (Đầy đủ)');
  assert.ok(!(await page.isVisible('#admin-btn')));

  first.child.kill('SIGTERM');
  assert.equal(await first.exitCode(), 0);
  // The page of the ended program says so in Vietnamese.
  await openTab(page, 'input-method');
  await page.click('label:has(> input[name="input-method"][value="telex"])');
  await toastShown(page, 'Lỗi lưu: Không liên lạc được với Quillon (chương trình đã thoát?)');

  const second = await start({ control: false, lockDir: dir, port: Number(new URL(first.url).port), args: ['--settings', file] });
  const again = await openPage(second.url);
  assert.ok(await again.isChecked('input[name="input-method"][value="vni"]'));
  assert.equal(await again.textContent('#cfg-method'), 'VNI');
  // The page left over from the first run is refused with a text that says what to do.
  await page.click('label:has(> input[name="input-method"][value="viqr"])');
  await page.waitForFunction((t) => Array.from(document.querySelectorAll('#toast-box .toast')).some((el) => el.textContent.includes(t)), EARLIER_RUN);
  assert.equal(storedSettings(file).inputMethod, 'vni');
  await page.context().close();
  await again.context().close();
  await second.end();
});

test('as root the settings window opens with its flags; shown again it opens with a fresh address; "Thoát Quillon" and the end close it', async () => {
  const dir = folder();
  // The profile's own preferences stay; the offer to translate the page is turned off.
  const preferences = path.join(dir, 'config/quillon/chromium/Default/Preferences');
  fs.mkdirSync(path.dirname(preferences), { recursive: true });
  fs.writeFileSync(preferences, JSON.stringify({ kept: { value: 1 }, translate: { enabled: true } }));
  const program = await start({ lockDir: dir, browser: standInBrowser(dir), env: { DISPLAY: ':99' } });
  const opened = await launchCount(dir, 1, 'the first window');
  assert.deepEqual(JSON.parse(fs.readFileSync(preferences, 'utf8')), { kept: { value: 1 }, translate: { enabled: false } });
  const flags = opened.args.filter((a) => !a.startsWith('--app='));
  assert.deepEqual(flags, [
    `--user-data-dir=${dir}/config/quillon/chromium`, '--window-size=780,520', '--no-first-run',
    '--no-default-browser-check', '--lang=vi', '--disable-features=Translate,TranslateUI', '--no-sandbox', '--test-type',
  ]);
  assert.ok(opened.url.startsWith(`${program.origin}/__launch?secret=`), opened.url);
  assert.notEqual(opened.url, program.url);

  await program.control('close-window', { label: 'main' });
  await gone(opened.pid, 'the window closed by its close box');
  await program.control('tray-menu', { id: 'show' });
  const reopened = await launchCount(dir, 2, 'the window shown again');
  assert.notEqual(reopened.url, opened.url);
  assert.ok(alive(reopened.pid));

  // The page of the window: its "Thoát Quillon" closes the window.
  const page = await openPage(reopened.url);
  await openTab(page, 'advanced');
  await page.click('#exit-btn');
  await gone(reopened.pid, 'the window closed by "Thoát Quillon"');
  assert.equal((await program.control('window', { label: 'main' })).visible, false);
  const spent = await page.context().newPage();
  await spent.goto(reopened.url);
  const spentText = await spent.textContent('body');
  assert.match(spentText, new RegExp(STALE_PAGE));
  assert.ok(spentText.endsWith('bằng Ctrl+O ("Cấu hình") trong terminal của quillon.'), spentText);
  await page.context().close();

  await program.control('tray-icon', { button: 'left', released: true });
  const last = await launchCount(dir, 3, 'the window shown from the tray icon');
  await program.control('tray-menu', { id: 'quit' }).catch(() => null);
  assert.equal(await program.exitCode(), 0);
  assert.ok(!alive(last.pid), 'the program\'s end closed its window');
});

test('as another user: no sandbox flag, and the admin button answers that Linux has no elevated restart while the program goes on', async () => {
  const dir = folder();
  const file = path.join(dir, 'settings.json');
  const program = await start({
    control: false, lockDir: dir, browser: standInBrowser(dir), uid: NOBODY, gid: NOBODY,
    env: { DISPLAY: ':99', HOME: dir }, args: ['--settings', file],
  });
  const opened = await launchCount(dir, 1, 'the window');
  assert.ok(!opened.args.includes('--no-sandbox'), JSON.stringify(opened.args));
  assert.ok(opened.args.includes('--window-size=780,520'), JSON.stringify(opened.args));

  const page = await openPage(program.url);
  await openTab(page, 'advanced');
  await page.waitForFunction(() => document.getElementById('admin-status-text').textContent === 'Quyền User (Hạn chế)');
  await page.click('#admin-btn');
  await toastShown(page, NO_ELEVATED_RESTART);
  assert.equal(program.child.exitCode, null);
  assert.equal(await page.evaluate(() => window.nativeBridge.invoke('get_version')), VERSION);
  await page.context().close();

  program.child.kill('SIGTERM');
  assert.equal(await program.exitCode(), 0);
  assert.ok(!alive(opened.pid), 'SIGTERM closed the window');
});

test('"Khởi động cùng Windows" says that Linux has none, and a stored startWithOs costs no other setting', async () => {
  const dir = folder();
  const file = path.join(dir, 'settings.json');
  // As a file brought from Windows may have it: the refused autostart at the start loses nothing.
  fs.writeFileSync(file, JSON.stringify({ inputMethod: 'vni', startWithOs: true }));
  const program = await start({ control: false, lockDir: dir, args: ['--settings', file] });
  const page = await openPage(program.url);
  assert.equal(await page.textContent('#cfg-method'), 'VNI');
  await openTab(page, 'advanced');
  assert.ok(await page.isChecked('#autostart-toggle'));

  await page.click('#autostart-toggle');
  await toastShown(page, 'Đã tắt khởi động cùng Windows');
  await until(() => storedSettings(file)?.startWithOs, false, 'the switch stored off');
  await page.click('#autostart-toggle');
  await toastShown(page, NO_AUTOSTART);
  assert.ok(!(await page.isChecked('#autostart-toggle')));
  assert.ok(!(await page.evaluate(() => Array.from(document.querySelectorAll('#toast-box .toast')).some((el) => el.textContent === 'Đã bật khởi động cùng Windows'))));
  assert.equal(await page.evaluate(() => window.nativeBridge.invoke('set_autostart', { enabled: true }).catch((e) => 'refused: ' + e)),
    'refused: ' + NO_AUTOSTART.slice('Lỗi: '.length));
  assert.deepEqual([storedSettings(file).inputMethod, storedSettings(file).startWithOs], ['vni', false]);

  // A save that carries startWithOs stores it with everything else.
  const settings = await page.evaluate(() => window.nativeBridge.invoke('get_settings'));
  await page.evaluate((s) => window.nativeBridge.invoke('save_settings', { newSettings: s }), { ...settings, inputMethod: 'viqr', startWithOs: true });
  assert.deepEqual([storedSettings(file).inputMethod, storedSettings(file).startWithOs], ['viqr', true]);
  await page.context().close();
  await program.end();
});

test('a missing browser, a failing one and no display are told on the terminal with an address to open by hand', async () => {
  const address = /open the settings page by hand: (http:\/\/127\.0\.0\.1:\d+\/__launch\?secret=[0-9a-f]+)/;
  const cases = [
    ['/nonexistent/chromium', {}, /quillon: Chromium could not be started \(\/nonexistent\/chromium: No such file or directory\)/],
    ['failing', {}, /quillon: Chromium ended with exit status 1 \(\[1:1:ERROR:zygote\.cc\(1\)\] Running as root without --no-sandbox is not supported\.\)/],
  ];
  for (const [name, env, told] of cases) {
    const dir = folder();
    const browserPath = name === 'failing' ? standInBrowser(dir, { fail: true }) : name;
    const program = await start({ control: false, lockDir: dir, browser: browserPath, env: { DISPLAY: ':99', ...env }, args: ['--settings', path.join(dir, 's.json')] });
    const line = await until(() => program.errors().split('\n').find((l) => told.test(l)), undefined, `the message for ${name}`);
    const page = await openPage(address.exec(line)[1]);
    assert.equal(await page.textContent('#version-label'), VERSION);
    await page.context().close();
    assert.equal(program.child.exitCode, null);
    await program.end();
  }

  const dir = folder();
  const program = await start({ control: false, lockDir: dir, browser: standInBrowser(dir), env: { DISPLAY: '', WAYLAND_DISPLAY: '' }, args: ['--settings', path.join(dir, 's.json')] });
  await until(() => program.errors().includes('quillon: there is no display (DISPLAY is not set), so no Chromium window opens: open the address above in a browser'), undefined, 'the no-display message');
  assert.deepEqual(launches(dir), []);
  await program.end();
});

test('without a terminal a broken settings file is told on standard error too, named once by its own name', async () => {
  const dir = folder();
  const file = path.join(dir, 'mine.json');
  fs.writeFileSync(file, '{\n  "inputMethod": 3\n}\n');
  const program = await start({ control: false, lockDir: dir, args: ['--settings', file] });
  const line = await until(() => program.errors().split('\n').find((l) => l.includes('is not a valid settings record')), undefined, 'the settings message');
  assert.ok(line.startsWith(`quillon: ${file} is not a valid settings record: `), line);
  assert.ok(line.endsWith(`; Quillon starts with the default settings (the first change saved keeps the file as ${file}.bak)`), line);
  assert.match(line, / at line 2 column \d+; /);
  assert.ok(!line.includes('settings.json'), line);
  await program.end();
});

test('SIGINT quits as "Thoát" does, and without a terminal so does the end of standard input', async () => {
  const dir = folder();
  const program = await start({ control: false, lockDir: dir, browser: standInBrowser(dir), env: { DISPLAY: ':99' }, args: ['--settings', path.join(dir, 's.json')] });
  const opened = await launchCount(dir, 1, 'the window');
  program.child.kill('SIGINT');
  assert.equal(await program.exitCode(), 0);
  assert.ok(!alive(opened.pid));

  const piped = await start({ control: false, stdin: 'pipe', args: ['--settings', path.join(dir, 's.json')] });
  assert.match(piped.errors() + await until(() => piped.errors(), undefined, 'the no-terminal line'), /no typing pad; quillon runs until SIGTERM or SIGINT or until its standard input closes/);
  piped.child.stdin.end();
  assert.equal(await piped.exitCode(), 0);
});

// Stand-ins for zenity and xclip on PATH: the dialog answers the path in
// `answer` (or cancels without it), the clipboard is the file `clipboard`.
function standInDesktopTools(dir) {
  const bin = path.join(dir, 'bin');
  fs.mkdirSync(bin);
  fs.writeFileSync(path.join(bin, 'zenity'), `#!/bin/sh
printf '%s\\n' "$*" >> "${dir}/dialogs"
[ -f "${dir}/answer" ] || exit 1
cat "${dir}/answer"
`, { mode: 0o755 });
  fs.writeFileSync(path.join(bin, 'xclip'), `#!/bin/sh
case "$1" in
  -out) [ -f "${dir}/clipboard" ] || exit 1; cat "${dir}/clipboard" ;;
  -in) cat > "${dir}/clipboard" ;;
esac
`, { mode: 0o755 });
  return { PATH: `${bin}:${process.env.PATH}`, DISPLAY: ':99' };
}

test('the file dialogs are the desktop\'s (zenity) and the clipboard converter works on the desktop\'s clipboard (xclip)', async () => {
  const dir = folder();
  const program = await start({ control: false, lockDir: dir, env: standInDesktopTools(dir), args: ['--settings', path.join(dir, 's.json')] });
  const page = await openPage(program.url);
  const invoke = (command, args) => page.evaluate(([c, a]) => window.nativeBridge.invoke(c, a).catch((e) => ({ error: String(e) })), [command, args]);

  const exported = path.join(dir, 'mine.json');
  fs.writeFileSync(path.join(dir, 'answer'), exported + '\n');
  assert.equal(await invoke('select_save_file_dialog', { filterType: 'json' }), exported);
  assert.equal(await invoke('export_abbreviations', { filePath: exported }), null);
  assert.ok(Array.isArray(JSON.parse(fs.readFileSync(exported, 'utf8'))));
  fs.rmSync(path.join(dir, 'answer'));
  assert.equal(await invoke('select_open_file_dialog', { filterType: 'text' }), null);
  assert.deepEqual(fs.readFileSync(path.join(dir, 'dialogs'), 'utf8').split('\n').filter(Boolean), [
    '--file-selection --save --confirm-overwrite --title=Quillon: lưu file --file-filter=JSON Files (*.json) | *.json --file-filter=All Files | *',
    '--file-selection --title=Quillon: chọn file --file-filter=Text Files (*.txt, *.rtf) | *.txt *.rtf --file-filter=All Files | *',
  ]);

  fs.writeFileSync(path.join(dir, 'clipboard'), 'Tiếng Việt');
  assert.equal(await invoke('convert_clipboard', { fromEnc: 'UNICODE', toEnc: 'COMPOSITE' }), null);
  assert.equal(fs.readFileSync(path.join(dir, 'clipboard'), 'utf8'), 'Tiếng Việt'.normalize('NFD'));

  // "Chọn File..." names the chosen file by its last component, then the whole path.
  const chosen = path.join(dir, 'notes.txt');
  fs.writeFileSync(path.join(dir, 'answer'), chosen + '\n');
  await openTab(page, 'tools');
  await page.click('#conv-file-select-btn');
  await page.waitForSelector('#conv-file-btn:enabled');
  assert.equal(await page.textContent('#conv-file-path-label'), `notes.txt (${chosen})`);
  await page.context().close();
  await program.end();
});

test('without a display the file dialogs answer as cancelled and the terminal says why once', async () => {
  const dir = folder();
  const program = await start({ control: false, lockDir: dir, env: { ...standInDesktopTools(dir), DISPLAY: '', WAYLAND_DISPLAY: '' }, args: ['--settings', path.join(dir, 's.json')] });
  fs.writeFileSync(path.join(dir, 'answer'), path.join(dir, 'x.json') + '\n');
  const page = await openPage(program.url);
  for (const kind of ['select_open_file_dialog', 'select_save_file_dialog']) {
    assert.equal(await page.evaluate((c) => window.nativeBridge.invoke(c, { filterType: 'json' }), kind), null);
  }
  const told = 'quillon: there is no display (DISPLAY is not set), so the file dialogs of the settings page answer as cancelled';
  assert.equal(program.errors().split('\n').filter((line) => line === told).length, 1);
  assert.ok(!fs.existsSync(path.join(dir, 'dialogs')));
  await page.context().close();
  await program.end();
});

// quillon on a pseudo-terminal (through script(1)), typed into by the test.
function onTerminal(args, env) {
  // exec, since a shell such as dash stays between script(1) and quillon otherwise.
  const line = 'exec ' + [QUILLON, ...args].map((a) => `'${a.replace(/'/g, "'\\''")}'`).join(' ');
  const child = spawn('script', ['-qfec', line, '/dev/null'], { env: { ...process.env, ...env }, stdio: ['pipe', 'pipe', 'pipe'] });
  let out = '';
  child.stdout.on('data', (d) => { out += d; });
  child.stderr.on('data', (d) => { out += d; });
  const ended = new Promise((resolve) => child.on('close', (code) => resolve(code)));
  running.add({ end: async () => { if (child.exitCode === null) child.kill('SIGKILL'); await ended; } });
  return { child, output: () => out, ended };
}

test('on a terminal: a broken settings file is named with the reader\'s error, Ctrl+O shows the window again, a second quillon says it runs, Ctrl+Q quits', async () => {
  const dir = folder();
  const file = path.join(dir, 'settings.json');
  fs.writeFileSync(file, '{\n  "inputMethod": "vni",\n');
  const args = ['--page-port', '0', '--instance-lock', path.join(dir, 'quillon.lock'), '--settings', file, '--browser', standInBrowser(dir)];
  const env = { DISPLAY: ':99', XDG_CONFIG_HOME: path.join(dir, 'config'), QUILLON_CONTROL_SECRET: '' };
  const pad = onTerminal(args, env);
  await until(() => pad.output().includes(`quillon: ${file} is not a valid settings record: `), undefined, 'the settings message');
  assert.match(pad.output(), / at line 3 column \d+; Quillon starts with the default settings/);
  const first = await launchCount(dir, 1, 'the window');
  await until(() => pad.output().includes('Ctrl+O shows the settings window'), undefined, 'the pad\'s banner');
  assert.equal(fs.readFileSync(file, 'utf8'), '{\n  "inputMethod": "vni",\n', 'the broken file is left as it is');

  pad.child.stdin.write('\x0f');
  const second = await launchCount(dir, 2, 'the window shown again by Ctrl+O');
  assert.notEqual(second.url, first.url);
  await gone(first.pid, 'the earlier window');

  const other = onTerminal(args, env);
  assert.equal(await other.ended, 0);
  assert.match(other.output(), /quillon: Quillon is already running; this one ends/);

  pad.child.stdin.write('\x11');
  assert.equal(await pad.ended, 0);
  assert.ok(!alive(second.pid));
});

test('on a terminal, SIGTERM ends the pad\'s last row, so that what the shell prints next starts on a line of its own', async () => {
  const dir = folder();
  const args = ['--page-port', '0', '--instance-lock', path.join(dir, 'quillon.lock'), '--settings', path.join(dir, 's.json'), '--no-browser'];
  const pad = onTerminal(args, { XDG_CONFIG_HOME: path.join(dir, 'config'), QUILLON_CONTROL_SECRET: '' });
  await until(() => pad.output().includes('Ctrl+Q quits'), undefined, 'the pad\'s banner');
  pad.child.stdin.write('Tieengs');
  await until(() => pad.output().includes('Tiếng'), undefined, 'the typed word');
  // script(1)'s one child is quillon.
  const quillon = Number(fs.readFileSync(`/proc/${pad.child.pid}/task/${pad.child.pid}/children`, 'utf8').trim());
  process.kill(quillon, 'SIGTERM');
  assert.equal(await pad.ended, 0);
  // The terminal turns the line feed into a carriage return and a line feed.
  assert.match(pad.output(), /Tiếng\r+\n$/, JSON.stringify(pad.output().slice(-40)));
});

// A zenity that never answers, as a dialog a person leaves open: each start
// notes its process id and that of a helper it leaves holding its output.
function neverAnsweringZenity(dir) {
  const bin = path.join(dir, 'bin');
  fs.mkdirSync(bin);
  fs.writeFileSync(path.join(bin, 'zenity'), `#!/bin/sh
sleep 100000 &
printf '%s %s\\n' "$$" "$!" >> "${dir}/zenity"
wait
`, { mode: 0o755 });
  return { PATH: `${bin}:${process.env.PATH}`, DISPLAY: ':99' };
}

const zenityPids = (dir) => {
  const file = path.join(dir, 'zenity');
  return fs.existsSync(file) ? fs.readFileSync(file, 'utf8').split(/\s+/).filter(Boolean).map(Number) : [];
};

// Running, and not merely left unreaped by whoever inherited it.
const runs = (pid) => {
  try { return fs.readFileSync(`/proc/${pid}/stat`, 'utf8').replace(/^.*\) /s, '')[0] !== 'Z'; } catch { return false; }
};

test('quitting while a file dialog is open ends the dialog and the program at once', async () => {
  const cases = [['SIGTERM'], ['Ctrl+Q', '\x11'], ['Ctrl+C', '\x03']];
  for (const [quit, key] of cases) {
    const dir = folder();
    const env = { ...neverAnsweringZenity(dir), XDG_CONFIG_HOME: path.join(dir, 'config'), QUILLON_CONTROL_SECRET: '' };
    const args = ['--settings', path.join(dir, 's.json')];
    let url;
    let ended;
    let quitNow;
    if (key) {
      const pad = onTerminal(['--page-port', '0', '--instance-lock', path.join(dir, 'quillon.lock'), '--no-browser', ...args], env);
      await until(() => pad.output().includes('Ctrl+Q quits'), undefined, 'the pad\'s banner');
      url = /Quillon settings page: (\S+)/.exec(pad.output())[1];
      ended = pad.ended;
      quitNow = () => pad.child.stdin.write(key);
    } else {
      const program = await start({ control: false, lockDir: dir, env, args });
      url = program.url;
      ended = program.exitCode().catch((error) => String(error));
      quitNow = () => program.child.kill(quit);
    }
    const page = await openPage(url);
    page.evaluate(() => { window.nativeBridge.invoke('select_open_file_dialog', { filterType: 'json' }).catch(() => null); });
    const pids = await until(() => zenityPids(dir).length === 2 && zenityPids(dir), undefined, `the dialog open (${quit})`);
    quitNow();
    const bound = new Promise((resolve) => { setTimeout(() => resolve(`still running after ${WAIT_MS} ms`), WAIT_MS).unref(); });
    assert.equal(await Promise.race([ended, bound]), 0, quit);
    await until(() => pids.every((pid) => !runs(pid)), true, `the dialog's processes gone (${quit})`);
    await page.context().close();
  }
});

test('on a terminal with a display, Ctrl+O also prints a fresh address that opens the page by hand', async () => {
  const dir = folder();
  const args = ['--page-port', '0', '--instance-lock', path.join(dir, 'quillon.lock'), '--settings', path.join(dir, 's.json'), '--browser', standInBrowser(dir)];
  const pad = onTerminal(args, { DISPLAY: ':99', XDG_CONFIG_HOME: path.join(dir, 'config'), QUILLON_CONTROL_SECRET: '' });
  const addresses = () => [...pad.output().matchAll(/Quillon settings page: (\S+)/g)].map((found) => found[1]);
  await until(() => pad.output().includes('Ctrl+O shows the settings window'), undefined, 'the pad\'s banner');
  const first = await launchCount(dir, 1, 'the window');
  pad.child.stdin.write('\x0f');
  const second = await launchCount(dir, 2, 'the window shown again by Ctrl+O');
  const printed = await until(() => addresses().length >= 2 && addresses(), undefined, 'a second address');
  assert.equal(new Set([...printed, first.url, second.url]).size, printed.length + 2, 'every address is fresh');
  const page = await openPage(printed[1]);
  assert.equal(await page.textContent('#version-label'), '0.1.3');
  await page.context().close();
  pad.child.stdin.write('\x11');
  assert.equal(await pad.ended, 0);
});

test('on a terminal, the program\'s memory stays flat over 20 000 language toggles', async () => {
  const dir = folder();
  const args = ['--page-port', '0', '--instance-lock', path.join(dir, 'quillon.lock'), '--settings', path.join(dir, 's.json'), '--no-browser'];
  const pad = onTerminal(args, { XDG_CONFIG_HOME: path.join(dir, 'config'), QUILLON_CONTROL_SECRET: '' });
  await until(() => pad.output().includes('Ctrl+Q quits'), undefined, 'the pad\'s banner');
  const quillon = Number(fs.readFileSync(`/proc/${pad.child.pid}/task/${pad.child.pid}/children`, 'utf8').trim());
  const residentKb = () => Number(/VmRSS:\s+(\d+)/.exec(fs.readFileSync(`/proc/${quillon}/status`, 'utf8'))[1]);
  const mark = () => (pad.output().match(/\[(VI|EN)\]/g) || []).pop();
  // Ctrl+Space plays the hotkey; an odd count of toggles changes the mark
  // once all of them went through.
  const toggle = async (count, ending) => {
    pad.child.stdin.write('\x00'.repeat(count));
    await until(mark, ending, `the mark after ${count} toggles`);
  };
  await toggle(1001, '[EN]');
  const before = residentKb();
  await toggle(20001, '[VI]');
  // Generous: about 0.4 KB a toggle, where a record of each one kept them all.
  const growth = residentKb() - before;
  assert.ok(growth < 8192, `grew by ${growth} kB over 20 000 toggles`);
  pad.child.stdin.write('\x11');
  assert.equal(await pad.ended, 0);
});
