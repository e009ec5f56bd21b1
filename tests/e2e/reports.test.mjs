// reports.test.mjs: the error report list of the main page — sending one
// report and all of them to a publisher page served on loopback (its
// answers, the question before a resend, a page that never comes), the
// question of each row named by its stem, editing and deleting a row, and the
// export file with its path field.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import http from 'node:http';
import net from 'node:net';
import { readFile } from 'node:fs/promises';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import { buildBank, openProgram, programPath } from './harness.mjs';

const Viewport = { width: 1000, height: 640 };

// The program waits this long for a publisher page, so the held page below
// fails quickly.
process.env.LORVANE_POST_TIMEOUT_MS = '1500';

// The publisher's site: its report page, accepting the questions in accept;
// while hold is set the report page does not come.
function startPublisher() {
  const site = { accept: new Set(), hold: false, submissions: [], held: [] };
  site.server = http.createServer((req, res) => {
    if (req.method === 'GET' && req.url === '/errinfo/TestErrInfo/RegInfo_InSert.asp') {
      const send = () => {
        res.writeHead(200, { 'Content-Type': 'text/html; charset=utf-8' });
        res.end('<html><body><h1>错误信息登记</h1><form method="post" action="RegInfo_Save.asp">'
          + '<textarea name="Info"></textarea><input name="Version"><input type="submit" name="Add" value="提交">'
          + '</form></body></html>');
      };
      if (site.hold) site.held.push(send);
      else send();
      return;
    }
    if (req.method === 'POST' && req.url === '/errinfo/TestErrInfo/RegInfo_Save.asp') {
      let body = '';
      req.on('data', (d) => { body += d; });
      req.on('end', () => {
        const form = new URLSearchParams(body);
        site.submissions.push({ info: form.get('Info'), version: form.get('Version') });
        const id = Number((form.get('Info') || '').match(/AllTestID=(\d+)/)?.[1]);
        res.writeHead(200, { 'Content-Type': 'text/html; charset=utf-8' });
        res.end(site.accept.has(id) ? '<p>信息提交成功</p>' : '<p>信息格式有误</p>');
      });
      return;
    }
    res.writeHead(404);
    res.end();
  });
  return new Promise((resolve) => site.server.listen(0, '127.0.0.1', () => {
    site.base = `http://127.0.0.1:${site.server.address().port}/errinfo`;
    resolve(site);
  }));
}

const Sent = '信息发送成功，感谢您及时发现试题中的错误，我们收到您的错误反馈后，会及时更新到软件中。';
const NotSent = '信息发送失败，您反馈的错误已经保存在数据库，请在方便的时候将此错误信息提交给我们。';

describe('error report list', () => {
  let site;
  let app;
  const list = () => app.page.locator('.lv-form[data-form="TfrmReportTestError"]');
  const row = (i) => list().locator('.rp-row').nth(i);
  const cells = async (i) => row(i).locator('.rp-td').allTextContents();
  // The list redraws once the box of an action is closed.
  const waitCell = (i, col, text) => app.page.waitForFunction(([r, c, t]) => {
    const cell = document.querySelectorAll('.rp-row')[r]?.querySelector(`.rp-col${c}`);
    return cell && cell.textContent === t;
  }, [i, col, text]);
  const sql = (q) => execFileSync('sqlite3', [path.join(app.program.home, 'Data', 'Maindb.db'), q], { encoding: 'utf8' }).trim();

  before(async () => {
    site = await startPublisher();
    app = await openProgram({ viewport: Viewport, prepare: (home) => buildBank(home, { ErrInfoUrl: site.base }) });
    sql("INSERT INTO ReportError VALUES (3, 1, 'B', 'A', '', 'FALSE', 'FALSE');"
      + "INSERT INTO ReportError VALUES (7, 2, 'C', '', '选项重复', 'FALSE', 'FALSE');");
    await app.clickCommand('mnuReportTestError');
    await list().locator('.rp-row').nth(1).waitFor();
  });

  after(async () => {
    if (app) await app.close();
    for (const send of site.held) send();
    site.server.closeAllConnections?.();
    await new Promise((resolve) => site.server.close(resolve));
  });

  test('sends one report and all of them; a page that never comes fails', async () => {
    // The question is named by its stem, the whole stem as the hint; question
    // 2 is not in the bank (removed since it was reported).
    assert.deepEqual(await cells(0), ['3', '第1题：一加一等于', 'B', 'A', '', '否']);
    assert.equal(await row(0).locator('.rp-col1').getAttribute('title'), '第1题：一加一等于');
    assert.deepEqual(await cells(1), ['7', '第2题（试题已删除）', 'C', '', '选项重复', '否']);
    assert.equal(await list().locator('#btnCancel').textContent(), '关闭');
    await app.screenshot('reports-list');

    // Nothing chosen.
    await list().locator('#btnReportOneData').click();
    assert.equal((await app.readBox()).text, '请选择要反馈的数据');
    await app.answerBox('确定');

    site.accept.add(1);
    await row(0).click();
    await list().locator('#btnReportOneData').click();
    assert.equal((await app.readBox()).text, Sent);
    await app.answerBox('确定');
    await waitCell(0, 5, '是');
    assert.equal(site.submissions.length, 1);
    assert.match(site.submissions[0].info, /^\[错误反馈\]\r\nAllTestID=1\r\nAppEName=LorvaneE2E\r\n/);
    assert.equal(site.submissions[0].version, 'LorvaneE2E2027版');
    assert.equal(sql('SELECT IsReport FROM ReportError WHERE ReportErrorID=3'), 'TRUE');

    // Sent before: the program asks first; No keeps it, unsent.
    await list().locator('#btnReportOneData').click();
    assert.equal((await app.readBox()).text, '要将此错误反馈给我们吗？');
    await app.answerBox('否');
    await waitCell(0, 5, '否');
    assert.equal(site.submissions.length, 1);

    // The report page never comes: a failure, and the button is usable again.
    site.hold = true;
    await row(1).click();
    await list().locator('#btnReportOneData').click();
    assert.equal((await app.readBox()).text, NotSent);
    await app.screenshot('reports-timeout');
    await app.answerBox('确定');
    site.hold = false;
    assert.equal((await cells(1))[5], '否');
    assert.equal(await list().locator('#btnReportOneData').isEnabled(), true);
    assert.equal(sql('SELECT IsReport FROM ReportError WHERE ReportErrorID=7'), 'FALSE');

    // All: both are unsent now; the site accepts question 1 only.
    await list().locator('#btnReportAllData').click();
    assert.match((await app.readBox()).text, /^要反馈全部数据吗？/);
    await app.answerBox('是');
    assert.equal((await app.readBox()).text, '要反馈的数据有2条，成功反馈1条。');
    await app.answerBox('确定');
    await waitCell(0, 5, '是');
    assert.equal((await cells(1))[5], '否');
  });

  test('edits, deletes and exports rows', async () => {
    // Editing a sent report makes it unsent.
    await row(0).dblclick();
    const dialog = app.page.locator('.lv-form[data-form="TfrmGetTestError"]');
    await dialog.waitFor();
    assert.equal(await dialog.locator('#mmoAnswer').inputValue(), 'B');
    await dialog.locator('#mmoRightAnswer').fill('C');
    await app.screenshot('reports-edit');
    await dialog.locator('#btnOK').click();
    await dialog.waitFor({ state: 'detached' });
    await waitCell(0, 3, 'C');
    assert.equal((await cells(0))[5], '否');
    assert.equal(sql('SELECT RightAnswer || IsReport FROM ReportError WHERE ReportErrorID=3'), 'C\r\nFALSE');

    await row(1).click();
    await list().locator('#BitBtn4').click();
    assert.equal((await app.readBox()).text, '要删除此条数据吗？');
    await app.answerBox('是');
    await waitCell(1, 2, '已删除');
    assert.deepEqual(await cells(1), ['7', '第2题（试题已删除）', '已删除', '已删除', '已删除', '否']);
    assert.equal(sql('SELECT COUNT(*) FROM ReportError'), '1');

    // The export: a path in a folder that does not exist is refused.
    await list().locator('#btnExport').click();
    const save = app.page.locator('.lv-form[data-form="TSaveDialog"]');
    await save.waitFor();
    assert.match(await save.locator('#edtFileName').inputValue(), /\/错误反馈\.txt$/);
    await save.locator('#edtFileName').fill(programPath(path.join(app.program.home, 'missing', 'x.txt')));
    await save.locator('#btnOK').click();
    assert.equal((await app.readBox()).text, '请填写正确的导出文件。');
    await app.answerBox('确定');
    const file = path.join(app.program.home, 'export');
    await save.locator('#edtFileName').fill(programPath(file));
    await app.screenshot('reports-export');
    await save.locator('#btnOK').click();
    assert.equal((await app.readBox()).text,
      `导出完毕，文件保存在：${programPath(file)}.txt。您可以将此文件发送到我们的邮箱：support@lorvane.example。`);
    await app.answerBox('确定');
    const text = new TextDecoder('gbk').decode(await readFile(`${file}.txt`));
    assert.equal(text, '[AppInfo]\r\nAppEName=LorvaneE2E\r\nAppVersion=2027版\r\nDbVersion=1.0\r\n\r\n'
      + '[3]\r\nAllTestID=1\r\nAnswer=B\r\nRightAnswer=C\r\nOtherError=\r\n\r\n'
      + '[7]\r\nAllTestID=2\r\nAnswer=已删除\r\nRightAnswer=已删除\r\nOtherError=已删除\r\n');
  });
});

// A site that takes the connection and never answers: the sending waits
// without holding up the program, shows its progress, and can be cancelled.
describe('sending to a site that never answers', () => {
  let app;
  let silent;
  const held = [];
  const list = () => app.page.locator('.lv-form[data-form="TfrmReportTestError"]');
  const sql = (q) => execFileSync('sqlite3', [path.join(app.program.home, 'Data', 'Maindb.db'), q], { encoding: 'utf8' }).trim();

  before(async () => {
    silent = net.createServer((s) => held.push(s));
    await new Promise((resolve) => silent.listen(0, '127.0.0.1', resolve));
    const base = `http://127.0.0.1:${silent.address().port}/errinfo`;
    const wait = process.env.LORVANE_POST_TIMEOUT_MS;
    process.env.LORVANE_POST_TIMEOUT_MS = '600000'; // only 取消 ends the wait
    app = await openProgram({ viewport: Viewport, prepare: (home) => buildBank(home, { ErrInfoUrl: base }) });
    process.env.LORVANE_POST_TIMEOUT_MS = wait;
    sql("INSERT INTO ReportError VALUES (3, 1, 'B', 'A', '', 'TRUE', 'FALSE');");
    await app.clickCommand('mnuReportTestError');
    await list().locator('.rp-row').first().waitFor();
  });
  after(async () => {
    if (app) await app.close();
    for (const s of held) s.destroy();
    await new Promise((resolve) => silent.close(resolve));
  });

  async function cancelWhenOffered(caption) {
    const cancel = app.page.locator('#frmProgress #btnProgressCancel');
    await cancel.waitFor({ state: 'visible' });
    assert.equal(await app.page.locator('#frmProgress .lv-caption').textContent(), caption);
    // Meanwhile the rest of the program answers.
    const other = await Promise.race([app.api('form.close', { window: 'w0' }), new Promise((r) => setTimeout(r, 20000, null))]);
    assert.equal(other?.status, 200, 'another operation had to wait for the site');
    await app.screenshot('reports-cancel');
    await cancel.click();
  }

  test('one report and all of them are cancelled; none counts as sent', async () => {
    await list().locator('.rp-row').first().click();
    await list().locator('#btnReportOneData').click();
    assert.equal((await app.readBox()).text, '要将此错误反馈给我们吗？');
    await app.answerBox('是');
    await cancelWhenOffered('正在发送错误反馈...');
    assert.equal((await app.readBox()).text,
      '信息发送已取消，您反馈的错误已经保存在数据库，请在方便的时候将此错误信息提交给我们。');
    await app.answerBox('确定');
    assert.equal(sql('SELECT IsReport FROM ReportError WHERE ReportErrorID=3'), 'FALSE');

    await list().locator('#btnReportAllData').click();
    await app.readBox();
    await app.answerBox('是');
    await cancelWhenOffered('正在发送错误反馈（第1条，共1条）...');
    assert.equal((await app.readBox()).text, '发送已取消。要反馈的数据有1条，成功反馈0条。');
    await app.answerBox('确定');
    assert.equal(sql('SELECT IsReport FROM ReportError WHERE ReportErrorID=3'), 'FALSE');
    assert.equal(await list().locator('#btnReportAllData').isEnabled(), true);
  });
});
