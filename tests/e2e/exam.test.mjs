// exam.test.mjs: the score settings and a simulated exam from the main page,
// on the demo bank — a style's points changed (with a refused value first),
// the exam's refusals and the tab they bring to the front, then an exam of
// that style drawn, marked and saved, its history row scored with the new
// points.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import { openProgram } from './harness.mjs';

const Viewport = { width: 1100, height: 720 };

const settingsDialog = (app) => app.page.locator('.lv-form[data-form="TfrmUserSetting"]');
const examDialog = (app) => app.page.locator('.lv-form[data-form="TfrmSimulateExam"]');
const testWindow = (app) => app.page.locator('.lv-form[data-form="TfrmTest"]');

function sql(app, query) {
  return execFileSync('sqlite3', [path.join(app.program.home, 'Data', 'Maindb.db'), query], { encoding: 'utf8' }).trim();
}

// The visible style rows as "caption text unit".
async function shownRows(dlg) {
  return dlg.locator('.ex-row:not([hidden])').evaluateAll((rows) => rows.map((r) =>
    `${r.querySelector('[id^="lblStyleF"]').textContent} ${r.querySelector('input').value} ${r.querySelector('[id^="lblStyleB"]').textContent}`));
}

const activeTab = (dlg) => dlg.locator('.ex-tab[aria-selected="true"]').textContent();

// The box of a refusal; with a dialog, the tab in front while it shows.
async function expectBox(app, text, dlg, tab) {
  assert.deepEqual(await app.readBox(), { kind: 'info', caption: '提示', text });
  if (tab) assert.equal(await activeTab(dlg), tab);
  await app.answerBox('确定');
}

describe('score settings and simulated exam', () => {
  let app;
  before(async () => {
    app = await openProgram({ viewport: Viewport });
  });
  after(() => app.close());

  test('the score of a style is changed; a refused value keeps the dialog open', async () => {
    await app.clickCommand('mnuUserSetting');
    const dlg = settingsDialog(app);
    await dlg.locator('#edtStyle1').waitFor();
    assert.equal(await dlg.locator('.lv-caption').first().textContent(), '用户设置');
    assert.equal(await activeTab(dlg), '题型分数设置');
    assert.deepEqual(await shownRows(dlg), [
      '基础单选题 1.0 分', '综合单选题 1.5 分', '多项选择题 2.0 分', '判断题 1.0 分',
      '填空题 1.0 分', '简答题 5.0 分', '案例分析题 2.0 分', '配伍选择题 1.0 分',
    ]);
    // Row 8 opens the second column, right of the first.
    const first = await dlg.locator('#pnlStyle1').boundingBox();
    const eighth = await dlg.locator('#pnlStyle8').boundingBox();
    assert.equal(Math.round(eighth.x - (first.x + first.width)), 4);
    assert.equal(Math.round(eighth.y), Math.round(first.y));
    await app.screenshot('usersetting-open');

    await dlg.locator('#edtStyle1').fill('abc');
    await dlg.locator('#btnOK').click();
    await expectBox(app, '请正确填写题型的分值，abc不是有效的数字');
    await dlg.locator('#edtStyle1').fill('0');
    await dlg.locator('#btnOK').click();
    await expectBox(app, '请正确填写题型的分值，分值必须大于0');
    assert.equal(sql(app, 'SELECT [Score] FROM [Style] WHERE [StyleID]=1'), '1.0');

    await dlg.locator('#edtStyle1').fill('3');
    await dlg.locator('#btnOK').click();
    await dlg.waitFor({ state: 'detached' });
    assert.equal(sql(app, 'SELECT group_concat([Score], \',\') FROM (SELECT [Score] FROM [Style] ORDER BY [StyleID])'),
      '3.0,1.5,2.0,1.0,1.0,5.0,2.0,1.0');
  });

  test('the exam setup refuses missing choices, then an exam is taken and saved', async () => {
    await app.clickCommand('mnuSimulateExam');
    const dlg = examDialog(app);
    await dlg.locator('#edtStyle1').waitFor();
    assert.equal(await dlg.locator('.lv-caption').first().textContent(), '模拟考试');
    assert.equal(await dlg.locator('#btnOK').textContent(), '开始考试');
    assert.equal((await shownRows(dlg))[0], '基础单选题 10 题');
    await app.screenshot('simulateexam-open');

    // Every count 0, no subject and no source: one box, the sources in front.
    for (let n = 1; n <= 8; n++) await dlg.locator(`#edtStyle${n}`).fill(n === 2 ? '' : '0');
    await dlg.locator('.ex-tab', { hasText: '试题科目' }).click();
    for (const box of await dlg.locator('#lvSubjectRange input').all()) await box.uncheck();
    await dlg.locator('.ex-tab', { hasText: '试题来源' }).click();
    for (const box of await dlg.locator('#lvSourceRange input').all()) await box.uncheck();
    await dlg.locator('.ex-tab', { hasText: '试题范围' }).click();
    assert.equal(await dlg.locator('#rbAllTest').isChecked(), true);
    await dlg.locator('#btnOK').click();
    await expectBox(app, '请设置题量！\r\n最少要选择一个试题科目！\r\n最少要选择一个试题来源！', dlg, '试题来源');

    // Sources back; the counts are still missing and bring their tab forward.
    for (const box of await dlg.locator('#lvSourceRange input').all()) await box.check();
    await dlg.locator('.ex-tab', { hasText: '试题科目' }).click();
    for (const box of await dlg.locator('#lvSubjectRange input').all()) await box.check();
    await dlg.locator('#btnOK').click();
    await expectBox(app, '请设置题量！', dlg, '设置题量');

    await dlg.locator('#edtStyle1').fill('两题');
    await dlg.locator('#btnOK').click();
    await expectBox(app, '请正确填写题量，两题不是有效的数字');

    // Two basic single-answer questions, at the 3 points set before.
    await dlg.locator('#edtStyle1').fill('2');
    await dlg.locator('#btnOK').click();
    await dlg.waitFor({ state: 'detached' });
    const win = testWindow(app);
    await win.waitFor();
    const frame = await (await win.locator('iframe#WebBrowser1').elementHandle()).contentFrame();
    await frame.waitForSelector('form#form1');
    assert.match(await frame.textContent('body'), /模拟考试/);
    assert.equal(await frame.locator('input[type="hidden"][name$="_Answer"]').count(), 2);
    await app.screenshot('simulateexam-test');

    // One answered right, one left open.
    const answer = await frame.locator('input[type="hidden"][name$="_Answer"]').first().evaluate((h) => [h.name.replace(/_Answer$/, '_Reply'), h.value]);
    await frame.locator(`input[name="${answer[0]}"][value="${answer[1]}"]`).check();
    await win.locator('#btnOK').click();
    const result = app.page.locator('.lv-form[data-form="TfrmTest_Result"]');
    await result.waitFor();
    await result.locator('#btnCancel').click();
    assert.equal((await app.readBox()).text, '是否将本次测试结果保存到历史记录中？');
    await app.answerBox('是');

    // The save runs after the box; a read may meet its write lock.
    const saved = () => {
      try {
        return sql(app, 'SELECT [Caption],[TestKind],[Cptid],[OldHistoryID],[TestNum],[RightTestNum],[Score],[UserScore] FROM [History]');
      } catch {
        return '';
      }
    };
    for (let i = 0; i < 100 && !saved(); i++) await new Promise((r) => setTimeout(r, 50));
    assert.equal(saved(), '模拟考试|2|-1|-1|2|1|6.0|3.0');
  });
});
