// The one seam between the page tests and the program that serves the pages.
//
// Today `startHost` starts the development stand-in (dev_server.mjs). To run
// the same tests against the real program, only this file changes: start
// `quillon --page-port P --control-secret S ...` and send each `control`
// request over the program's test control channel.
//
// The tests use nothing else of the host: the page URLs, and these control
// requests (arguments as shown; replies as JSON values):
//
//   read-settings                        -> the parsed settings.json, or null
//   press-hotkey                         -> the language hotkey pressed: the
//                                           keyboard side toggles and sends
//                                           "language-toggled" and "show-osd";
//                                           replies the effective mode
//   foreground {game: bool}              -> a window of a game (or of an
//                                           ordinary application) comes to
//                                           the front
//   queue-dialog {kind: "open"|"save", path: string|null}
//                                        -> the next file dialog of that kind
//                                           answers with path (null: cancel)
//   dialogs-asked                        -> [{kind, filterType}] of every file
//                                           dialog opened so far
//   fail-command {command}               -> the next call of the command fails;
//                                           replies {error}: the error text the
//                                           page will get. For save_settings
//                                           the settings file cannot be
//                                           written (the stored record still
//                                           changes, as the command does)
//   set-clipboard {text}, get-clipboard  -> the clipboard's text
//   write-file {name, text}              -> {path} of a new file in a folder
//                                           of the host's
//   file-path {name}                     -> {path} in that folder, not created
//   read-file {path}                     -> the file's text
//   window {label: "main"|"osd"}         -> {visible}
//   show-window {label}                  -> the window is shown (tray click)
//   listening {label, event}             -> whether that window's page has
//                                           registered a listener of the event
//   autostart                            -> the registry's autostart value
//   js-log                               -> the texts the pages sent to log_js
//
// startHost options: {port} (the same port across a restart keeps the page
// origin, hence the local storage), {dataDir} (the folder of settings.json;
// kept across a restart), {elevated} (whether the program runs elevated),
// {settings} (settings.json written before the start).

import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { startDevServer } from './dev_server.mjs';

export async function startHost(options = {}) {
  const dataDir = options.dataDir || fs.mkdtempSync(path.join(os.tmpdir(), 'quillon-pages-'));
  const server = await startDevServer({ ...options, dataDir });
  const origin = `http://127.0.0.1:${server.port}`;
  return {
    port: server.port,
    dataDir,
    pageUrl: (page) => `${origin}/${page}`,
    control: (request, args = {}) => server.control(request, args),
    stop: () => server.stop(),
  };
}
