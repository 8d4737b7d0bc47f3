// The program as a test starts it: quillon on the stand-in desktop, its pages
// on a free port, no browser of its own, a control secret of the test's, its
// own single-instance lock file. Bounded waits only.

import { spawn } from 'node:child_process';
import crypto from 'node:crypto';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const HERE = path.dirname(fileURLToPath(import.meta.url));
export const QUILLON = process.env.QUILLON || path.resolve(HERE, '../../build/linux/src/quillon');
const WAIT_MS = 15000;

// Runs quillon with these extra arguments; resolves once it printed the
// settings page's address, or when it ended without doing so. `port` 0 takes
// a free port; the same port across a restart keeps the pages' origin.
export function startProgram({ args = [], lockDir, port = 0 } = {}) {
  const dir = lockDir || fs.mkdtempSync(path.join(os.tmpdir(), 'quillon-app-'));
  const secret = crypto.randomBytes(16).toString('hex');
  const child = spawn(QUILLON, ['--no-browser', '--page-port', String(port), '--instance-lock', path.join(dir, 'quillon.lock'), ...args], {
    env: { ...process.env, QUILLON_CONTROL_SECRET: secret },
    stdio: ['ignore', 'pipe', 'pipe'],
  });
  let out = '';
  let err = '';
  const ended = new Promise((resolve) => child.on('exit', (code) => resolve(code)));
  child.stderr.on('data', (d) => { err += d; });
  const started = new Promise((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error(`quillon printed no address: ${out}${err}`)), WAIT_MS);
    child.stdout.on('data', (d) => {
      out += d;
      const found = /Quillon settings page: (\S+)/.exec(out);
      if (found) { clearTimeout(timer); resolve(found[1]); }
    });
    ended.then((code) => { clearTimeout(timer); resolve(null); });
  });
  return started.then((url) => {
    const origin = url && new URL(url).origin;
    return {
      dir, child, url, origin, ended,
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
      // The exit code, within the bound.
      exitCode() {
        return Promise.race([ended, new Promise((_, reject) => setTimeout(() => reject(new Error('quillon did not end')), WAIT_MS))]);
      },
      stop() { if (child.exitCode === null) child.kill('SIGKILL'); },
      // Ends the program and waits until it has ended (and let go of its port).
      async end() {
        if (child.exitCode === null && child.signalCode === null) child.kill('SIGKILL');
        await ended;
      },
    };
  });
}

export async function until(probe, what = 'condition') {
  const end = Date.now() + WAIT_MS;
  for (;;) {
    const value = await probe();
    if (value) return value;
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}`);
    await new Promise((r) => setTimeout(r, 25));
  }
}
