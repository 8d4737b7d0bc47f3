// The whole program: quillon serves both pages, Chromium opens them, every
// command answers through nativeBridge.invoke, the language hotkey reaches
// both pages as events, a second instance ends at once, and "Thoát" ends it.

import { test, after, before } from 'node:test';
import assert from 'node:assert/strict';
import { chromium } from 'playwright-core';
import { startProgram, until, VERSION, WAIT_MS } from './program.mjs';

const EXECUTABLE = process.env.CHROMIUM || '/usr/bin/chromium';

let program;
let browser;
let main;
let osd;

async function openPage(url) {
  const page = await browser.newPage();
  page.setDefaultTimeout(WAIT_MS);
  await page.goto(url);
  await page.waitForFunction(() => typeof window.nativeBridge === 'object');
  // Every event the page hears, in order.
  await page.evaluate(async () => {
    window.heard = [];
    for (const name of ['language-toggled', 'show-osd']) {
      await window.nativeBridge.listen(name, (event) => window.heard.push([name, event.payload]));
    }
  });
  return page;
}

function invoke(page, command, args) {
  return page.evaluate(
    async ([c, a]) => {
      try {
        return { ok: await window.nativeBridge.invoke(c, a) };
      } catch (error) {
        return { error: String(error) };
      }
    },
    [command, args],
  );
}

before(async () => {
  program = await startProgram();
  assert.ok(program.url, program.errors());
  browser = await chromium.launch({ executablePath: EXECUTABLE, headless: true });
  main = await openPage(program.url);
  osd = await openPage(await program.control('launch-url', { label: 'osd' }));
});

after(async () => {
  await browser?.close();
  await program?.end();
});

test('the hotkey reaches both pages as language-toggled and show-osd', async () => {
  const mode = await program.control('press-hotkey');
  assert.equal(mode, false);
  for (const page of [main, osd]) {
    const heard = await until(async () => {
      const events = await page.evaluate(() => window.heard);
      return events.length >= 2 && events;
    }, undefined, 'both events');
    assert.deepEqual(heard, [['language-toggled', false], ['show-osd', false]]);
  }
  assert.equal((await program.control('state')).tray.picture, 'english');
  await program.control('press-hotkey');
});

test('an abbreviation command after a hotkey toggle sets the stored mode back, and both pages hear it', async () => {
  for (const page of [main, osd]) await page.evaluate(() => { window.heard = []; });
  assert.equal(await program.control('press-hotkey'), false);
  const added = (await invoke(main, 'add_abbreviation', { trigger: 'qt', replacement: 'Quảng Trị' })).ok;
  assert.equal((await invoke(main, 'get_vietnamese_mode')).ok, true);
  for (const page of [main, osd]) {
    await until(async () => {
      const events = await page.evaluate(() => window.heard.filter(([name]) => name === 'language-toggled'));
      return events.length >= 2 && events;
    }, [['language-toggled', false], ['language-toggled', true]], 'the toggle and the restored mode');
  }
  assert.equal((await program.control('state')).tray.picture, 'vietnamese');
  await invoke(main, 'delete_abbreviation', { index: added.abbreviations.findIndex((a) => a.trigger === 'qt') });
});

test('a second instance ends at once with code 0 and changes nothing', async () => {
  const second = await startProgram({ lockDir: program.dir });
  assert.equal(second.url, null);
  assert.equal(await second.exitCode(), 0);
  assert.equal(second.output(), '');
  assert.equal(program.child.exitCode, null);
});

test('every command answers through nativeBridge.invoke', async () => {
  const settings = (await invoke(main, 'get_settings')).ok;
  assert.equal(settings.inputMethod, 'telex');
  assert.deepEqual(await invoke(osd, 'get_version'), { ok: VERSION });
  assert.equal(typeof (await invoke(main, 'get_vietnamese_mode')).ok, 'boolean');
  assert.equal(typeof (await invoke(main, 'toggle_language')).ok, 'boolean');
  await invoke(main, 'toggle_language');

  // A setting saved by the page changes what the keyboard types.
  assert.deepEqual(await invoke(main, 'save_settings', { newSettings: { ...settings, inputMethod: 'vni' } }), { ok: null });
  assert.equal(await program.control('type', { script: 'Vie65t{Enter}' }), 'Việt\n');
  assert.equal(JSON.parse(await program.control('settings-file')).inputMethod, 'vni');

  const added = (await invoke(main, 'add_abbreviation', { trigger: 'qn', replacement: 'Quảng Ngãi' })).ok;
  assert.ok(added.abbreviations.some((a) => a.trigger === 'qn'));
  const index = added.abbreviations.findIndex((a) => a.trigger === 'qn');
  const deleted = (await invoke(main, 'delete_abbreviation', { index })).ok;
  assert.ok(!deleted.abbreviations.some((a) => a.trigger === 'qn'));

  // Files reach the commands only through the dialogs.
  const exported = (await program.control('file-path', { name: 'abbreviations.json' })).path;
  await program.control('queue-dialog', { kind: 'save', path: exported });
  assert.deepEqual(await invoke(main, 'select_save_file_dialog', { filterType: 'json' }), { ok: exported });
  assert.deepEqual(await invoke(main, 'export_abbreviations', { filePath: exported }), { ok: null });
  assert.ok(await program.control('read-file', { path: exported }));
  await program.control('queue-dialog', { kind: 'open', path: exported });
  assert.deepEqual(await invoke(main, 'select_open_file_dialog', { filterType: 'json' }), { ok: exported });
  assert.ok((await invoke(main, 'import_abbreviations', { filePath: exported })).ok.abbreviations);

  assert.deepEqual(await invoke(main, 'log_js', { msg: 'from the page' }), { ok: null });
  assert.ok(Array.isArray((await invoke(main, 'get_debug_logs')).ok));

  await program.control('queue-dialog', { kind: 'save', path: null });
  assert.deepEqual(await invoke(main, 'select_save_file_dialog', { filterType: 'text' }), { ok: null });
  assert.deepEqual(await program.control('dialogs-asked'), [
    { kind: 'save', filterType: 'json' }, { kind: 'open', filterType: 'json' }, { kind: 'save', filterType: 'text' },
  ]);

  await program.control('set-clipboard', { text: 'Tiếng Việt' });
  assert.deepEqual(await invoke(main, 'convert_clipboard', { fromEnc: 'UNICODE', toEnc: 'VNI' }), { ok: null });
  assert.notEqual(await program.control('get-clipboard'), 'Tiếng Việt');

  const text = (await program.control('write-file', { name: 'in.txt', text: 'Việt' })).path;
  await program.control('queue-dialog', { kind: 'open', path: text });
  assert.deepEqual(await invoke(main, 'select_open_file_dialog', { filterType: 'text' }), { ok: text });
  assert.deepEqual(await invoke(main, 'convert_file', { filePath: text, fromEnc: 'UNICODE', toEnc: 'VNI' }), { ok: null });

  assert.deepEqual(await invoke(main, 'set_autostart', { enabled: true }), { ok: null });
  assert.match(await program.control('autostart'), / --background$/);
  assert.deepEqual(await invoke(main, 'set_autostart', { enabled: false }), { ok: null });
  assert.equal(await program.control('autostart'), null);
  assert.deepEqual(await invoke(main, 'is_running_as_admin'), { ok: false });
  assert.match((await invoke(main, 'no_such_command')).error, /no_such_command/);
});

test('closing the settings window hides it; the tray brings it back; "Thoát" ends with code 0', async () => {
  await program.control('tray-icon', { button: 'left', released: true });
  assert.equal((await program.control('window', { label: 'main' })).visible, true);
  await invoke(main, 'get_version');
  await main.evaluate(() => window.nativeBridge.ownWindow().close());
  assert.equal((await program.control('window', { label: 'main' })).visible, false);
  await program.control('tray-menu', { id: 'show' });
  assert.equal((await program.control('window', { label: 'main' })).visible, true);
  await program.control('tray-menu', { id: 'quit' }).catch(() => null);
  assert.equal(await program.exitCode(), 0);
});
