// The themed drop-down: opening, placement, the keyboard model and the one
// bubbling change it raises on the select it stands for.

import { test } from 'node:test';
import assert from 'node:assert/strict';
import { withProgramAndBrowser } from './host.mjs';
import { openSettings, openTab, MAIN_SIZE } from './browser.mjs';

const FIELD = '.select-field[data-select="conv-from-enc"]';

let host;
let browser;
withProgramAndBrowser((started, launched) => { host = started; browser = launched; });

async function toolsPage(viewport = MAIN_SIZE) {
  const context = await browser.newContext({ viewport });
  const page = await openSettings(context, host);
  await page.setViewportSize(viewport);
  await openTab(page, 'tools');
  // Count the change events that reach the document.
  await page.evaluate(() => {
    window.changes = [];
    document.addEventListener('change', (e) => window.changes.push([e.target.id, e.target.value]));
  });
  return { context, page };
}

async function menuState(page) {
  return page.evaluate((field) => {
    const menu = document.querySelector('.select-menu:not([style*="pointer-events"])');
    if (!menu) return null;
    // Measured at rest: the opening motion is finished, not waited for.
    menu.getAnimations({ subtree: true }).forEach((a) => a.finish());
    const f = document.querySelector(field).getBoundingClientRect();
    const m = menu.getBoundingClientRect();
    const entries = Array.from(menu.querySelectorAll('.select-option'));
    return {
      topLayer: menu.matches(':popover-open'),
      entries: entries.map((e) => e.textContent),
      selected: entries.findIndex((e) => e.classList.contains('selected')),
      active: entries.findIndex((e) => e.classList.contains('active')),
      gapBelow: Math.round(m.top - f.bottom),
      gapAbove: Math.round(f.top - m.bottom),
      left: Math.round(m.left), fieldLeft: Math.round(f.left),
      right: Math.round(m.right), width: m.width, fieldWidth: f.width,
      expanded: document.querySelector(field).getAttribute('aria-expanded'),
    };
  }, FIELD);
}

const menuGone = (page) => page.waitForFunction(() => !document.querySelector('.select-menu'));

test('a click opens the menu in the top layer below its field, with the selected entry checked', async () => {
  const { context, page } = await toolsPage();
  assert.equal(await page.textContent(FIELD), 'Unicode (dựng sẵn)');
  assert.equal(await page.$eval('#conv-from-enc', (s) => s.tabIndex), -1);
  await page.click(FIELD);
  const menu = await menuState(page);
  assert.deepEqual(menu.entries, ['Unicode (dựng sẵn)', 'Unicode tổ hợp', 'VNI Windows', 'TCVN3 (ABC)']);
  assert.equal(menu.topLayer, true);
  assert.equal(menu.selected, 0);
  assert.equal(menu.active, 0);
  assert.equal(menu.gapBelow, 6);
  assert.equal(menu.left, menu.fieldLeft);
  assert.ok(menu.width >= menu.fieldWidth);
  assert.equal(menu.expanded, 'true');

  // Opening the other drop-down closes this one.
  await page.click('.select-field[data-select="conv-to-enc"]');
  await page.waitForFunction(() => document.querySelectorAll('.select-menu').length === 1);

  // A press outside closes it.
  await page.mouse.click(300, 60);
  await menuGone(page);
  await context.close();
});

test('the keyboard opens, moves with wrap-around, chooses, and one bubbling change follows', async () => {
  const { context, page } = await toolsPage();
  await page.focus(FIELD);
  await page.keyboard.press('ArrowDown');
  assert.equal((await menuState(page)).active, 0);
  await page.keyboard.press('ArrowUp');
  assert.equal((await menuState(page)).active, 3);
  await page.keyboard.press('ArrowDown');
  assert.equal((await menuState(page)).active, 0);
  await page.keyboard.press('End');
  assert.equal((await menuState(page)).active, 3);
  await page.keyboard.press('Home');
  await page.keyboard.press('ArrowDown');
  await page.keyboard.press('ArrowDown');
  assert.equal((await menuState(page)).active, 2);
  await page.keyboard.press('Enter');
  await menuGone(page);
  assert.deepEqual(await page.evaluate(() => window.changes), [['conv-from-enc', 'VNI']]);
  assert.equal(await page.textContent(FIELD), 'VNI Windows');
  assert.equal(await page.evaluate(() => document.activeElement.dataset.select), 'conv-from-enc');

  // Choosing the entry already selected raises nothing.
  await page.keyboard.press('Enter');
  assert.equal((await menuState(page)).selected, 2);
  await page.keyboard.press(' ');
  await menuGone(page);
  assert.equal(await page.evaluate(() => window.changes.length), 1);

  // Escape closes and keeps the focus on the field; Tab closes.
  await page.keyboard.press(' ');
  await page.keyboard.press('ArrowDown');
  await page.keyboard.press('Escape');
  await menuGone(page);
  assert.equal(await page.evaluate(() => document.activeElement.dataset.select), 'conv-from-enc');
  await page.keyboard.press('ArrowUp');
  assert.ok(await menuState(page));
  await page.keyboard.press('Tab');
  await menuGone(page);
  assert.equal(await page.evaluate(() => window.changes.length), 1);

  // The pointer makes an entry active; a click chooses it.
  await page.click(FIELD);
  await page.hover('.select-option:nth-child(2)');
  assert.equal((await menuState(page)).active, 1);
  await page.click('.select-option:nth-child(2)');
  await menuGone(page);
  assert.deepEqual(await page.evaluate(() => window.changes), [['conv-from-enc', 'VNI'], ['conv-from-enc', 'COMPOSITE']]);
  assert.equal(await page.textContent(FIELD), 'Unicode tổ hợp');
  await context.close();
});

test('near the bottom of the window the menu opens upwards; near the right edge it keeps 8 px', async () => {
  const { context, page } = await toolsPage({ width: MAIN_SIZE.width, height: 250 });
  await page.click(FIELD);
  let menu = await menuState(page);
  assert.equal(menu.gapAbove, 6);
  await page.keyboard.press('Escape');
  await menuGone(page);

  // A menu wider than the room to the right of its field moves left.
  await page.evaluate(() => document.getElementById('conv-from-enc')
    .add(new Option('Một lựa chọn rất dài để trình đơn rộng hơn ô của nó nhiều', 'LONG')));
  await page.click(FIELD);
  menu = await menuState(page);
  assert.equal(menu.right, MAIN_SIZE.width - 8);
  assert.ok(menu.left < menu.fieldLeft);

  // A window resize closes it.
  await page.setViewportSize({ width: MAIN_SIZE.width, height: 260 });
  await menuGone(page);
  await context.close();
});
