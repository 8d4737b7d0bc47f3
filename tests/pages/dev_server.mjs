// Development stand-in for the program's page host, for the page tests only.
//
// It serves the five page assets from src/ the way the page host does (exact
// paths, a content-security policy, a bridge script at the top of each page's
// head) and answers the bridge with a small model of the native side: the
// settings and their file, the language mode with the in-game rule, the events
// "language-toggled" and "show-osd", the windows' visibility, the registry's
// autostart value, the clipboard, the file dialogs and failures on request.
// It is no part of the product; the tests reach it only through host.mjs.

import http from 'node:http';
import fs from 'node:fs';
import path from 'node:path';
import crypto from 'node:crypto';
import { fileURLToPath } from 'node:url';

const HERE = path.dirname(fileURLToPath(import.meta.url));
const SRC = path.resolve(HERE, '../../src');

const ASSETS = {
  '/index.html': { file: 'index.html', type: 'text/html; charset=utf-8', label: 'main' },
  '/main.js': { file: 'main.js', type: 'text/javascript; charset=utf-8' },
  '/styles.css': { file: 'styles.css', type: 'text/css; charset=utf-8' },
  '/osd.html': { file: 'osd.html', type: 'text/html; charset=utf-8', label: 'osd' },
  '/logo.png': { file: 'logo.png', type: 'image/png' },
};

const VERSION = '0.1.3';

export function defaultSettings() {
  return {
    enabled: true,
    inputMethod: 'telex',
    outputEncoding: 'unicode',
    hotkey: { toggleLanguage: 'Ctrl+Shift' },
    abbreviationsEnabled: true,
    abbreviations: [
      { trigger: 'vn', replacement: 'Việt Nam', enabled: true },
      { trigger: 'dc', replacement: 'được', enabled: true },
      { trigger: 'ko', replacement: 'không', enabled: true },
    ],
    autoCorrect: true,
    spellCheck: true,
    autoEnglish: true,
    disableInGames: true,
    suggestions: true,
    startWithOs: false,
    modernTonePlacement: true,
    freeDKey: true,
    shorthandDEnabled: true,
    keepInvalidStateOnBackspace: true,
    quickCalcEnabled: true,
    autoCapitalize: true,
    osdPosition: 'bottom-center',
    excludedApps: [],
  };
}

const SETTINGS_KEYS = Object.keys(defaultSettings());
const INPUT_METHODS = ['telex', 'telex2', 'vni', 'viqr'];
const ENCODINGS = ['unicode', 'unicode-composed', 'tcvn3', 'vni-windows', 'viqr', 'windows-1258'];

// Settings from a command argument: missing keys take their defaults, other
// keys are dropped, wrong kinds are refused, as the native reader does.
function settingsFromArg(value) {
  if (!value || typeof value !== 'object' || Array.isArray(value)) throw new Error('invalid type: expected struct QuillonSettings');
  const out = defaultSettings();
  for (const key of SETTINGS_KEYS) {
    if (!(key in value)) continue;
    const v = value[key];
    const d = out[key];
    if (key === 'inputMethod' && !INPUT_METHODS.includes(v)) throw new Error(`unknown variant \`${v}\``);
    if (key === 'outputEncoding' && !ENCODINGS.includes(v)) throw new Error(`unknown variant \`${v}\``);
    if (typeof d === 'boolean' && typeof v !== 'boolean') throw new Error(`invalid type for ${key}, expected a boolean`);
    if (typeof d === 'string' && typeof v !== 'string') throw new Error(`invalid type for ${key}, expected a string`);
    if (Array.isArray(d) && !Array.isArray(v)) throw new Error(`invalid type for ${key}, expected a sequence`);
    out[key] = structuredClone(v);
  }
  return out;
}

function commandError(name, key) {
  return `invalid args \`${key}\` for command \`${name}\`: command ${name} missing required key ${key}`;
}

function need(name, args, key, type) {
  if (!(key in args)) throw commandError(name, key);
  const v = args[key];
  const ok = type === 'uint' ? Number.isInteger(v) && v >= 0 : typeof v === type;
  if (!ok) throw `invalid args \`${key}\` for command \`${name}\`: invalid type`;
  return v;
}

class NativeModel {
  constructor({ dataDir, elevated, settings }) {
    this.dataDir = dataDir;
    this.settingsFile = path.join(dataDir, 'settings.json');
    this.filesDir = path.join(dataDir, 'files');
    fs.mkdirSync(this.filesDir, { recursive: true });
    if (settings !== undefined) fs.writeFileSync(this.settingsFile, JSON.stringify(settings, null, 2));
    this.settings = this.loadSettings();
    this.keyboard = structuredClone(this.settings);
    this.vietnameseMode = this.settings.enabled;
    this.inGame = false;
    this.gameOverride = false;
    this.autostart = this.settings.startWithOs;
    this.elevated = Boolean(elevated);
    this.clipboard = null;
    this.dialogs = { open: [], save: [] };
    this.dialogsAsked = [];
    this.failures = new Map();
    this.windows = { main: { visible: false }, osd: { visible: false } };
    this.jsLog = [];
    this.listeners = new Set();
    this.clients = new Set();
  }

  loadSettings() {
    try {
      return settingsFromArg(JSON.parse(fs.readFileSync(this.settingsFile, 'utf8')));
    } catch {
      return defaultSettings();
    }
  }

  writeSettings() {
    fs.writeFileSync(this.settingsFile, JSON.stringify(this.settings, null, 2));
  }

  effectiveMode() {
    if (!this.vietnameseMode) return false;
    if (this.inGame && this.keyboard.disableInGames) return this.gameOverride;
    return true;
  }

  emit(event, payload) {
    const data = `data: ${JSON.stringify({ event, payload })}\n\n`;
    for (const res of this.clients) res.write(data);
  }

  showOsd(mode, position) {
    if (position === 'disabled') return;
    this.windows.osd.visible = true;
    this.emit('show-osd', mode);
  }

  toggleMode() {
    if (!(this.inGame && this.keyboard.disableInGames)) {
      this.vietnameseMode = !this.vietnameseMode;
      this.keyboard.enabled = this.vietnameseMode;
    } else if (this.vietnameseMode) {
      this.gameOverride = !this.gameOverride;
      if (this.gameOverride) this.keyboard.enabled = true;
    } else {
      this.gameOverride = true;
      this.vietnameseMode = true;
      this.keyboard.enabled = true;
    }
    const mode = this.effectiveMode();
    this.emit('language-toggled', mode);
    this.showOsd(mode, this.keyboard.osdPosition);
    return mode;
  }

  updateKeyboard(next) {
    const before = this.effectiveMode();
    if (next.enabled !== this.keyboard.enabled) this.vietnameseMode = next.enabled;
    this.keyboard = structuredClone(next);
    const after = this.effectiveMode();
    if (after !== before) this.showOsd(after, next.osdPosition);
  }

  failIfAsked(name) {
    const error = this.failures.get(name);
    if (error !== undefined) {
      this.failures.delete(name);
      throw error;
    }
  }

  // Writes the stored record and hands it to the keyboard side.
  storeAndApply() {
    this.failIfAsked('write_settings');
    this.writeSettings();
    this.updateKeyboard(structuredClone(this.settings));
    return structuredClone(this.settings);
  }

  invoke(name, args = {}) {
    this.failIfAsked(name);
    switch (name) {
      case 'get_settings':
        return structuredClone(this.settings);
      case 'save_settings': {
        if (!('newSettings' in args)) throw commandError(name, 'newSettings');
        let next;
        try {
          next = settingsFromArg(args.newSettings);
        } catch (e) {
          throw `invalid args \`newSettings\` for command \`save_settings\`: ${e.message}`;
        }
        this.settings = next;
        this.storeAndApply();
        return null;
      }
      case 'toggle_language': {
        const mode = this.toggleMode();
        this.settings.enabled = mode;
        try { this.writeSettings(); } catch { /* ignored by the command */ }
        return mode;
      }
      case 'get_vietnamese_mode':
        return this.vietnameseMode;
      case 'add_abbreviation': {
        const trigger = need(name, args, 'trigger', 'string');
        const replacement = need(name, args, 'replacement', 'string');
        this.settings.abbreviations.push({ trigger, replacement, enabled: true });
        return this.storeAndApply();
      }
      case 'delete_abbreviation': {
        const index = need(name, args, 'index', 'uint');
        if (index < this.settings.abbreviations.length) this.settings.abbreviations.splice(index, 1);
        return this.storeAndApply();
      }
      case 'import_abbreviations': {
        const filePath = need(name, args, 'filePath', 'string');
        let text;
        try {
          text = fs.readFileSync(filePath, 'utf8');
        } catch (e) {
          throw 'Failed to read import file: ' + e.message;
        }
        let list;
        try {
          list = JSON.parse(text);
          if (!Array.isArray(list)) throw new Error('invalid type: map, expected a sequence');
          list = list.map((e) => {
            if (typeof e.trigger !== 'string') throw new Error('missing field `trigger`');
            if (typeof e.replacement !== 'string') throw new Error('missing field `replacement`');
            return { trigger: e.trigger, replacement: e.replacement, enabled: e.enabled !== false };
          });
        } catch (e) {
          throw 'JSON parsing error (invalid format): ' + e.message;
        }
        this.settings.abbreviations = list;
        return this.storeAndApply();
      }
      case 'export_abbreviations': {
        const filePath = need(name, args, 'filePath', 'string');
        try {
          fs.writeFileSync(filePath, JSON.stringify(this.settings.abbreviations, null, 2));
        } catch (e) {
          throw 'Failed to write export file: ' + e.message;
        }
        return null;
      }
      case 'log_js':
        this.jsLog.push(need(name, args, 'msg', 'string'));
        return null;
      case 'get_debug_logs':
        return [];
      case 'get_version':
        return VERSION;
      case 'select_open_file_dialog':
      case 'select_save_file_dialog': {
        const kind = name === 'select_open_file_dialog' ? 'open' : 'save';
        const filterType = need(name, args, 'filterType', 'string');
        this.dialogsAsked.push({ kind, filterType });
        const answer = this.dialogs[kind].shift();
        return answer === undefined ? null : answer;
      }
      case 'convert_clipboard': {
        need(name, args, 'fromEnc', 'string');
        const toEnc = need(name, args, 'toEnc', 'string');
        if (!this.clipboard) throw 'Clipboard is empty or does not contain valid text';
        this.clipboard = convertText(this.clipboard, toEnc);
        return null;
      }
      case 'convert_file': {
        const filePath = need(name, args, 'filePath', 'string');
        need(name, args, 'fromEnc', 'string');
        const toEnc = need(name, args, 'toEnc', 'string');
        let text;
        try {
          text = fs.readFileSync(filePath, 'utf8');
        } catch (e) {
          throw 'Failed to read file: ' + e.message;
        }
        fs.writeFileSync(filePath, convertText(text, toEnc));
        return null;
      }
      case 'set_autostart':
        this.autostart = need(name, args, 'enabled', 'boolean');
        return null;
      case 'is_running_as_admin':
        return this.elevated;
      case 'restart_as_admin':
        return null;
      default:
        throw `Command ${name} not found`;
    }
  }

  control(request, args = {}) {
    switch (request) {
      case 'read-settings':
        return fs.existsSync(this.settingsFile) ? JSON.parse(fs.readFileSync(this.settingsFile, 'utf8')) : null;
      case 'press-hotkey':
        return this.toggleMode();
      case 'foreground':
        this.inGame = Boolean(args.game);
        this.gameOverride = false;
        return null;
      case 'queue-dialog':
        this.dialogs[args.kind].push(args.path);
        return null;
      case 'dialogs-asked':
        return this.dialogsAsked.slice();
      case 'fail-command': {
        const error = `Injected failure of ${args.command}`;
        this.failures.set(args.command === 'save_settings' ? 'write_settings' : args.command, error);
        return { error };
      }
      case 'set-clipboard':
        this.clipboard = args.text;
        return null;
      case 'get-clipboard':
        return this.clipboard;
      case 'write-file': {
        const file = path.join(this.filesDir, args.name);
        fs.writeFileSync(file, args.text);
        return { path: file };
      }
      case 'read-file':
        return fs.readFileSync(args.path, 'utf8');
      case 'file-path':
        return { path: path.join(this.filesDir, args.name) };
      case 'window':
        return { ...this.windows[args.label] };
      case 'show-window':
        this.windows[args.label].visible = true;
        return null;
      case 'listening':
        return this.listeners.has(`${args.label}:${args.event}`);
      case 'autostart':
        return this.autostart;
      case 'js-log':
        return this.jsLog.slice();
      default:
        throw new Error(`unknown control request ${request}`);
    }
  }

  windowOp(label, op) {
    // A close request of either window only hides it.
    if (op === 'hide' || op === 'close') this.windows[label].visible = false;
  }
}

// Stands in for the conversion tools: only the composed form is modelled.
function convertText(text, toEnc) {
  return toEnc === 'COMPOSITE' ? text.normalize('NFD') : text.normalize('NFC');
}

function bridgeScript(label) {
  return `'use strict';
(function () {
  var label = ${JSON.stringify(label)};
  var handlers = {};
  var source = new EventSource('/__dev/events');
  var opened = new Promise(function (resolve) { source.addEventListener('open', resolve, { once: true }); });
  source.onmessage = function (m) {
    var msg = JSON.parse(m.data);
    (handlers[msg.event] || []).forEach(function (h) { h({ event: msg.event, payload: msg.payload }); });
  };
  function post(path, body) {
    return fetch(path, { method: 'POST', headers: { 'content-type': 'application/json' }, body: JSON.stringify(body) })
      .then(function (r) { return r.json(); })
      .then(function (reply) { if (!reply.ok) throw reply.error; return reply.value; });
  }
  window.nativeBridge = {
    invoke: function (name, args) { return post('/__dev/invoke', { name: name, args: args || {} }); },
    listen: function (event, handler) {
      (handlers[event] = handlers[event] || []).push(handler);
      return opened.then(function () { return post('/__dev/listen', { label: label, event: event }); });
    },
    ownWindow: function () {
      return {
        hide: function () { return post('/__dev/window', { label: label, op: 'hide' }); },
        close: function () { return post('/__dev/window', { label: label, op: 'close' }); }
      };
    }
  };
})();
`;
}

function inlineHashes(html, tag) {
  const re = new RegExp(`<${tag}(?:\\s[^>]*)?>([\\s\\S]*?)</${tag}>`, 'g');
  return [...html.matchAll(re)].filter((m) => m[1].trim()).map((m) =>
    `'sha256-${crypto.createHash('sha256').update(m[1]).digest('base64')}'`).join(' ');
}

function policyFor(html) {
  const scripts = inlineHashes(html, 'script');
  const styles = inlineHashes(html, 'style');
  return [`default-src 'self'`, `script-src 'self' ${scripts}`.trim(), `style-src 'self' ${styles}`.trim(), `img-src 'self'`].join('; ');
}

function readBody(req) {
  return new Promise((resolve, reject) => {
    let data = '';
    req.setEncoding('utf8');
    req.on('data', (c) => { data += c; });
    req.on('end', () => {
      try { resolve(data ? JSON.parse(data) : {}); } catch (e) { reject(e); }
    });
    req.on('error', reject);
  });
}

function reply(res, body) {
  res.writeHead(200, { 'content-type': 'application/json' });
  res.end(JSON.stringify(body));
}

function errorString(e) {
  return typeof e === 'string' ? e : String(e && e.message ? e.message : e);
}

export async function startDevServer({ port = 0, dataDir, elevated = false, settings } = {}) {
  const model = new NativeModel({ dataDir, elevated, settings });
  const server = http.createServer(async (req, res) => {
    const url = new URL(req.url, 'http://localhost');
    try {
      if (url.pathname === '/__dev/events') {
        res.writeHead(200, { 'content-type': 'text/event-stream', 'cache-control': 'no-store', connection: 'keep-alive' });
        res.write(': open\n\n');
        model.clients.add(res);
        req.on('close', () => model.clients.delete(res));
        return;
      }
      if (url.pathname.startsWith('/__dev/bridge-')) {
        res.writeHead(200, { 'content-type': 'text/javascript; charset=utf-8', 'cache-control': 'no-store' });
        res.end(bridgeScript(url.pathname.slice('/__dev/bridge-'.length, -3)));
        return;
      }
      if (req.method === 'POST') {
        const body = await readBody(req);
        if (url.pathname === '/__dev/invoke') {
          try {
            const value = model.invoke(body.name, body.args || {});
            return reply(res, { ok: true, value: value === undefined ? null : value });
          } catch (e) {
            return reply(res, { ok: false, error: errorString(e) });
          }
        }
        if (url.pathname === '/__dev/listen') {
          model.listeners.add(`${body.label}:${body.event}`);
          return reply(res, { ok: true, value: null });
        }
        if (url.pathname === '/__dev/window') {
          model.windowOp(body.label, body.op);
          return reply(res, { ok: true, value: null });
        }
        if (url.pathname === '/__dev/control') {
          try {
            return reply(res, { ok: true, value: model.control(body.request, body.args || {}) ?? null });
          } catch (e) {
            return reply(res, { ok: false, error: errorString(e) });
          }
        }
      }
      const asset = ASSETS[url.pathname];
      if (!asset || req.method !== 'GET' || !fs.existsSync(path.join(SRC, asset.file))) {
        res.writeHead(404, { 'content-type': 'text/plain' });
        res.end('not found');
        return;
      }
      let bytes = fs.readFileSync(path.join(SRC, asset.file));
      const headers = { 'content-type': asset.type, 'cache-control': 'no-store' };
      if (asset.label) {
        let html = bytes.toString('utf8');
        headers['content-security-policy'] = policyFor(html);
        html = html.replace(/<head>/i, `<head>\n<script src="/__dev/bridge-${asset.label}.js"></script>`);
        bytes = Buffer.from(html, 'utf8');
      }
      res.writeHead(200, headers);
      res.end(bytes);
    } catch (e) {
      res.writeHead(500, { 'content-type': 'text/plain' });
      res.end(errorString(e));
    }
  });
  await new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(port, '127.0.0.1', resolve);
  });
  const actualPort = server.address().port;
  return {
    port: actualPort,
    control: async (request, args) => model.control(request, args),
    stop: () => new Promise((resolve) => {
      for (const res of model.clients) res.end();
      server.closeAllConnections();
      server.close(() => resolve());
    }),
  };
}
