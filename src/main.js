'use strict';
// The settings page: theme, motion and the themed drop-down first, then the
// page's behaviour. Every handler is wired here with addEventListener, so the
// page needs no inline script or handler attribute.

// ===================================================================
// Look: theme
// ===================================================================

const THEME_KEY = 'quillon-theme';

function storedTheme() {
  try {
    return localStorage.getItem(THEME_KEY) === 'light' ? 'light' : 'dark';
  } catch (e) {
    return 'dark';
  }
}

function storeTheme(theme) {
  try {
    localStorage.setItem(THEME_KEY, theme);
  } catch (e) {
    // A storage that cannot be written keeps the theme for this run only.
  }
}

function applyTheme(theme) {
  const light = theme === 'light';
  document.documentElement.setAttribute('data-theme', light ? 'light' : 'dark');
  setText('theme-label', light ? 'Giao diện sáng' : 'Giao diện tối');
}

function initTheme() {
  applyTheme(storedTheme());
  const button = byId('theme-toggle');
  if (!button) return;
  button.addEventListener('click', () => {
    const next = document.documentElement.getAttribute('data-theme') === 'light' ? 'dark' : 'light';
    storeTheme(next);
    Motion.switchTheme(button, () => applyTheme(next));
  });
}

// ===================================================================
// Motion
// ===================================================================

const EASE_EXPO = 'cubic-bezier(.16, 1, .3, 1)';
const EASE_IN_QUART = 'cubic-bezier(.5, 0, .75, 0)';
const REDUCED_MOTION = window.matchMedia ? window.matchMedia('(prefers-reduced-motion: reduce)') : null;

function reducedMotion() {
  return Boolean(REDUCED_MOTION && REDUCED_MOTION.matches);
}

function canTransitionViews() {
  return typeof document.startViewTransition === 'function' && !reducedMotion();
}

function animate(el, keyframes, options) {
  if (!el || typeof el.animate !== 'function') return null;
  return el.animate(keyframes, options);
}

// Places a moving shape (navigation pill, language plate) on its target.
// `axis` 'y' follows the target's top and height, 'x' its left and width.
function stretchTo(shape, target, axis, animated) {
  const size = axis === 'y' ? target.offsetHeight : target.offsetWidth;
  if (!size) return false;
  const pos = axis === 'y' ? target.offsetTop : target.offsetLeft;
  const sizeProp = axis === 'y' ? 'height' : 'width';
  const shift = (p) => (axis === 'y' ? `translateY(${p}px)` : `translateX(${p}px)`);
  const prev = shape._place;
  shape._place = { pos, size };

  shape.style.transform = shift(pos);
  shape.style[sizeProp] = size + 'px';
  if (axis === 'x') {
    shape.style.top = target.offsetTop + 'px';
    shape.style.height = target.offsetHeight + 'px';
  }
  shape.style.opacity = '1';

  if (!animated || !prev || (prev.pos === pos && prev.size === size) || reducedMotion()) return true;
  const stretch = Math.min(size * 0.18, 10);
  const forward = pos > prev.pos;
  const midPos = prev.pos + (pos - prev.pos) * 0.6 - (forward ? stretch : 0);
  if (shape._motion) shape._motion.cancel();
  shape._motion = animate(shape, [
    { transform: shift(prev.pos), [sizeProp]: prev.size + 'px' },
    { offset: 0.55, transform: shift(midPos), [sizeProp]: size + stretch + 'px' },
    { transform: shift(pos), [sizeProp]: size + 'px' },
  ], { duration: 420, easing: EASE_EXPO });
  return true;
}

// Rows of a block that enter one after another.
const ENTERING_ROWS = '.toggle-row, .option-card, .config-item, .lang-btn, .abbr-entry';

let morphCount = 0;

const Motion = {
  moveIndicator(button, animated = true) {
    const pill = byId('nav-indicator');
    if (pill && button) stretchTo(pill, button, 'y', animated);
  },

  movePlate(button, animated = true) {
    const plate = byId('lang-plate');
    if (plate && button) stretchTo(plate, button, 'x', animated);
  },

  enterPanel(panel, delay = 0) {
    if (!panel || reducedMotion()) return;
    const subtitle = panel.querySelector('.panel-subtitle');
    animate(subtitle, [
      { opacity: 0, transform: 'translateX(-10px)' },
      { opacity: 1, transform: 'none' },
    ], { duration: 420, easing: EASE_EXPO, delay: delay + 80, fill: 'backwards' });

    const blocks = panel.querySelectorAll(':scope > .card, :scope > .about-box, :scope > .mt-16');
    blocks.forEach((block, i) => {
      const blockDelay = delay + 60 + 70 * i;
      animate(block, [
        { clipPath: 'inset(0 0 100% 0)', transform: 'translateY(22px) scale(0.985)' },
        { clipPath: 'inset(0 0 0 0)', transform: 'none' },
      ], { duration: 620, easing: EASE_EXPO, delay: blockDelay, fill: 'backwards' });
      Array.from(block.querySelectorAll(ENTERING_ROWS)).slice(0, 14).forEach((row, j) => {
        animate(row, [
          { opacity: 0, transform: 'translateY(8px)' },
          { opacity: 1, transform: 'none' },
        ], { duration: 460, easing: EASE_EXPO, delay: blockDelay + 140 + 28 * j, fill: 'backwards' });
      });
    });
  },

  switchPanel(button, panel, performSwitch) {
    if (!canTransitionViews()) {
      performSwitch();
      this.enterPanel(panel);
      return;
    }
    const root = document.documentElement;
    const oldTitle = document.querySelector('.panel.active .panel-title');
    const newTitle = panel.querySelector('.panel-title');
    morphCount += 1;
    root.classList.add('panel-morphing');
    if (oldTitle) oldTitle.style.viewTransitionName = 'hero';
    const transition = document.startViewTransition(() => {
      if (oldTitle) oldTitle.style.viewTransitionName = '';
      performSwitch();
      if (newTitle) newTitle.style.viewTransitionName = 'hero';
      this.enterPanel(panel, 120);
    });
    transition.finished.catch(() => {}).then(() => {
      if (newTitle) newTitle.style.viewTransitionName = '';
      morphCount -= 1;
      if (morphCount === 0) root.classList.remove('panel-morphing');
    });
  },

  switchTheme(button, applyNext) {
    const icon = button && button.querySelector('.theme-icon');
    if (icon && !reducedMotion()) {
      icon.getAnimations().forEach((a) => a.cancel());
      animate(icon, [
        { transform: 'rotate(-90deg) scale(0.2)', opacity: 0 },
        { transform: 'none', opacity: 1 },
      ], { duration: 520, easing: EASE_EXPO });
    }
    if (!canTransitionViews()) {
      applyNext();
      return;
    }
    const root = document.documentElement;
    root.classList.add('theme-morphing');
    const transition = document.startViewTransition(applyNext);
    transition.ready.then(() => {
      const r = button.getBoundingClientRect();
      const x = r.left + r.width / 2;
      const y = r.top + r.height / 2;
      const radius = Math.hypot(Math.max(x, innerWidth - x), Math.max(y, innerHeight - y));
      root.animate({ clipPath: [`circle(0px at ${x}px ${y}px)`, `circle(${radius}px at ${x}px ${y}px)`] },
        { duration: 640, easing: EASE_EXPO, pseudoElement: '::view-transition-new(root)' });
    }).catch(() => {});
    transition.finished.catch(() => {}).then(() => root.classList.remove('theme-morphing'));
  },

  pillIn(el) {
    if (!el) return;
    el.getAnimations().forEach((a) => a.cancel());
    if (reducedMotion()) return;
    const dot = pillDot(el);
    animate(el, [
      { clipPath: dot, opacity: 0, transform: 'translateY(-10px) scale(0.6)' },
      { offset: 0.32, clipPath: dot, opacity: 1, transform: 'none' },
      { clipPath: pillWhole(el), opacity: 1, transform: 'none' },
    ], { duration: 560, easing: EASE_EXPO });
  },

  pillOut(el) {
    if (!el || reducedMotion()) return Promise.resolve();
    el.getAnimations().forEach((a) => a.cancel());
    const dot = pillDot(el);
    const out = animate(el, [
      { clipPath: pillWhole(el), opacity: 1, transform: 'none' },
      { offset: 0.6, clipPath: dot, opacity: 1, transform: 'none' },
      { clipPath: dot, opacity: 0, transform: 'translateY(-8px) scale(0.6)' },
    ], { duration: 380, easing: EASE_IN_QUART, fill: 'forwards' });
    el._pillOut = out;
    return out ? out.finished.then(() => {}, () => {}) : Promise.resolve();
  },

  // The pill and the plate follow their buttons whenever the layout moves
  // under them; the window starts hidden, so its first real layout comes late.
  trackPlaces() {
    const replace = () => {
      const tab = document.querySelector('#tabs [data-tab].active');
      this.moveIndicator(tab, false);
      this.movePlate(document.querySelector('.lang-btn.active'), false);
    };
    if (typeof ResizeObserver === 'function') {
      const observer = new ResizeObserver(replace);
      document.querySelectorAll('#tabs, #tabs [data-tab], .lang-switch, .lang-btn').forEach((el) => observer.observe(el));
    }
    if (document.fonts && document.fonts.ready) document.fonts.ready.then(replace, () => {});
    window.addEventListener('focus', replace);
    document.addEventListener('visibilitychange', () => {
      if (document.visibilityState === 'visible') replace();
    });
  },
};

// The clip of the whole element with its own corners: a toast of several
// lines has rounded corners rather than a pill's round ends.
function pillWhole(el) {
  return `inset(0 0 0 0 round ${getComputedStyle(el).borderTopLeftRadius || '999px'})`;
}

// The clip of a pill shrunk to a dot of its own height at its centre.
function pillDot(el) {
  const side = Math.max(0, (el.offsetWidth - el.offsetHeight) / 2);
  return `inset(0 ${side}px 0 ${side}px round 999px)`;
}

// A chosen option card springs; a switch knob stretches towards its new side.
function animateChoice(input) {
  if (!document.body.classList.contains('motion-ready') || reducedMotion()) return;
  if (input.type === 'radio' && input.checked) {
    animate(input.closest('.option-card'), [
      { transform: 'scale(0.96)' }, { offset: 0.45, transform: 'scale(1.015)' }, { transform: 'none' },
    ], { duration: 420, easing: EASE_EXPO });
  } else if (input.type === 'checkbox') {
    const slider = input.parentElement && input.parentElement.querySelector('.slider');
    if (!slider) return;
    const frames = input.checked
      ? [{ transform: 'translateX(0)', width: '18px' }, { offset: 0.45, transform: 'translateX(4px)', width: '26px' }, { transform: 'translateX(16px)', width: '18px' }]
      : [{ transform: 'translateX(16px)', width: '18px' }, { offset: 0.45, transform: 'translateX(6px)', width: '26px' }, { transform: 'translateX(0)', width: '18px' }];
    animate(slider, frames, { duration: 380, easing: EASE_EXPO, pseudoElement: '::before' });
  }
}

// ===================================================================
// Themed drop-down
// ===================================================================

let openSelect = null;

function setupSelects() {
  document.querySelectorAll('select.input').forEach(buildSelect);
  document.addEventListener('pointerdown', (e) => {
    if (openSelect && !openSelect.field.contains(e.target) && !openSelect.menu.contains(e.target)) closeSelect();
  }, true);
  window.addEventListener('resize', () => closeSelect());
  const content = document.querySelector('.content');
  if (content) content.addEventListener('scroll', () => closeSelect());
}

function buildSelect(select) {
  select.classList.add('select-native');
  select.tabIndex = -1;
  select.setAttribute('aria-hidden', 'true');

  const field = document.createElement('button');
  field.type = 'button';
  field.className = 'select-field';
  field.setAttribute('aria-haspopup', 'listbox');
  field.setAttribute('aria-expanded', 'false');
  if (select.id) field.dataset.select = select.id;
  const value = document.createElement('span');
  value.className = 'select-value';
  field.append(value, svgIcon('chevron', 'icon select-chevron'));
  select.after(field);

  const sync = () => {
    const option = select.options[select.selectedIndex];
    value.textContent = option ? option.textContent : '';
  };
  sync();
  select.addEventListener('change', sync);

  field.addEventListener('click', () => {
    if (openSelect && openSelect.select === select) closeSelect();
    else openMenu(select, field);
  });
  field.addEventListener('keydown', (e) => {
    const open = openSelect && openSelect.select === select;
    if (!open) {
      if (['ArrowDown', 'ArrowUp', 'Enter', ' '].includes(e.key)) {
        e.preventDefault();
        openMenu(select, field);
      }
      return;
    }
    onMenuKey(e);
  });
}

function openMenu(select, field) {
  closeSelect();
  const menu = document.createElement('div');
  menu.className = 'select-menu';
  menu.setAttribute('role', 'listbox');
  menu.setAttribute('popover', 'manual');
  const entries = Array.from(select.options).map((option, i) => {
    const entry = document.createElement('div');
    entry.className = 'select-option' + (i === select.selectedIndex ? ' selected' : '');
    entry.setAttribute('role', 'option');
    entry.dataset.value = option.value;
    const label = document.createElement('span');
    label.textContent = option.textContent;
    entry.append(label, svgIcon('check', 'icon select-check'));
    entry.addEventListener('pointerdown', (e) => e.preventDefault());
    entry.addEventListener('pointermove', () => setActive(i));
    entry.addEventListener('click', () => choose(i));
    menu.append(entry);
    return entry;
  });
  document.body.append(menu);
  if (typeof menu.showPopover === 'function') menu.showPopover();

  const rect = field.getBoundingClientRect();
  menu.style.minWidth = rect.width + 'px';
  const { height, width } = menu.getBoundingClientRect();
  const roomBelow = innerHeight - rect.bottom - 8;
  const roomAbove = rect.top - 8;
  const upwards = roomBelow < height && roomAbove > roomBelow;
  const top = upwards ? rect.top - 6 - height : rect.bottom + 6;
  const left = Math.min(rect.left, innerWidth - 8 - width);
  menu.style.top = top + 'px';
  menu.style.left = left + 'px';
  menu.dataset.placement = upwards ? 'above' : 'below';

  field.classList.add('open');
  field.setAttribute('aria-expanded', 'true');
  openSelect = { select, field, menu, entries, active: -1 };
  setActive(select.selectedIndex >= 0 ? select.selectedIndex : 0);

  if (!reducedMotion()) {
    const toward = upwards ? 6 : -6;
    animate(menu, [
      { opacity: 0, transform: `translateY(${toward}px)`, clipPath: upwards ? 'inset(100% 0 0 0)' : 'inset(0 0 100% 0)' },
      { opacity: 1, transform: 'none', clipPath: 'inset(0 0 0 0)' },
    ], { duration: 320, easing: EASE_EXPO });
    entries.forEach((entry, i) => animate(entry, [
      { opacity: 0, transform: 'translateY(-4px)' },
      { opacity: 1, transform: 'none' },
    ], { duration: 300, easing: EASE_EXPO, delay: 40 + 28 * i, fill: 'backwards' }));
  }
}

function setActive(index) {
  if (!openSelect) return;
  const { entries } = openSelect;
  openSelect.active = index;
  entries.forEach((entry, i) => entry.classList.toggle('active', i === index));
  if (entries[index]) entries[index].scrollIntoView({ block: 'nearest' });
}

function onMenuKey(e) {
  const count = openSelect.entries.length;
  const active = openSelect.active;
  switch (e.key) {
    case 'ArrowDown': e.preventDefault(); setActive((active + 1) % count); break;
    case 'ArrowUp': e.preventDefault(); setActive((active - 1 + count) % count); break;
    case 'Home': e.preventDefault(); setActive(0); break;
    case 'End': e.preventDefault(); setActive(count - 1); break;
    case 'Enter':
    case ' ': e.preventDefault(); choose(active); break;
    case 'Escape': e.preventDefault(); closeSelect(true); break;
    case 'Tab': closeSelect(); break;
    default: break;
  }
}

function choose(index) {
  if (!openSelect) return;
  const { select } = openSelect;
  if (index >= 0 && index !== select.selectedIndex) {
    select.selectedIndex = index;
    select.dispatchEvent(new Event('change', { bubbles: true }));
  }
  closeSelect(true);
}

function closeSelect(refocus = false) {
  if (!openSelect) return;
  const { field, menu } = openSelect;
  openSelect = null;
  field.classList.remove('open');
  field.setAttribute('aria-expanded', 'false');
  if (refocus) field.focus();
  const remove = () => menu.remove();
  if (reducedMotion()) {
    remove();
    return;
  }
  menu.style.pointerEvents = 'none';
  const fold = animate(menu, [
    { opacity: 1, clipPath: 'inset(0 0 0 0)' },
    { opacity: 0, clipPath: 'inset(0 0 100% 0)' },
  ], { duration: 160, easing: EASE_IN_QUART, fill: 'forwards' });
  if (fold) fold.finished.then(remove, remove);
  else remove();
}

const ICON_PATHS = {
  chevron: 'm6 9 6 6 6-6',
  check: 'm5 12.5 4.5 4.5L19 7.5',
};

function svgIcon(name, className) {
  const ns = 'http://www.w3.org/2000/svg';
  const svg = document.createElementNS(ns, 'svg');
  svg.setAttribute('viewBox', '0 0 24 24');
  svg.setAttribute('class', className);
  svg.setAttribute('aria-hidden', 'true');
  const path = document.createElementNS(ns, 'path');
  path.setAttribute('d', ICON_PATHS[name]);
  svg.append(path);
  return svg;
}

// ===================================================================
// Behaviour: bridge, state and helpers
// ===================================================================

let settings = null;
let vnMode = true;
let convFilePath = null;

function byId(id) {
  return document.getElementById(id);
}

function setText(id, text) {
  const el = byId(id);
  if (el) el.textContent = text;
}

function on(id, type, handler) {
  const el = byId(id);
  if (el) el.addEventListener(type, handler);
}

function switchOn(id) {
  const el = byId(id);
  return Boolean(el && el.checked);
}

function setSwitch(id, value) {
  const el = byId(id);
  if (el) el.checked = Boolean(value);
}

function bridge() {
  return window.nativeBridge;
}

function invoke(name, args) {
  const b = bridge();
  if (!b || typeof b.invoke !== 'function') return Promise.reject('nativeBridge is not available');
  try {
    return Promise.resolve(args === undefined ? b.invoke(name) : b.invoke(name, args));
  } catch (e) {
    return Promise.reject(e);
  }
}

function errorText(err) {
  if (typeof err === 'string') return err;
  if (err && typeof err.message === 'string') return err.message;
  return String(err);
}

function logJs(msg) {
  return invoke('log_js', { msg }).catch(() => {});
}

function toast(text, kind = 'success', shownMs = 2500) {
  const box = byId('toast-box');
  if (!box) return;
  const el = document.createElement('div');
  el.className = 'toast ' + (kind === 'error' ? 'toast-error' : 'toast-success');
  el.textContent = text;
  box.append(el);
  Motion.pillIn(el);
  setTimeout(() => Motion.pillOut(el).then(() => el.remove()), shownMs);
}

function toastError(prefix, err) {
  toast(prefix + errorText(err), 'error');
}

// ===================================================================
// Settings ↔ controls
// ===================================================================

const METHOD_NAMES = { telex: 'Telex', telex2: 'Telex 2', vni: 'VNI', viqr: 'VIQR' };
const ENCODING_NAMES = {
  unicode: 'Unicode', 'unicode-composed': 'Unicode Tổ hợp', tcvn3: 'TCVN3',
  'vni-windows': 'VNI Windows', viqr: 'VIQR', 'windows-1258': 'Windows-1258',
};

function fmtMethod(value) {
  return value ? METHOD_NAMES[value] || value : 'Telex';
}

function fmtEnc(value) {
  return value ? ENCODING_NAMES[value] || value : 'Unicode';
}

function hotkeyText(s) {
  return (s.hotkey && s.hotkey.toggleLanguage) || '';
}

// The four radio groups and where each lives in the settings object.
const RADIO_GROUPS = [
  { name: 'input-method', fallback: 'telex', get: (s) => s.inputMethod, set: (s, v) => { s.inputMethod = v; } },
  { name: 'encoding', fallback: 'unicode', get: (s) => s.outputEncoding, set: (s, v) => { s.outputEncoding = v; } },
  {
    name: 'hotkey', fallback: 'Ctrl+Shift', get: hotkeyText,
    set: (s, v) => { s.hotkey = Object.assign({}, s.hotkey, { toggleLanguage: v }); },
  },
  { name: 'osd-position', fallback: 'bottom-center', get: (s) => s.osdPosition || 'bottom-center', set: (s, v) => { s.osdPosition = v; } },
];

// The switches `save` reads back, and how a missing key shows.
const SAVED_SWITCHES = [
  { id: 'modern-tone', key: 'modernTonePlacement' },
  { id: 'keep-bad-state', key: 'keepInvalidStateOnBackspace' },
  { id: 'auto-correct', key: 'autoCorrect' },
  { id: 'auto-english', key: 'autoEnglish', onUnlessFalse: true },
  { id: 'disable-in-games', key: 'disableInGames', onUnlessFalse: true },
  { id: 'suggestions', key: 'suggestions' },
  { id: 'quick-calc', key: 'quickCalcEnabled' },
  { id: 'auto-capitalize', key: 'autoCapitalize' },
  { id: 'abbr-enabled', key: 'abbreviationsEnabled' },
  { id: 'enabled-toggle', key: 'enabled' },
];
const AUTOSTART_SWITCH = { id: 'autostart-toggle', key: 'startWithOs' };

function radios(name) {
  return Array.from(document.querySelectorAll(`input[type="radio"][name="${name}"]`));
}

function checkRadio(name, value) {
  const radio = radios(name).find((r) => r.value === value);
  if (radio) radio.checked = true;
}

function chosenRadio(name, fallback) {
  const radio = radios(name).find((r) => r.checked);
  return radio ? radio.value : fallback;
}

function showSwitch(sw, s) {
  setSwitch(sw.id, sw.onUnlessFalse ? s[sw.key] !== false : s[sw.key] === true);
}

function updateTiles(s, hotkeyWhenMissing) {
  setText('cfg-method', fmtMethod(s.inputMethod));
  setText('cfg-encoding', fmtEnc(s.outputEncoding));
  const hotkey = hotkeyText(s);
  setText('cfg-hotkey', hotkey || hotkeyWhenMissing);
}

function applyUI(s) {
  updateLangUI(vnMode);
  updateTiles(s, 'Ctrl+Shift');
  RADIO_GROUPS.forEach((g) => checkRadio(g.name, g.get(s)));
  SAVED_SWITCHES.concat([AUTOSTART_SWITCH]).forEach((sw) => showSwitch(sw, s));
  renderAbbr(s.abbreviations);
  renderExcludedApps(s.excludedApps);
}

function updateLangUI(vietnamese) {
  const vn = byId('btn-vn');
  const en = byId('btn-en');
  if (vn) vn.classList.toggle('active', vietnamese);
  if (en) en.classList.toggle('active', !vietnamese);
  Motion.movePlate(vietnamese ? vn : en, document.readyState === 'complete');
  const dot = byId('status-dot');
  if (dot) dot.classList.toggle('off', !vietnamese);
  setText('status-lang-text', vietnamese ? 'Chế độ tiếng Việt' : 'Chế độ tiếng Anh');
}

// ===================================================================
// Lists
// ===================================================================

function listRow(parts, onDelete) {
  const row = document.createElement('div');
  row.className = 'abbr-entry';
  parts.forEach(([className, text]) => {
    const span = document.createElement('span');
    span.className = className;
    span.textContent = text;
    row.append(span);
  });
  const del = document.createElement('button');
  del.type = 'button';
  del.className = 'del-btn';
  del.title = 'Xóa';
  del.textContent = '✕';
  del.addEventListener('click', onDelete);
  row.append(del);
  return row;
}

function drawList(id, items, emptyText, rowOf) {
  const list = byId(id);
  if (!list) return;
  list.replaceChildren();
  if (!Array.isArray(items) || items.length === 0) {
    const empty = document.createElement('div');
    empty.className = 'list-empty';
    empty.textContent = emptyText;
    list.append(empty);
    return;
  }
  items.forEach((item, index) => list.append(rowOf(item, index)));
}

function renderAbbr(list) {
  drawList('abbr-list', list, 'Chưa có từ gõ tắt nào', (entry, index) => listRow([
    ['abbr-trigger', String(entry && entry.trigger)],
    ['abbr-arrow', '→'],
    ['abbr-replacement', String(entry && entry.replacement)],
  ], () => delAbbr(index)));
}

function renderExcludedApps(list) {
  drawList('exclude-app-list', list, 'Chưa có ứng dụng loại trừ nào', (name, index) => listRow([
    ['app-name', String(name)],
  ], () => delExcludedApp(index)));
}

// ===================================================================
// Start-up
// ===================================================================

async function loadSettings() {
  try {
    settings = await invoke('get_settings');
    vnMode = settings.enabled !== false;
    applyUI(settings);
  } catch (err) {
    settings = null;
    toastError('Không thể tải cấu hình: ', err);
  }
}

async function loadVersion() {
  try {
    const version = String(await invoke('get_version'));
    setText('version-label', version);
    setText('about-version', 'Phiên bản ' + version);
  } catch (e) {
    // The version is decoration; the page works without it.
  }
}

function setupTabs() {
  const tabs = Array.from(document.querySelectorAll('#tabs [data-tab]'));
  const panels = Array.from(document.querySelectorAll('.panel'));
  const content = document.querySelector('.content');
  tabs.forEach((tab) => tab.addEventListener('click', () => {
    if (tab.classList.contains('active')) return;
    const panel = byId('panel-' + tab.dataset.tab);
    if (!panel) return;
    Motion.switchPanel(tab, panel, () => {
      tabs.forEach((t) => t.classList.toggle('active', t === tab));
      panels.forEach((p) => p.classList.toggle('active', p === panel));
      if (content) content.scrollTop = 0;
    });
    Motion.moveIndicator(tab);
    if (tab.dataset.tab === 'overview') updateLangUI(vnMode);
  }));
  const active = tabs.find((t) => t.classList.contains('active'));
  Motion.moveIndicator(active, false);
  Motion.enterPanel(panels.find((p) => p.classList.contains('active')));
  Motion.trackPlaces();
}

function setupEvents() {
  on('btn-vn', 'click', () => switchLang('vn'));
  on('btn-en', 'click', () => switchLang('en'));

  RADIO_GROUPS.forEach((g) => radios(g.name).forEach((r) => r.addEventListener('change', () => {
    animateChoice(r);
    save();
  })));
  SAVED_SWITCHES.forEach((sw) => on(sw.id, 'change', (e) => {
    animateChoice(e.target);
    save();
  }));
  on(AUTOSTART_SWITCH.id, 'change', (e) => {
    animateChoice(e.target);
    toggleAutostart(e.target);
  });

  on('abbr-add-btn', 'click', addAbbr);
  ['abbr-trigger', 'abbr-replacement'].forEach((id) => on(id, 'keydown', (e) => {
    if (e.key === 'Enter') addAbbr();
  }));
  on('abbr-import-btn', 'click', importAbbr);
  on('abbr-export-btn', 'click', exportAbbr);

  on('exclude-app-add-btn', 'click', addExcludedApp);
  on('exclude-app-input', 'keydown', (e) => {
    const button = byId('exclude-app-add-btn');
    if (e.key === 'Enter' && button) button.click();
  });

  on('conv-clip-btn', 'click', convertClipboard);
  on('conv-file-select-btn', 'click', chooseConversionFile);
  on('conv-file-btn', 'click', convertFile);
  on('admin-btn', 'click', restartAsAdmin);
  on('exit-btn', 'click', exitWindow);
}

// Without the event the page would go on showing a language the keys no
// longer type, so a stream that cannot be opened is tried once more after a
// moment, and then the page says that it no longer follows the language.
const LISTEN_RETRY_MS = 1500;
const NOT_FOLLOWING_TEXT = 'Trang này không còn theo dõi việc chuyển ngôn ngữ: hãy đóng rồi mở lại cửa sổ cấu hình';

function listenOnce() {
  try {
    return Promise.resolve(bridge().listen('language-toggled', onLanguageToggled));
  } catch (e) {
    return Promise.reject(e);
  }
}

async function listenLanguage() {
  const b = bridge();
  if (!b || typeof b.listen !== 'function') return;
  try {
    await listenOnce();
    return;
  } catch (first) {
    await logJs('listen language-toggled failed: ' + errorText(first) + '; trying again');
  }
  await new Promise((resolve) => setTimeout(resolve, LISTEN_RETRY_MS));
  try {
    await listenOnce();
  } catch (err) {
    await logJs('listen language-toggled failed again: ' + errorText(err));
    showNotFollowing(err);
  }
}

// A toast for the moment, and a line in the status card for as long as the
// page stays open, beside the language it can no longer vouch for.
function showNotFollowing(err) {
  toast('Lỗi: ' + errorText(err) + '. ' + NOT_FOLLOWING_TEXT, 'error', 8000);
  const row = document.querySelector('.status-row');
  if (!row || byId('status-note')) return;
  const note = document.createElement('p');
  note.id = 'status-note';
  note.className = 'status-note';
  note.textContent = NOT_FOLLOWING_TEXT;
  row.after(note);
}

async function start() {
  await logJs('DOMContentLoaded: main.js loaded');
  initTheme();
  await loadSettings();
  await loadVersion();
  setupTabs();
  setupEvents();
  setupSelects();
  checkAdminStatus();
  requestAnimationFrame(() => requestAnimationFrame(() => document.body.classList.add('motion-ready')));
  listenLanguage();
}

// ===================================================================
// Saving
// ===================================================================

let savedGeneration = 0;
let savedTimer = null;

// Reads the controls into the settings and saves them. Resolves true when the
// settings were saved.
async function save() {
  if (!settings) return false;
  const enabledBefore = settings.enabled;
  RADIO_GROUPS.forEach((g) => g.set(settings, chosenRadio(g.name, g.fallback)));
  SAVED_SWITCHES.forEach((sw) => { settings[sw.key] = switchOn(sw.id); });
  const saved = settings;
  try {
    await invoke('save_settings', { newSettings: saved });
  } catch (err) {
    toastError('Lỗi lưu: ', err);
    return false;
  }
  updateTiles(saved, '');
  // Switching the input method off or on changes the language it types in.
  if (saved.enabled !== enabledBefore) {
    vnMode = saved.enabled;
    updateLangUI(vnMode);
  }
  showSaved();
  return true;
}

function showSaved() {
  const badge = byId('save-badge');
  if (!badge) return;
  savedGeneration += 1;
  const generation = savedGeneration;
  clearTimeout(savedTimer);
  if (badge.classList.contains('hidden')) {
    badge.classList.remove('hidden');
    Motion.pillIn(badge);
  } else if (badge._pillOut) {
    badge._pillOut.cancel();
    badge._pillOut = null;
  }
  savedTimer = setTimeout(() => {
    Motion.pillOut(badge).then(() => {
      if (generation === savedGeneration) badge.classList.add('hidden');
    });
  }, 2000);
}

// ===================================================================
// Language
// ===================================================================

// The language can change from the buttons and from the hotkey, and the page
// hears of the two over different channels (a command's reply, the event), so
// it may hear of them in another order than the keyboard side made them.
// After each, the page asks the keyboard side for the switched mode, and
// only the answer to its latest question sets `enabled` and the switch; that
// answer also corrects a display left on Vietnamese when the mode is off.
let languageChecks = 0;

async function followSwitchedMode() {
  languageChecks += 1;
  const check = languageChecks;
  try {
    const plain = await invoke('get_vietnamese_mode');
    if (check !== languageChecks) {
      await logJs('languageToggled: the answer to an earlier toggle came late and was left');
      return;
    }
    if (typeof plain !== 'boolean') return;
    if (settings) {
      settings.enabled = plain;
      setSwitch('enabled-toggle', plain);
    }
    if (!plain && vnMode) {
      vnMode = false;
      updateLangUI(vnMode);
    }
  } catch (e) {
    // Without the switched mode the page keeps what it shows.
  }
}

// The reply is applied and saved at once, with no wait in between (the log
// of the reply is not waited for): a hotkey toggle made meanwhile would
// otherwise be undone by the save of this older mode.
async function switchLang(lang) {
  await logJs('switchLang clicked: lang=' + lang);
  try {
    const vietnamese = (await invoke('toggle_language')) === true;
    vnMode = vietnamese;
    logJs('switchLang: toggle_language returned ' + (vietnamese ? 'true' : 'false'));
    updateLangUI(vietnamese);
    if (settings) {
      settings.enabled = vietnamese;
      setSwitch('enabled-toggle', vietnamese);
      await invoke('save_settings', { newSettings: settings });
      // Asked once the save is in: the save may have undone a hotkey toggle
      // that an answer to an earlier question still shows.
      await followSwitchedMode();
    }
  } catch (err) {
    await logJs('switchLang error: ' + errorText(err));
    toastError('Lỗi: ', err);
  }
}

// A hotkey toggle: the display follows the event, which carries the mode in
// effect (in a game that can differ from the switched mode), while `enabled`
// follows the switched mode itself, so that a later save stores what the
// user switched and not a game's override.
async function onLanguageToggled(event) {
  vnMode = !(event && event.payload === false);
  updateLangUI(vnMode);
  await followSwitchedMode();
}

// ===================================================================
// Autostart
// ===================================================================

async function toggleAutostart(toggle) {
  const wanted = toggle.checked;
  if (!settings) {
    toggle.checked = !wanted;
    toast('Lỗi: chưa tải được cấu hình', 'error');
    return;
  }
  const before = settings.startWithOs === true;
  try {
    await invoke('set_autostart', { enabled: wanted });
  } catch (err) {
    toggle.checked = !wanted;
    toastError('Lỗi: ', err);
    return;
  }
  settings.startWithOs = wanted;
  if (await save()) {
    toast(wanted ? 'Đã bật khởi động cùng Windows' : 'Đã tắt khởi động cùng Windows');
    return;
  }
  // `save` has shown its error; put the registry and the switch back.
  settings.startWithOs = before;
  toggle.checked = before;
  invoke('set_autostart', { enabled: before }).catch(() => {});
}

// ===================================================================
// Abbreviations
// ===================================================================

function takeSettings(reply) {
  settings = reply;
  renderAbbr(settings && settings.abbreviations);
}

async function addAbbr() {
  const triggerField = byId('abbr-trigger');
  const replacementField = byId('abbr-replacement');
  const trigger = triggerField ? triggerField.value.trim() : '';
  const replacement = replacementField ? replacementField.value.trim() : '';
  if (!trigger || !replacement) {
    toast('Nhập đầy đủ từ viết tắt và cụm từ thay thế', 'error');
    return;
  }
  try {
    takeSettings(await invoke('add_abbreviation', { trigger, replacement }));
    triggerField.value = '';
    replacementField.value = '';
    triggerField.focus();
    toast('Đã thêm: ' + trigger + ' → ' + replacement);
  } catch (err) {
    toastError('Lỗi: ', err);
  }
}

async function delAbbr(index) {
  try {
    takeSettings(await invoke('delete_abbreviation', { index }));
    toast('Đã xóa');
  } catch (err) {
    toastError('Lỗi: ', err);
  }
}

async function importAbbr() {
  try {
    const filePath = await invoke('select_open_file_dialog', { filterType: 'json' });
    if (!filePath) return;
    takeSettings(await invoke('import_abbreviations', { filePath }));
    toast('Đã nhập danh sách viết tắt thành công!');
  } catch (err) {
    toastError('Lỗi khi nhập file: ', err);
  }
}

async function exportAbbr() {
  try {
    const filePath = await invoke('select_save_file_dialog', { filterType: 'json' });
    if (!filePath) return;
    await invoke('export_abbreviations', { filePath });
    toast('Đã xuất danh sách viết tắt thành công!');
  } catch (err) {
    toastError('Lỗi khi xuất file: ', err);
  }
}

// ===================================================================
// Excluded applications
// ===================================================================

function processName(text) {
  const name = text.trim().toLowerCase();
  return name.endsWith('.exe') ? name : name + '.exe';
}

async function addExcludedApp() {
  if (!settings) return;
  const field = byId('exclude-app-input');
  const typed = field ? field.value.trim() : '';
  if (!typed) {
    toast('Vui lòng nhập tên tiến trình', 'error');
    return;
  }
  const name = processName(typed);
  if (!Array.isArray(settings.excludedApps)) settings.excludedApps = [];
  if (settings.excludedApps.includes(name)) {
    toast('Ứng dụng đã tồn tại trong danh sách', 'error');
    return;
  }
  const before = settings.excludedApps.slice();
  settings.excludedApps.push(name);
  try {
    await invoke('save_settings', { newSettings: settings });
    if (field) field.value = '';
    renderExcludedApps(settings.excludedApps);
    toast('Đã thêm: ' + name);
  } catch (err) {
    settings.excludedApps = before;
    renderExcludedApps(before);
    toastError('Lỗi khi lưu: ', err);
  }
}

async function delExcludedApp(index) {
  if (!settings || !Array.isArray(settings.excludedApps)) return;
  if (index < 0 || index >= settings.excludedApps.length) return;
  const before = settings.excludedApps.slice();
  const [removed] = settings.excludedApps.splice(index, 1);
  try {
    await invoke('save_settings', { newSettings: settings });
    renderExcludedApps(settings.excludedApps);
    toast('Đã xóa loại trừ: ' + removed);
  } catch (err) {
    settings.excludedApps = before;
    renderExcludedApps(before);
    toastError('Lỗi khi xóa: ', err);
  }
}

// ===================================================================
// Conversion tools
// ===================================================================

function selectedValue(id) {
  const el = byId(id);
  return el ? el.value : '';
}

// Runs one conversion with its button showing that it is busy.
async function runConversion(buttonId, idleText, command, args, doneText) {
  const fromEnc = selectedValue('conv-from-enc');
  const toEnc = selectedValue('conv-to-enc');
  if (fromEnc === toEnc) {
    toast('Hai bảng mã giống nhau!', 'error');
    return;
  }
  const button = byId(buttonId);
  if (button) {
    button.textContent = 'Đang chuyển mã...';
    button.disabled = true;
  }
  try {
    await invoke(command, Object.assign({}, args, { fromEnc, toEnc }));
    toast(doneText);
  } catch (err) {
    toastError('Thất bại: ', err);
  } finally {
    if (button) {
      button.textContent = idleText;
      button.disabled = false;
    }
  }
}

function convertClipboard() {
  return runConversion('conv-clip-btn', 'Chuyển mã Clipboard', 'convert_clipboard', {}, 'Chuyển mã clipboard thành công!');
}

function convertFile() {
  if (!convFilePath) return undefined;
  return runConversion('conv-file-btn', 'Chuyển mã File', 'convert_file', { filePath: convFilePath }, 'Chuyển mã file thành công!');
}

async function chooseConversionFile() {
  try {
    const path = await invoke('select_open_file_dialog', { filterType: 'text' });
    if (!path) return;
    convFilePath = String(path);
    // A Windows path ends after its last backslash; the Linux program's after its last slash.
    const name = convFilePath.slice(Math.max(convFilePath.lastIndexOf('\\'), convFilePath.lastIndexOf('/')) + 1);
    setText('conv-file-path-label', name + ' (' + convFilePath + ')');
    const button = byId('conv-file-btn');
    if (button) button.disabled = false;
  } catch (err) {
    toastError('Lỗi chọn file: ', err);
  }
}

// ===================================================================
// Elevation and exit
// ===================================================================

async function checkAdminStatus() {
  const text = byId('admin-status-text');
  const button = byId('admin-btn');
  try {
    const elevated = (await invoke('is_running_as_admin')) === true;
    if (text) {
      text.textContent = elevated ? 'Quyền Administrator (Đầy đủ)' : 'Quyền User (Hạn chế)';
      text.style.color = elevated ? '#34c759' : '#ff9500';
    }
    if (button) button.classList.toggle('hidden', elevated);
  } catch (err) {
    if (text) text.textContent = 'Lỗi kiểm tra quyền: ' + errorText(err);
  }
}

async function restartAsAdmin() {
  try {
    await invoke('restart_as_admin');
  } catch (err) {
    toastError('Không thể khởi động lại: ', err);
  }
}

function exitWindow() {
  const b = bridge();
  try {
    const own = b && typeof b.ownWindow === 'function' ? b.ownWindow() : null;
    if (own && typeof own.close === 'function') Promise.resolve(own.close()).catch(() => {});
  } catch (e) {
    // Nothing to close without the bridge.
  }
}

if (document.readyState === 'loading') document.addEventListener('DOMContentLoaded', start);
else start();
