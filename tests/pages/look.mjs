// Development aid: screenshots of every panel in both themes, for a person to look at.
import { startHost } from './host.mjs';
import { launchBrowser, openSettings, openTab, screenshot } from './browser.mjs';
const host = await startHost();
const browser = await launchBrowser();
const tabs = ['overview','input-method','encoding','rules','abbreviations','hotkeys','tools','advanced','about'];
for (const theme of ['dark','light']) {
  const context = await browser.newContext();
  const page = await openSettings(context, host, { theme });
  for (const t of tabs) { if (t !== 'overview') await openTab(page, t); await screenshot(page, `look-${theme}-${t}`); }
  console.log(theme, page.errors);
  await context.close();
}
await browser.close(); await host.stop();
