// The host script every view uses: boxes, windows, frames and failed
// requests, driven the way a view drives them.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { openProgram } from './harness.mjs';

describe('host script', () => {
  let app;
  before(async () => {
    app = await openProgram({ viewport: { width: 1000, height: 700 } });
  });
  after(() => app.close());

  test('a question answers 是 with Enter and 否 with Escape', async () => {
    for (const [key, want] of [['Enter', true], ['Escape', false]]) {
      await app.page.evaluate(() => { window.answer = undefined; });
      await app.page.evaluate(async () => {
        const host = await import('/menu/js/host.js');
        host.askYesNo('是否要删除？').then((v) => { window.answer = v; });
      });
      const box = await app.readBox();
      assert.deepEqual(box, { kind: 'ask', caption: '提示', text: '是否要删除？' });
      await app.page.keyboard.press(key);
      await app.page.waitForFunction(() => window.answer !== undefined);
      assert.equal(await app.page.evaluate(() => window.answer), want, key);
    }
  });

  test('a failed request shows an error box and the program goes on', async () => {
    await app.page.evaluate(async () => {
      const host = await import('/menu/js/host.js');
      window.failed = host.call('no.such.op').then((r) => r);
    });
    const box = await app.readBox();
    assert.equal(box.kind, 'error');
    assert.equal(box.caption, '错误');
    assert.match(box.text, /no\.such\.op/);
    await app.screenshot('error-box');
    await app.answerBox('确定');
    assert.equal(await app.page.evaluate(() => window.failed), null);
    assert.equal((await app.api('main.open')).status, 200);
  });

  test('dialogs stack; each has its title bar and 确定 as the default button', async () => {
    await app.page.evaluate(async () => {
      const host = await import('/menu/js/host.js');
      const a = await host.openForm({ form: 'TfrmA', caption: '外层窗口', width: 420, height: 200, modal: false });
      a.body.textContent = '外层';
      const b = await host.openForm({ form: 'TfrmB', caption: '分值设置', width: 300, height: 120, modal: true });
      b.body.append(Object.assign(document.createElement('input'), { id: 'edtScore' }));
      window.results = [];
      a.closed.then((r) => window.results.push(['A', r]));
      b.closed.then((r) => window.results.push(['B', r]));
    });
    const top = app.page.locator('.lv-form[data-form="TfrmB"]');
    assert.equal(await top.locator('.lv-caption').textContent(), '分值设置');
    assert.equal(await top.locator('#Panel1 #btnOK').textContent(), '确定');
    assert.equal(await top.locator('#Panel1 #btnCancel').textContent(), '取消');
    assert.equal(await app.page.locator('.lv-form[data-form="TfrmA"] #Panel1').count(), 0);
    await app.screenshot('stacked-windows');

    await top.locator('#edtScore').focus();
    await app.page.keyboard.press('Enter'); // the default button closes only the top window
    await top.waitFor({ state: 'detached' });
    assert.deepEqual(await app.page.evaluate(() => window.results), [['B', 'ok']]);
    await app.page.keyboard.press('Escape');
    await app.page.locator('.lv-form').waitFor({ state: 'detached' });
    assert.deepEqual(await app.page.evaluate(() => window.results), [['B', 'ok'], ['A', 'cancel']]);
  });

  test('a dialog whose check fails stays open', async () => {
    await app.page.evaluate(async () => {
      const host = await import('/menu/js/host.js');
      const f = await host.openForm({ form: 'TfrmC', caption: '检查', modal: true });
      window.tries = 0;
      f.onOK = async () => (++window.tries >= 2 ? undefined : false);
    });
    const form = app.page.locator('.lv-form[data-form="TfrmC"]');
    await form.locator('#btnOK').click();
    assert.equal(await form.count(), 1);
    await form.locator('#btnOK').click();
    await form.waitFor({ state: 'detached' });
  });

  test('a frame hands command links and form posts to its view and cancels them', async () => {
    await app.page.evaluate(async () => {
      const host = await import('/menu/js/host.js');
      window.navs = [];
      const frame = host.createFrame(document.body, 'TestFrame', { onBeforeNavigate: (d) => window.navs.push(d) });
      frame.style.cssText = 'position:fixed;left:0;top:0;width:600px;height:300px;z-index:5;background:#fff';
      frame.dataset.host = JSON.stringify({ OwnPopupMenu: true, SelectionOn: false });
      frame.srcdoc = `<head><script type="module" src="/menu/js/frame.js"></script></head><body>
        <a id="lnkCmd" href="ID_7_ShowButton[ShowHideAnswer]">显示答案</a>
        <form name="TestForm" action="[submit]" method="post">
          <input name="ID_1_NoChildTable_0_1_Reply" value="A B">
          <input type="checkbox" name="ID_2_Reply" value="甲" checked>
          <input type="checkbox" name="ID_3_Reply" value="乙">
          <button id="btnMark">批阅试题</button>
        </form></body>`;
      await new Promise((r) => frame.addEventListener('load', r, { once: true }));
      await new Promise((r) => setTimeout(r, 0));
    });
    const frame = app.page.frameLocator('#TestFrame');
    await frame.locator('#lnkCmd').click();
    await frame.locator('#btnMark').click();
    await app.page.evaluate(() => document.querySelector('#TestFrame').contentDocument.forms[0].submit());
    const navs = await app.page.evaluate(() => window.navs);
    assert.deepEqual(navs.map((n) => [n.kind, n.url, n.postData]), [
      ['link', 'ID_7_ShowButton[ShowHideAnswer]', undefined],
      ['submit', '[submit]', 'ID_1_NoChildTable_0_1_Reply=A+B&ID_2_Reply=%E7%94%B2'],
      ['submit', '[submit]', 'ID_1_NoChildTable_0_1_Reply=A+B&ID_2_Reply=%E7%94%B2'],
    ]);
    // Nothing navigated: the page is still there.
    assert.equal(await frame.locator('#lnkCmd').count(), 1);
    await app.page.evaluate(() => document.querySelector('#TestFrame').remove());
  });
});
