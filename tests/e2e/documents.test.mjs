// Exam documents come with the bank, from whoever made it: whatever a
// document holds, it runs no script, cannot show or replace the program, and
// its links to other sites open in a new browser tab.
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { cp, mkdtemp, rm, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import { fileURLToPath } from 'node:url';
import { BANK_TOOL, openProgram } from './harness.mjs';

const SOURCE = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../../bank/demo');

// The attacks, each in the content of one document.
const HOSTILE = `<h2>恶意资料</h2>
<script type="module" src="/menu/js/views/TfrmMain.js"></script>
<script>document.title = 'inline ran';</script>
<img id="onerr" src="nope.png" onerror="document.title='handler ran'">
<iframe id="prog" src="/"></iframe>
<form id="f" action="/api/main.close" method="post"><input name="x"><button id="go">提交</button></form>
<p><a id="top" href="http://attacker.invalid/top" target="_top">顶层链接</a>
<a id="ext" href="http://attacker.invalid/page">外部链接</a>
<a id="own" href="/">程序本身</a>
<a id="fwd" href="[forward]">下一篇</a></p>`;

async function hostileHome(home) {
  const src = await mkdtemp(path.join(tmpdir(), 'lorvane-docs-'));
  await cp(SOURCE, src, { recursive: true });
  await writeFile(path.join(src, 'info', '001001.html'), HOSTILE);
  const db = path.join(home, 'Data', 'Maindb.db');
  await rm(db, { force: true });
  const tool = BANK_TOOL;
  const images = path.join(SOURCE, '..', '..', 'Menu', 'TestImages');
  await new Promise((resolve, reject) => execFile(tool, ['build', src, db, '--images', images], (err, out, errOut) =>
    (err ? reject(new Error(errOut || out)) : resolve())));
  await rm(src, { recursive: true, force: true });
}

describe('a hostile exam document', () => {
  let app;
  let w;
  before(async () => {
    app = await openProgram({ prepare: hostileHome });
    await app.clickCommand('mnuTestInfo');
    w = app.page.locator('.lv-form[data-form="TfrmTestInfo"]');
    await w.locator('#TreeView1 .ti-text', { hasText: '考试科目与题型说明' }).click();
    await app.page.waitForFunction(() => {
      const f = document.querySelector('#Panel3 iframe#WebBrowser1');
      return f && f.contentDocument && f.contentDocument.getElementById('go') && f.contentDocument.readyState === 'complete';
    });
  });
  after(() => app.close());

  const doc = (fn) => app.page.evaluate(fn);

  test('runs no script of its own or of the program, and frames nothing', async () => {
    await new Promise((r) => setTimeout(r, 500)); // what would run has had its time
    const seen = await doc(() => {
      const f = document.querySelector('#Panel3 iframe#WebBrowser1');
      const d = f.contentDocument;
      let inner = null;
      try {
        inner = d.getElementById('prog').contentDocument;
      } catch {
        inner = null;
      }
      return {
        sandbox: f.getAttribute('sandbox'),
        url: f.contentWindow.location.pathname,
        title: d.title,
        viewsDrawn: d.querySelectorAll('.lv-window, .lv-dialog, iframe#WebBrowser1').length,
        innerProgram: !!(inner && inner.querySelector && inner.querySelector('script[src*="TfrmMain"]')),
      };
    });
    assert.match(seen.url, /^\/doc\/[0-9a-f]{32}$/);
    assert.ok(!seen.sandbox.includes('allow-scripts'), seen.sandbox);
    assert.ok(!seen.sandbox.includes('allow-top-navigation'), seen.sandbox);
    assert.equal(seen.title, '考试科目与题型说明');
    assert.equal(seen.viewsDrawn, 0);
    assert.equal(seen.innerProgram, false);
    // Opened on its own, the document is no more allowed to run.
    const r = await app.page.evaluate(async (u) => {
      const res = await fetch(u);
      return res.headers.get('content-security-policy');
    }, seen.url);
    assert.match(r, /script-src 'none'/);
    assert.match(r, /frame-src 'none'/);
    assert.match(r, /sandbox allow-same-origin/);
    await app.screenshot('testinfo-hostile');
  });

  test('its form cannot post to the program', async () => {
    const frame = await (await w.locator('#Panel3 iframe#WebBrowser1').elementHandle()).contentFrame();
    await frame.locator('#go').click();
    await new Promise((r) => setTimeout(r, 300));
    assert.equal(app.program.proc.exitCode, null); // main.close did not run
    assert.ok(await w.isVisible());
  });

  test('links leave for a new tab, never replacing the program', async () => {
    const frame = await (await w.locator('#Panel3 iframe#WebBrowser1').elementHandle()).contentFrame();
    const mainURL = app.page.url();
    await app.browser.context.route('http://attacker.invalid/**', (r) => r.fulfill({ contentType: 'text/html', body: '外站' }));
    for (const id of ['top', 'ext']) {
      const [tab] = await Promise.all([app.browser.context.waitForEvent('page'), frame.locator(`#${id}`).click()]);
      await tab.waitForLoadState('commit').catch(() => {});
      assert.match(tab.url(), /attacker\.invalid/, id);
      await tab.close();
      assert.equal(app.page.url(), mainURL, id);
      assert.match(await doc(() => document.querySelector('#Panel3 iframe#WebBrowser1').contentWindow.location.pathname), /^\/doc\//, id);
    }
    // A link into the program itself goes nowhere.
    const pages = app.browser.context.pages().length;
    await frame.locator('#own').click();
    await new Promise((r) => setTimeout(r, 300));
    assert.equal(app.browser.context.pages().length, pages);
    assert.match(await doc(() => document.querySelector('#Panel3 iframe#WebBrowser1').contentWindow.location.pathname), /^\/doc\//);
    // The command words of the page still reach the viewer.
    await frame.locator('#fwd').click();
    await app.page.waitForFunction(() => document.querySelector('#Panel3 iframe#WebBrowser1').contentDocument.title === '知识点要求一览');
  });
});
