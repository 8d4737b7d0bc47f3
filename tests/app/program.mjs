// The program as a test starts it: quillon on the stand-in desktop, its pages
// on a free port, no browser of its own, a control secret of the test's, its
// own single-instance lock file. Bounded waits only; the page tests share them.

import { spawn } from 'node:child_process';
import crypto from 'node:crypto';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { isDeepStrictEqual } from 'node:util';
import { fileURLToPath } from 'node:url';

const HERE = path.dirname(fileURLToPath(import.meta.url));
export const QUILLON = process.env.QUILLON || path.resolve(HERE, '../../build/linux/src/quillon');
export const WAIT_MS = 15000;
// The program's version, as the build wrote it into its version header
// beside the program (the project's version is set in CMake alone).
export const VERSION = fs
  .readFileSync(path.join(path.dirname(QUILLON), 'generated/app_config/version.h'), 'utf8')
  .match(/^#define QUILLON_VERSION_TEXT "([^"]*)"$/m)[1];

// `promise`, or a failure with the text `what()` gives once the bound has passed.
function within(promise, what) {
  let timer;
  const bound = new Promise((_, reject) => { timer = setTimeout(() => reject(new Error(what())), WAIT_MS); });
  return Promise.race([promise, bound]).finally(() => clearTimeout(timer));
}

// Runs quillon with these extra arguments; resolves once it printed the
// settings page's address, or when it ended without doing so. `port` 0 takes
// a free port; the same port across a restart keeps the pages' origin.
// Without `control` the program is the one a person runs (its settings file,
// dialogs, clipboard and elevation are the machine's); with `browser` it
// opens its settings window with that program. The program's own folders
// (its XDG config folder) are in the test's folder, never the user's.
export async function startProgram({ args = [], lockDir, port = 0, control = true, browser = null, env = {}, stdin = 'ignore', uid, gid } = {}) {
  const dir = lockDir || fs.mkdtempSync(path.join(os.tmpdir(), 'quillon-app-'));
  const secret = crypto.randomBytes(16).toString('hex');
  const browserArgs = browser ? ['--browser', browser] : ['--no-browser'];
  const environment = { ...process.env, XDG_CONFIG_HOME: path.join(dir, 'config'), ...env };
  delete environment.QUILLON_CONTROL_SECRET;
  if (control) environment.QUILLON_CONTROL_SECRET = secret;
  // Another user may not reach the checkout (a clone in a private folder):
  // that user runs a copy in the test's own folder.
  const executable = uid === undefined ? QUILLON : path.join(dir, 'quillon');
  if (executable !== QUILLON) fs.copyFileSync(QUILLON, executable);
  const child = spawn(executable, [...browserArgs, '--page-port', String(port), '--instance-lock', path.join(dir, 'quillon.lock'), ...args], {
    env: environment,
    stdio: [stdin, 'pipe', 'pipe'],
    ...(uid === undefined ? {} : { uid, gid }),
  });
  let out = '';
  let err = '';
  // 'close' rather than 'exit': by then all the program printed has been read.
  const ended = new Promise((resolve) => child.on('close', (code) => resolve(code)));
  child.stderr.on('data', (d) => { err += d; });
  const address = new Promise((resolve) => {
    child.stdout.on('data', (d) => {
      out += d;
      const found = /Quillon settings page: (\S+)/.exec(out);
      if (found) resolve(found[1]);
    });
    ended.then(() => resolve(null));
  });
  // A program that hangs before its address is ended, or it would hold the test file open.
  const url = await within(address, () => `quillon printed no address: ${out}${err}`)
    .catch((error) => { child.kill('SIGKILL'); throw error; });
  const origin = url && new URL(url).origin;
  return {
    dir, child, url, origin,
    output: () => out,
    errors: () => err,
    async control(request, body = {}) {
      const response = await fetch(`${origin}/__control/${request}`, {
        method: 'POST',
        headers: { 'X-Quillon-Control': secret, 'Content-Type': 'application/json' },
        body: JSON.stringify(body),
      });
      const text = await response.text();
      if (!response.ok) throw new Error(`${request}: ${response.status} ${text}`);
      return JSON.parse(text);
    },
    // The exit code of a program that ends by itself, within the bound.
    exitCode: () => within(ended, () => 'quillon did not end'),
    // Ends the program and waits until it has ended (and let go of its port).
    async end() {
      if (child.exitCode === null && child.signalCode === null) child.kill('SIGKILL');
      await ended;
    },
  };
}

// Waits until `probe` gives a truthy value (or a value equal to `expected`).
// A new folder that the program may use as any user (the tests start it as
// another user too).
export function sharedFolder(prefix) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), prefix));
  fs.chmodSync(dir, 0o777);
  return dir;
}

export async function until(probe, expected, what = 'condition') {
  const end = Date.now() + WAIT_MS;
  let last;
  for (;;) {
    last = await probe();
    if (expected === undefined ? last : isDeepStrictEqual(last, expected)) return last;
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}; last value: ${JSON.stringify(last)}`);
    await new Promise((r) => setTimeout(r, 25));
  }
}
