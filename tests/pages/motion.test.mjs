// Motion routines: with the system's reduced-motion preference every change
// happens at once; without it the routines do run (view transitions, the
// panel entrance). Nothing here waits for motion to play out.

import { test } from 'node:test';
import assert from 'node:assert/strict';
import { withProgramAndBrowser } from './host.mjs';
import { openSettings } from './browser.mjs';

let host;
let browser;
withProgramAndBrowser((started, launched) => { host = started; browser = launched; });

// Counts the view transitions the page starts and notes what its script animates.
function countMotion() {
  const start = document.startViewTransition;
  window.viewTransitions = 0;
  if (start) {
    document.startViewTransition = function (...args) {
      window.viewTransitions += 1;
      return start.apply(this, args);
    };
  }
  window.animated = [];
  const animate = Element.prototype.animate;
  Element.prototype.animate = function (...args) {
    window.animated.push(this.id || this.className.baseVal || this.className);
    return animate.apply(this, args);
  };
}

// Animations and transitions still to play (longer than the reduced 0.01 ms).
function runningMotion() {
  return document.getAnimations()
    .filter((a) => a.playState === 'running' && a.effect && a.effect.getComputedTiming().activeDuration > 0.01)
    .map((a) => (a.effect.target && (a.effect.target.id || a.effect.target.className)) || '?');
}

async function settingsPage(reducedMotion) {
  const context = await browser.newContext({ reducedMotion });
  await context.addInitScript(countMotion);
  const page = await openSettings(context, host);
  return { context, page };
}

test('with reduced motion, tabs, theme, toasts, the pill and the drop-down change at once', async () => {
  const { context, page } = await settingsPage('reduce');
  assert.deepEqual(await page.evaluate(runningMotion), []);

  await page.click('#tabs [data-tab="tools"]', { noWaitAfter: true });
  assert.ok(await page.$eval('#panel-tools', (p) => p.classList.contains('active')));
  assert.deepEqual(await page.evaluate(runningMotion), []);
  const placed = await page.evaluate(() => {
    const pill = document.getElementById('nav-indicator');
    const tab = document.querySelector('[data-tab="tools"]');
    // The place as set; a reduced transition of 0.01 ms may still be due.
    return [new DOMMatrix(pill.style.transform).m42, tab.offsetTop, pill.offsetHeight, tab.offsetHeight];
  });
  assert.equal(placed[0], placed[1]);
  assert.equal(placed[2], placed[3]);

  await page.click('#theme-toggle');
  assert.equal(await page.getAttribute('html', 'data-theme'), 'light');
  assert.deepEqual(await page.evaluate(runningMotion), []);

  await page.click('.select-field[data-select="conv-to-enc"]');
  assert.deepEqual(await page.evaluate(runningMotion), []);
  await page.keyboard.press('Escape');
  assert.equal(await page.$$eval('.select-menu', (m) => m.length), 0);

  await page.click('#conv-clip-btn');
  assert.equal(await page.textContent('#toast-box'), 'Hai bảng mã giống nhau!');
  assert.deepEqual(await page.evaluate(runningMotion), []);

  assert.equal(await page.evaluate(() => window.viewTransitions), 0);
  assert.deepEqual(await page.evaluate(() => window.animated), []);
  const switchTime = await page.$eval('.slider', (s) => getComputedStyle(s).transitionDuration);
  assert.ok(parseFloat(switchTime) < 0.001, switchTime);
  await context.close();
});

test('without reduced motion, tab and theme switches run as view transitions and the panel enters', async () => {
  const { context, page } = await settingsPage('no-preference');
  await page.click('#tabs [data-tab="rules"]', { noWaitAfter: true });
  await page.waitForSelector('#panel-rules.active');
  assert.ok(await page.evaluate(() => window.viewTransitions) >= 1);
  await page.click('#theme-toggle', { noWaitAfter: true });
  await page.waitForFunction(() => document.documentElement.dataset.theme === 'light');
  assert.ok(await page.evaluate(() => window.viewTransitions) >= 2);
  const animated = await page.evaluate(() => window.animated);
  for (const part of ['nav-indicator', 'panel-subtitle', 'card', 'toggle-row', 'theme-icon']) {
    assert.ok(animated.includes(part), `${part} is not animated`);
  }
  await context.close();
});
