// The one seam between the page tests and the program that serves the pages:
// the real quillon (build/linux/src/quillon) on the stand-in desktop, with its
// loopback page host, its command dispatcher and its test control channel.
//
// The tests use nothing else of the host: `pageUrl` (a fresh launch URL of a
// window's page) and `control` (a request of the program's control channel,
// answered with a JSON value; see native/src/testing/control/control_channel.cpp).
//
// startHost options: {port} (the same port across a restart keeps the page
// origin, hence the local storage), {settings} (settings.json the program
// starts with), {elevated} (whether the program runs elevated).

import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { after, before } from 'node:test';
import { launchBrowser } from './browser.mjs';
import { startProgram } from '../app/program.mjs';

// Programs a failed test left running end with the test file.
const running = new Set();
after(() => Promise.all([...running].map((program) => program.end())));

const PAGE_LABELS = { 'index.html': 'main', 'osd.html': 'osd' };

export async function startHost(options = {}) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'quillon-pages-'));
  const args = [];
  if (options.settings) {
    const file = path.join(dir, 'settings.json');
    fs.writeFileSync(file, typeof options.settings === 'string' ? options.settings : JSON.stringify(options.settings));
    args.push('--settings', file);
  }
  const program = await startProgram({ args, lockDir: dir, port: options.port || 0 });
  running.add(program);
  if (!program.url) throw new Error(`quillon did not start: ${program.output()}${program.errors()}`);
  if (options.elevated) await program.control('elevation', { elevated: true });
  return {
    port: Number(new URL(program.origin).port),
    pageUrl: (page) => program.control('launch-url', { label: PAGE_LABELS[page] }),
    control: (request, args = {}) => program.control(request, args),
    // The settings file as the program left it, for a restart to start with.
    settingsText: () => program.control('settings-file'),
    stop: async () => { await program.end(); running.delete(program); },
  };
}

// The error texts the program's commands give for real failures of the
// stand-in desktop that the tests bring about.
export const ERRORS = {
  // fail-settings-write: the settings file cannot be written.
  settingsNotWritten: 'Could not write C:\\Users\\standin\\AppData\\Roaming\\quillon\\Quillon\\config\\settings.json.tmp: Access is denied.',
  // fail-registry {error: 5}: the Run key cannot be opened.
  registryDenied: 'RegCreateKeyExW failed: 5',
  // elevation {startAnswer: 5}: the elevated start is refused.
  elevatedStartDenied: 'ShellExecuteW failed with error code: 5',
  // fail-clipboard: the clipboard cannot be opened, so no text is read.
  noClipboardText: 'Clipboard is empty or does not contain valid text',
  // a chosen file that is not there.
  fileNotFound: 'Failed to read file: The system cannot find the file specified.',
  // poison-app-state.
  poisonedLock: 'Lock error: poisoned lock: another task failed inside',
  // an export into a folder that is not there.
  exportNotWritten: (path) => `Failed to write export file: Could not write ${path}.tmp: The system cannot find the path specified.`,
};

// One program (started with startHost's `options`) and one browser for the
// tests of a file: started before them and handed to `use`, ended after them.
export function withProgramAndBrowser(use, options = {}) {
  let host;
  let browser;
  before(async () => {
    host = await startHost(options);
    browser = await launchBrowser();
    use(host, browser);
  });
  after(async () => {
    await browser?.close();
    await host?.stop();
  });
}
