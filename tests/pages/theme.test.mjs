// The two colour themes: their tokens as the page computes them, the theme
// button and label, and the choice kept across a reload and a restart.

import { test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { startHost, withProgramAndBrowser } from './host.mjs';
import { launchPersistent, openSettings, openOsd, until } from './browser.mjs';

// Token, dark, light.
const TOKENS = [
  ['--bg-app', '#0d0d12', '#eef0f5'],
  ['--bg-sidebar', 'rgba(22, 22, 30, 0.55)', 'rgba(255, 255, 255, 0.5)'],
  ['--bg-card', 'rgba(255, 255, 255, 0.04)', 'rgba(255, 255, 255, 0.55)'],
  ['--bg-card-solid', '#1a1a24', '#ffffff'],
  ['--bg-input', 'rgba(20, 20, 28, 0.6)', 'rgba(255, 255, 255, 0.7)'],
  ['--bg-hover', 'rgba(255, 255, 255, 0.06)', 'rgba(0, 0, 0, 0.04)'],
  ['--glass-border', 'rgba(255, 255, 255, 0.08)', 'rgba(255, 255, 255, 0.6)'],
  ['--glass-border-hover', 'rgba(255, 255, 255, 0.14)', 'rgba(255, 255, 255, 0.8)'],
  ['--glass-highlight', 'rgba(255, 255, 255, 0.03)', 'rgba(255, 255, 255, 0.5)'],
  ['--border', 'rgba(255, 255, 255, 0.07)', 'rgba(0, 0, 0, 0.06)'],
  ['--border-hover', 'rgba(255, 255, 255, 0.12)', 'rgba(0, 0, 0, 0.1)'],
  ['--text-1', '#f0f0f5', '#111827'],
  ['--text-2', '#c8c8d4', '#374151'],
  ['--text-3', '#8888a0', '#6b7280'],
  ['--text-mute', '#5c5c72', '#9ca3af'],
  ['--accent', '#638cff', '#3b69e6'],
  ['--accent-hover', '#7fa3ff', '#2d54c7'],
  ['--accent-soft', 'rgba(99, 140, 255, 0.12)', 'rgba(59, 105, 230, 0.1)'],
  ['--on-accent', '#ffffff', '#ffffff'],
  ['--success', '#34d399', '#10b981'],
  ['--success-soft', 'rgba(52, 211, 153, 0.12)', 'rgba(16, 185, 129, 0.1)'],
  ['--danger', '#f87171', '#ef4444'],
  ['--danger-soft', 'rgba(248, 113, 113, 0.1)', 'rgba(239, 68, 68, 0.08)'],
  ['--shadow-sm', '0 1px 3px rgba(0,0,0,0.3)', '0 1px 2px rgba(0,0,0,0.04)'],
  ['--shadow-md', '0 4px 16px rgba(0,0,0,0.25)', '0 4px 12px rgba(0,0,0,0.06)'],
  ['--shadow-lg', '0 12px 40px rgba(0,0,0,0.4)', '0 10px 30px rgba(0,0,0,0.08)'],
  ['--shadow-glow', '0 0 20px rgba(99, 140, 255, 0.2)', '0 0 16px rgba(59, 105, 230, 0.15)'],
];

const same = (text) => text.replace(/\s+/g, '').toLowerCase();

async function tokens(page) {
  return page.evaluate((names) => {
    const style = getComputedStyle(document.documentElement);
    return names.map((n) => style.getPropertyValue(n));
  }, TOKENS.map((t) => t[0]));
}

async function setTheme(page, theme) {
  await page.evaluate((t) => document.documentElement.setAttribute('data-theme', t), theme);
}

let host;
let browser;
withProgramAndBrowser((started, launched) => { host = started; browser = launched; });

test('both themes compute every colour token of their table, and the page uses them', async () => {
  const context = await browser.newContext();
  const page = await openSettings(context, host);
  for (const [theme, column] of [['dark', 1], ['light', 2]]) {
    await setTheme(page, theme);
    const found = await tokens(page);
    TOKENS.forEach((row, i) => assert.equal(same(found[i]), same(row[column]), `${theme} ${row[0]}`));
    // The colour at rest: the theme's own transition is finished, not waited for.
    const background = await page.evaluate(() => {
      document.body.getAnimations().forEach((a) => a.finish());
      return getComputedStyle(document.body).backgroundColor;
    });
    assert.equal(background, theme === 'dark' ? 'rgb(13, 13, 18)' : 'rgb(238, 240, 245)');
  }
  const font = await page.evaluate(() => getComputedStyle(document.body).fontFamily);
  assert.match(font, /^"Segoe UI Variable Text", "Segoe UI", -apple-system, BlinkMacSystemFont, "SF Pro Text", system-ui, "Helvetica Neue", sans-serif$/);
  await context.close();
});

test('a stored value other than "light" shows the dark theme', async () => {
  const context = await browser.newContext();
  const page = await openSettings(context, host, { theme: 'sepia' });
  assert.equal(await page.getAttribute('html', 'data-theme'), 'dark');
  assert.equal(await page.textContent('#theme-label'), 'Giao diện tối');
  await context.close();
});

test('the theme button switches, and the choice survives a reload and a restart of the program', async () => {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'quillon-profile-'));
  const first = await startHost();
  const { port } = first;
  let context = await launchPersistent(profile);
  let page = await openSettings(context, first);
  assert.equal(await page.getAttribute('html', 'data-theme'), 'dark');
  assert.equal(await page.textContent('#theme-label'), 'Giao diện tối');
  assert.ok(await page.isVisible('#theme-toggle .icon-sun'));
  assert.ok(!(await page.isVisible('#theme-toggle .icon-moon')));

  await page.click('#theme-toggle');
  await page.waitForFunction(() => document.documentElement.dataset.theme === 'light');
  assert.equal(await page.textContent('#theme-label'), 'Giao diện sáng');
  assert.ok(await page.isVisible('#theme-toggle .icon-moon'));
  assert.equal(await page.evaluate(() => localStorage.getItem('quillon-theme')), 'light');

  await page.reload();
  await page.waitForSelector('body.motion-ready');
  assert.equal(await page.getAttribute('html', 'data-theme'), 'light');
  assert.equal(await page.textContent('#theme-label'), 'Giao diện sáng');

  // The on-screen display reads the same choice.
  const osd = await openOsd(context, first);
  assert.equal(await osd.getAttribute('html', 'data-theme'), 'light');

  await context.close();
  const settings = await first.settingsText();
  await first.stop();
  const second = await startHost({ port, settings });
  // A taken port would fall back to another, and another origin keeps another storage.
  assert.equal(second.port, port, 'the restarted program serves on the same port');
  context = await launchPersistent(profile);
  page = await openSettings(context, second);
  assert.equal(await page.getAttribute('html', 'data-theme'), 'light');
  assert.equal(await page.textContent('#theme-label'), 'Giao diện sáng');
  // The program restarted dark; the page tells it the theme it keeps.
  await until(async () => (await second.control('state')).osdTheme, 'light', 'the kept theme reported');

  await page.click('#theme-toggle');
  await until(() => page.evaluate(() => localStorage.getItem('quillon-theme')), 'dark', 'the dark theme stored');
  await page.waitForFunction(() => document.documentElement.dataset.theme === 'dark');
  assert.equal(await page.textContent('#theme-label'), 'Giao diện tối');
  await context.close();
  await second.stop();
});

// The on-screen display is drawn by the program itself: the settings page
// tells it the theme it keeps when it loads and whenever the button changes it.
test('the program hears the theme of the settings page at load and at every switch', async () => {
  const osdTheme = async () => (await host.control('state')).osdTheme;
  const stored = await browser.newContext();
  const light = await openSettings(stored, host, { theme: 'light' });
  await until(osdTheme, 'light', 'the stored light theme reported at load');
  assert.deepEqual(light.errors, []);
  await stored.close();

  const context = await browser.newContext();
  const page = await openSettings(context, host);
  await until(osdTheme, 'dark', 'the dark theme of an empty storage reported at load');
  for (const theme of ['light', 'dark', 'light']) {
    await page.click('#theme-toggle');
    await until(osdTheme, theme, `the switch to ${theme} reported`);
  }
  assert.deepEqual(page.errors, []);
  await context.close();
});
