// errorreport.test.mjs: the "错误反馈" link of a test page and its entry
// dialog — the check of OK, the stored report, and a second report of the
// same question starting from the first one's texts.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import { openProgram } from './harness.mjs';

const Viewport = { width: 1100, height: 720 };

const chapterWindow = (app) => app.page.locator('.lv-form[data-form="TfrmChapter"]');
const dialog = (app) => app.page.locator('.lv-form[data-form="TfrmGetTestError"]');

// Rows of a query on the running program's bank (its header is open while it runs).
function rows(app, sql) {
  const out = execFileSync('sqlite3', ['-json', path.join(app.program.home, 'Data', 'Maindb.db'), sql], { encoding: 'utf8' });
  return out.trim() ? JSON.parse(out) : [];
}

async function openChapterTest(app) {
  await app.clickCommand('mnuChapterTest');
  const win = chapterWindow(app);
  await win.locator('.ch-text', { hasText: '计算机系统基础' }).click();
  await win.locator('.ch-item[data-level="2"] .ch-text').first().dblclick();
  const frame = await (await win.locator('#Panel3 iframe#WebBrowser1').elementHandle()).contentFrame();
  await frame.waitForSelector('form[name="form1"]');
  return frame;
}

// The error link of the page's first question: its question and answer.
async function reportFirstQuestion(page) {
  const link = page.locator('a[href*="[ReportError]"]').first();
  const href = await link.getAttribute('href');
  const [, id, answer] = href.match(/AllTestID=(\d+)&Answer=(.*)$/);
  await link.click();
  return { id: Number(id), answer };
}

describe('error reports from a test page', () => {
  let app;
  let page;
  before(async () => {
    app = await openProgram({ viewport: Viewport });
    page = await openChapterTest(app);
  });
  after(() => app.close());

  test('a first report needs a right answer or another error, and is stored', async () => {
    const { id, answer } = await reportFirstQuestion(page);
    const dlg = dialog(app);
    await dlg.waitFor();
    assert.equal(await dlg.locator('.lv-caption').first().textContent(), '错误反馈');
    assert.equal(await dlg.locator('#Label1').textContent(), '感谢您及时发现试题中的错误，我们收到您的错误反馈后，会及时更新到软件中');
    assert.equal(await dlg.locator('#mmoAnswer').inputValue(), answer.toUpperCase());
    assert.equal(await dlg.locator('#mmoAnswer').getAttribute('readonly'), '');
    assert.equal(await dlg.locator('#mmoRightAnswer').inputValue(), '');

    await dlg.locator('#btnOK').click();
    assert.deepEqual(await app.readBox(), { kind: 'info', caption: '提示', text: '请填写"正确答案"或"其它错误"' });
    await app.answerBox('确定');
    assert.equal(await dlg.count(), 1, 'the dialog stays open');

    await dlg.locator('#mmoRightAnswer').fill('C');
    await dlg.locator('#mmoOtherError').fill('选项B与选项C的内容重复\n解析也需要更正');
    await app.screenshot('errorreport-entry');
    await dlg.locator('#btnOK').click();
    assert.deepEqual(await app.readBox(), { kind: 'info', caption: '提示', text: '数据保存成功。' });
    assert.equal(await dlg.count(), 0, 'the dialog has closed before the box');
    await app.answerBox('确定');

    assert.deepEqual(rows(app, 'SELECT ReportErrorID, AllTestID, Answer, RightAnswer, OtherError, IsReport, IsExport FROM ReportError'), [{
      ReportErrorID: 1, AllTestID: id, Answer: `${answer.toUpperCase()}\r\n`, RightAnswer: 'C\r\n',
      OtherError: '选项B与选项C的内容重复\r\n解析也需要更正\r\n', IsReport: 'FALSE', IsExport: 'FALSE',
    }]);
  });

  test('a second report of the question shows the first one and replaces it; Cancel stores nothing', async () => {
    await reportFirstQuestion(page);
    const dlg = dialog(app);
    await dlg.waitFor();
    assert.equal(await dlg.locator('#mmoRightAnswer').inputValue(), 'C');
    assert.equal(await dlg.locator('#mmoOtherError').inputValue(), '选项B与选项C的内容重复\n解析也需要更正');

    await dlg.locator('#mmoRightAnswer').fill('D');
    await dlg.locator('#btnCancel').click();
    await dlg.waitFor({ state: 'detached' });
    assert.equal(rows(app, 'SELECT RightAnswer FROM ReportError')[0].RightAnswer, 'C\r\n');

    await reportFirstQuestion(page);
    await dlg.waitFor();
    await dlg.locator('#mmoRightAnswer').fill('D');
    await dlg.locator('#mmoOtherError').fill('');
    await dlg.locator('#btnOK').click();
    assert.equal((await app.readBox()).text, '数据保存成功。');
    await app.answerBox('确定');
    assert.deepEqual(rows(app, 'SELECT ReportErrorID, RightAnswer, OtherError FROM ReportError'),
      [{ ReportErrorID: 1, RightAnswer: 'D\r\n', OtherError: '' }]);
  });
});
