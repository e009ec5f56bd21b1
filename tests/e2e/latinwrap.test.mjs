// A question written in a Latin script, long stem and long options, wraps
// inside the test page at the narrowest window the program supports: no
// sideways scrolling, and each option stays beside its button.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { after, before, describe, test } from 'node:test';
import { BANK_TOOL, openProgram } from './harness.mjs';

const Aiken = path.join(path.dirname(fileURLToPath(import.meta.url)), 'data', 'long-latin.aiken');

describe('long Latin-script text', () => {
  let app;
  before(async () => {
    app = await openProgram({
      viewport: { width: 1024, height: 768 },
      prepare: async (home) => {
        execFileSync(BANK_TOOL, ['import', 'aiken', Aiken, '--into', path.join(home, 'Data', 'Maindb.db'),
          '--subject', 'English', '--chapter', 'Networks']);
      },
    });
  });
  after(async () => {
    await app?.close();
  });

  test('wraps inside the page at 1024 px', async () => {
    await app.clickCommand('mnuChapterTest');
    const win = app.page.locator('.lv-form[data-form="TfrmChapter"]');
    const node = (t) => win.locator('#TreeView1 .ch-item', { has: app.page.locator(`> .ch-node .ch-text:text-is("${t}")`) });
    await node('自编题目').waitFor();
    for (const b of ['自编题目', 'English']) {
      if ((await node(b).getAttribute('aria-expanded')) !== 'true') await node(b).locator('> .ch-node').click();
      await node(b).and(app.page.locator('[aria-expanded="true"]')).waitFor();
    }
    await node('Networks').locator('> .ch-node').dblclick();
    const frame = await (await win.locator('#Panel3 iframe#WebBrowser1').elementHandle()).contentFrame();
    await frame.waitForSelector('form[name="form1"] label');
    await app.screenshot('latin-wrap-1024');
    const layout = await frame.evaluate(() => ({
      overflow: document.documentElement.scrollWidth - document.documentElement.clientWidth,
      options: [...document.querySelectorAll('.TestContent input[type=radio]')].map((r) => {
        const a = r.getBoundingClientRect();
        const b = r.nextElementSibling.getBoundingClientRect();
        return { beside: a.right <= b.left + 1 && a.top >= b.top - 1 && a.bottom <= b.bottom + 1, lines: Math.round(b.height / a.height) };
      }),
    }));
    assert.equal(layout.overflow, 0);
    assert.equal(layout.options.length, 4);
    for (const o of layout.options) assert.ok(o.beside, JSON.stringify(layout.options));
    // The long options do wrap: their text is taller than one line.
    assert.ok(layout.options[0].lines >= 2, JSON.stringify(layout.options));
  });
});
