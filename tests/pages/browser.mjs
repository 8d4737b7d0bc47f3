// Browser helpers shared by the page tests: Debian's Chromium driven by
// playwright-core, pages opened at the windows' sizes, and bounded waits on
// conditions (never on motion or fixed sleeps).

import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';
import { until, WAIT_MS } from '../app/program.mjs';

export { until };

const HERE = path.dirname(fileURLToPath(import.meta.url));
export const ARTEFACTS = path.resolve(HERE, '../../build/page-screenshots');
export const SRC = path.resolve(HERE, '../../src');

export const MAIN_SIZE = { width: 780, height: 520 };
export const OSD_SIZE = { width: 230, height: 60 };

const EXECUTABLE = process.env.CHROMIUM || '/usr/bin/chromium';

export function launchBrowser() {
  return chromium.launch({ executablePath: EXECUTABLE, headless: true });
}

export function launchPersistent(userDataDir, options = {}) {
  return chromium.launchPersistentContext(userDataDir, {
    executablePath: EXECUTABLE, headless: true, viewport: MAIN_SIZE, ...options,
  });
}

// Collects page errors and policy violations so that a test can insist on none.
export function watchErrors(page) {
  const errors = [];
  page.on('pageerror', (e) => errors.push(String(e)));
  page.on('console', (m) => {
    // The logo may be absent while it is being drawn; the pages do not need it.
    if (m.type() === 'error' && !/favicon|logo\.png/.test(m.location().url || '')) errors.push(m.text());
  });
  return errors;
}

// The settings page, started up: settings loaded, motion ready and the
// language listener registered.
export async function openSettings(context, host, { theme } = {}) {
  const page = await context.newPage();
  page.setDefaultTimeout(WAIT_MS);
  await page.setViewportSize(MAIN_SIZE);
  if (theme) await page.addInitScript((t) => localStorage.setItem('quillon-theme', t), theme);
  page.errors = watchErrors(page);
  await page.goto(await host.pageUrl('index.html'));
  await page.waitForSelector('body.motion-ready');
  await untilListening(page, host, 'main', 'language-toggled');
  return page;
}

export async function openOsd(context, host) {
  const page = await context.newPage();
  page.setDefaultTimeout(WAIT_MS);
  await page.setViewportSize(OSD_SIZE);
  page.errors = watchErrors(page);
  await page.goto(await host.pageUrl('osd.html'));
  await untilListening(page, host, 'osd', 'show-osd');
  return page;
}

// Waits until the host delivers `event` to the page, whose own handler is in
// place once it has started up. The host may still count the stream of a page
// of the same window closed a moment ago, so the page itself confirms first:
// a listen of its own settles only once its stream is registered for the event.
async function untilListening(page, host, label, event) {
  await page.evaluate((e) => window.nativeBridge.listen(e, () => {}).then(() => true), event);
  await until(() => host.control('listening', { label, event }));
}

// Opens a tab and waits until its panel is at rest: the view transition over
// and the panel's entering motion finished, so that what is measured or
// clicked there stays where it is (a field clicked while its card still
// slides in would place its menu against a moving field).
export async function openTab(page, tab) {
  await page.click(`#tabs [data-tab="${tab}"]`);
  await page.waitForSelector(`#panel-${tab}.active`);
  await page.waitForFunction((id) => !document.documentElement.classList.contains('panel-morphing')
    && document.getElementById(id).getAnimations({ subtree: true })
      .every((a) => a.effect.getComputedTiming().iterations === Infinity), `panel-${tab}`);
}

// Waits for a toast with exactly this text.
export async function expectToast(page, text) {
  await page.waitForFunction((t) => Array.from(document.querySelectorAll('#toast-box .toast')).some((el) => el.textContent === t), text);
}

export async function toasts(page) {
  return page.$$eval('#toast-box .toast', (els) => els.map((el) => el.textContent));
}

export async function screenshot(page, name) {
  fs.mkdirSync(ARTEFACTS, { recursive: true });
  // Screenshots show the page at rest: the script's motion is finished, not
  // waited for. Style transitions are left alone: the pages are shot with
  // reduced motion, where they last 0.01 ms.
  await page.evaluate(() => document.getAnimations()
    .filter((a) => !(a instanceof CSSTransition) && !(a instanceof CSSAnimation))
    .forEach((a) => { try { a.finish(); } catch { a.cancel(); } }));
  await page.screenshot({ path: path.join(ARTEFACTS, name + '.png') });
}
