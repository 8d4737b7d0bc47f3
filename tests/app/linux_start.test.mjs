// quillon on Linux at its start, where the machine stands in its way: a lock
// file that cannot be used, a profile folder for Chromium that cannot be made,
// and a Chromium that a killed earlier run left holding that profile.

import { test, after } from 'node:test';
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { QUILLON, startProgram, until, sharedFolder } from './program.mjs';

const NOBODY = 65534;
const running = new Set();
// Stand-in browsers that may outlive the program that started them, by process id.
const leftovers = new Set();
after(async () => {
  await Promise.all([...running].map((program) => program.end()));
  for (const pid of leftovers) { try { process.kill(-pid, 'SIGKILL'); } catch { /* gone */ } }
});

async function start(options) {
  const program = await startProgram(options);
  running.add(program);
  return program;
}

const folder = () => sharedFolder('quillon-start-');

// Running, and not a zombie that nobody has reaped yet.
const runs = (pid) => { try { return fs.readFileSync(`/proc/${pid}/cmdline`).length > 0; } catch { return false; } };

// quillon on a pseudo-terminal (through script(1)); resolves with its exit code and all it wrote.
function onTerminal(args) {
  const line = 'exec ' + [QUILLON, ...args].map((a) => `'${a.replace(/'/g, "'\\''")}'`).join(' ');
  const child = spawn('script', ['-qfec', line, '/dev/null'], { env: { ...process.env, QUILLON_CONTROL_SECRET: '' }, stdio: ['pipe', 'pipe', 'pipe'] });
  let out = '';
  child.stdout.on('data', (d) => { out += d; });
  child.stderr.on('data', (d) => { out += d; });
  running.add({ end: async () => { if (child.exitCode === null) child.kill('SIGKILL'); } });
  return new Promise((resolve) => child.on('close', (code) => resolve({ code, output: out })));
}

test('a lock file that cannot be used ends quillon with status 1, naming the file and the system\'s error', async () => {
  const told = (file, error) => `quillon: the lock file that keeps Quillon to one instance cannot be used (cannot open ${file}: ${error}), so Quillon does not start; --instance-lock PATH names another lock file`;
  // Left by another user, as /tmp/quillon-UID.lock may be.
  const shared = folder();
  const taken = path.join(shared, 'quillon.lock');
  fs.writeFileSync(taken, '', { mode: 0o600 });
  const missing = path.join(folder(), 'no-such-folder', 'quillon.lock');
  const cases = [
    { lock: missing, error: 'No such file or directory' },
    { lock: taken, error: 'Permission denied', uid: NOBODY },
  ];
  for (const { lock, error, uid } of cases) {
    const dir = folder();
    const program = await start({ control: false, lockDir: dir, uid, gid: uid, args: ['--settings', path.join(dir, 's.json'), '--instance-lock', lock] });
    assert.equal(program.url, null, 'no page is served');
    assert.equal(await program.exitCode(), 1);
    assert.equal(program.errors(), told(lock, error) + '\n');
  }

  const dir = folder();
  const { code, output } = await onTerminal(['--no-browser', '--page-port', '0', '--settings', path.join(dir, 's.json'), '--instance-lock', missing]);
  assert.equal(code, 1);
  assert.ok(output.includes(told(missing, 'No such file or directory')), JSON.stringify(output));
});

// A stand-in Chromium that keeps to its profile as Chromium does: the first
// on a profile marks it in the profile's lock ("HOST-PID") and stays; a later
// one finds it held by a live process, hands over and ends at once. Each
// start adds "own PID" or "handed PID" to `launches`.
function standInChromium(dir) {
  const file = path.join(dir, 'chromium');
  fs.writeFileSync(file, `#!/bin/sh
for a in "$@"; do case "$a" in --user-data-dir=*) profile="\${a#--user-data-dir=}" ;; esac; done
held=$(readlink "$profile/SingletonLock")
if [ -n "$held" ] && grep -q . "/proc/\${held##*-}/cmdline" 2>/dev/null; then echo "handed $$" >> "${dir}/launches"; exit 0; fi
ln -sfn "${os.hostname()}-$$" "$profile/SingletonLock"
echo "own $$" >> "${dir}/launches"
sleep 100000 &
wait
`, { mode: 0o755 });
  return file;
}

function launches(dir) {
  const file = path.join(dir, 'launches');
  if (!fs.existsSync(file)) return [];
  return fs.readFileSync(file, 'utf8').split('\n').slice(0, -1).map((line) => {
    const [how, pid] = line.split(' ');
    leftovers.add(Number(pid));
    return { how, pid: Number(pid) };
  });
}

test('a profile folder that cannot be made is named with the system\'s error, not blamed on Chromium', async () => {
  const root = folder();
  const file = path.join(root, 'a-file');
  fs.writeFileSync(file, '');
  const cases = [
    { env: { XDG_CONFIG_HOME: file }, profile: `${file}/quillon/chromium`, problem: `${file}/quillon: Not a directory` },
    { env: { XDG_CONFIG_HOME: '', HOME: '/nonexistent' }, uid: NOBODY, profile: '/nonexistent/.config/quillon/chromium', problem: '/nonexistent: Permission denied' },
  ];
  for (const { env, uid, profile, problem } of cases) {
    const dir = folder();
    const program = await start({
      control: false, lockDir: dir, uid, gid: uid, browser: standInChromium(dir),
      env: { DISPLAY: ':99', ...env }, args: ['--settings', path.join(dir, 's.json')],
    });
    const told = `quillon: the settings window cannot open: Chromium's profile folder ${profile} cannot be made or written (${problem}); open the settings page by hand: `;
    const line = await until(() => program.errors().split('\n').find((l) => l.startsWith('quillon: the settings window cannot open')), undefined, 'the message');
    assert.ok(line.startsWith(told), line);
    assert.match(line.slice(told.length), /^http:\/\/127\.0\.0\.1:\d+\/__launch\?secret=[0-9a-f]+$/);
    assert.ok(!program.errors().includes('Chromium could not be started'), program.errors());
    assert.deepEqual(launches(dir), []);
    assert.equal(program.child.exitCode, null, 'the program goes on');
    await program.end();
  }
});

test('a Chromium left holding the profile by a killed run is closed, and the new run\'s window is its own', async () => {
  const dir = folder();
  const options = { control: false, lockDir: dir, browser: standInChromium(dir), env: { DISPLAY: ':99' }, args: ['--settings', path.join(dir, 's.json')] };
  const first = await start(options);
  const [left] = await until(() => launches(dir).length === 1 && launches(dir), undefined, 'the first run\'s window');
  assert.equal(left.how, 'own');
  first.child.kill('SIGKILL');
  await first.end();
  assert.ok(runs(left.pid), 'a killed program leaves its window');

  const second = await start(options);
  const [, opened] = await until(() => launches(dir).length === 2 && launches(dir), undefined, 'the second run\'s window');
  assert.deepEqual(opened.how, 'own', 'the new window is not handed to the leftover');
  assert.ok(!runs(left.pid), 'the leftover is closed');
  assert.ok(second.errors().includes(`quillon: closed the settings window that an earlier run of Quillon left open (Chromium, process ${left.pid}), so that this run opens its own`), second.errors());

  second.child.kill('SIGTERM');
  assert.equal(await second.exitCode(), 0);
  assert.ok(!runs(opened.pid), 'the run\'s end closes its own window');
});
