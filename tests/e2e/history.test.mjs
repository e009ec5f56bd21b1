// The history browser and the exam documents viewer from the main page, end
// to end on the demo bank: listing past tests, today's and a search (with
// the search dialog's checks), showing a past test again; the documents'
// tree, a document, its next/previous links, a font step and printing.
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import { openProgram } from './harness.mjs';

const Viewport = { width: 1280, height: 800 };

// Statements or a query on the running program's bank (its header is
// unlocked while it runs); rows as objects by column name.
function sql(home, text) {
  const db = path.join(home, 'Data', 'Maindb.db');
  return new Promise((resolve, reject) => execFile('sqlite3', ['-json', db, text], (err, out, errOut) => {
    if (err) reject(new Error(errOut || err.message));
    else resolve(out.trim() ? JSON.parse(out) : []);
  }));
}

const localDay = (d) => `${d.getFullYear()}-${String(d.getMonth() + 1).padStart(2, '0')}-${String(d.getDate()).padStart(2, '0')}`;

function win(app, form) {
  return app.page.locator(`.lv-form[data-form="${form}"]`);
}

// The list as shown: one line per row, cells joined by "|" (blanks kept).
async function shownRows(app) {
  return win(app, 'TfrmHistory').locator('#lvHistory').evaluate((list) =>
    [...list.querySelectorAll('.hs-row')]
      .sort((a, b) => Number(a.dataset.index) - Number(b.dataset.index))
      .map((r) => [...r.querySelectorAll('.hs-td')].map((c) => c.textContent).join('|')));
}

async function waitRows(app, count) {
  await app.page.waitForFunction((n) => {
    const rows = document.querySelectorAll('#lvHistory .hs-row');
    return rows.length === n && ![...rows].some((r) => r.classList.contains('hs-loading'));
  }, count);
}

describe('history browser', () => {
  let app;
  let chapterQuestions;
  before(async () => {
    app = await openProgram({ viewport: Viewport });
    // Two questions of one chapter, and what the learner did with them.
    const [a, b] = await sql(app.program.home,
      'SELECT AllTestID, CptID FROM AllTest WHERE StyleID IN (SELECT StyleID FROM Style WHERE Type=\'ATEST\') ORDER BY AllTestID LIMIT 2');
    const today = localDay(new Date());
    await sql(app.program.home, [
      `INSERT INTO History VALUES (1,'网络基础练习',2,1,'2009-03-05 10:00:00','2009-03-05 10:02:06',-1,${a.CptID},1,2,1,'2009-03-05');`,
      `INSERT INTO ReplyLog VALUES (1,1,${a.AllTestID},'NoChildTable',0,'A','A',1,1,'TRUE');`,
      `INSERT INTO ReplyLog VALUES (2,1,${b.AllTestID},'NoChildTable',0,'B','C',1,0,'FALSE');`,
      `INSERT INTO History VALUES (2,'模拟考试',1,1,'${today} 08:00:00','${today} 08:00:40',-1,-1,2,1,1,'${today}');`,
      `INSERT INTO ReplyLog VALUES (3,2,${b.AllTestID},'NoChildTable',0,'B','B',1,1,'TRUE');`,
      `INSERT INTO History VALUES (3,'模拟考试',1,0,'${today} 09:00:00','${today} 09:01:05',-1,-1,2,1,0,'${today}');`,
      `INSERT INTO ReplyLog VALUES (4,3,${a.AllTestID},'NoChildTable',0,'A','C',1,0,'FALSE');`,
    ].join(''));
    [{ n: chapterQuestions }] = await sql(app.program.home,
      `SELECT COUNT(*) AS n FROM AllTest WHERE CptID=${a.CptID} AND StyleID=(SELECT StyleID FROM AllTest WHERE AllTestID=${a.AllTestID})`);
  });
  after(() => app.close());

  test('lists past tests, today\'s and a search, and shows one again', async () => {
    await app.clickCommand('mnuHistory');
    const w = win(app, 'TfrmHistory');
    await w.locator('.hs-th').first().waitFor();
    assert.equal(await w.locator('.lv-caption').first().textContent(), '温故知新');
    // The six columns it always had, then the score and the time of day of the submission.
    assert.deepEqual(await w.locator('.hs-th').allTextContents(), ['标题', '答题数量', '答题速度', '正确率', '答题耗时', '答题日期', '得分', '交卷时间']);
    await waitRows(app, 3);
    const rows = await shownRows(app);
    assert.equal(rows[2], '网络基础练习|2题|  63秒/题|50.00%|2分6秒|2009年03月05日|1.00/2.00|10:02');
    assert.match(rows[0], /^模拟考试\|1题\|  65秒\/题\|0.00%\|1分5秒\|\d{4}年\d\d月\d\d日\|0.00\/1.00\|09:01$/);
    assert.match(rows[1], /\|1.00\/1.00\|08:00$/);
    assert.ok(await w.locator('#btnShowTest').isDisabled());
    await app.screenshot('history-list');

    await w.locator('#btnToday').click();
    await waitRows(app, 2);
    await w.locator('#btnAll').click();
    await waitRows(app, 3);

    // The search dialog: its checks keep it open.
    await w.locator('#btnFind').click();
    const d = win(app, 'TfrmHistory_Find');
    await d.locator('#edtCaption').waitFor();
    assert.equal(await d.locator('.lv-caption').first().textContent(), '温故知新查询');
    assert.ok(await d.locator('#edtCaption').evaluate((e) => e === document.activeElement));
    await d.locator('#btnOK').click();
    assert.deepEqual(await app.readBox(), { kind: 'info', caption: '提示', text: '请填写要查找的内容' });
    await app.answerBox('确定');
    await d.locator('#cbbMonth').fill('13');
    await d.locator('#btnOK').click();
    assert.equal((await app.readBox()).text, '月份只能填写1-12的数字，请检查！\n请填写年份');
    await app.answerBox('确定');

    // Choosing a year and months keeps the day list in step.
    await d.locator('#cbbYear').fill('2009');
    await d.locator('#cbbMonth').fill('1');
    await app.page.waitForFunction(() => document.querySelectorAll('#cbbDayList li').length === 32);
    await d.locator('#cbbDay').fill('31');
    await d.locator('#cbbMonth').fill('2');
    await app.page.waitForFunction(() => document.querySelectorAll('#cbbDayList li').length === 29);
    assert.equal(await d.locator('#cbbDay').inputValue(), '全部');
    await d.locator('#cbbMonth').fill('全部');
    await d.locator('#edtCaption').fill('网络');
    await app.screenshot('history-find');
    await d.locator('#edtCaption').press('Enter');
    await d.waitFor({ state: 'detached' });
    await waitRows(app, 1);
    assert.match((await shownRows(app))[0], /^网络基础练习\|/);

    // The found test again, in the test window, as a new test.
    await w.locator('.hs-row').first().click();
    await w.locator('#btnShowTest:enabled').waitFor();
    await w.locator('#btnShowTest').click();
    const t = win(app, 'TfrmTest');
    await t.waitFor();
    const handle = await t.locator('iframe#WebBrowser1').elementHandle();
    const frame = await handle.contentFrame();
    await frame.waitForSelector('form[name="form1"]');
    // A chapter practice comes back with its chapter's questions of the styles it had.
    assert.equal(await frame.locator('input[type="hidden"][name$="_Answer"]').count(), chapterQuestions);
    await app.screenshot('history-reshow');

    // Answered and saved, it is a new test pointing to the old one.
    await t.locator('#btnOK').click();
    const result = win(app, 'TfrmTest_Result');
    await result.waitFor();
    await result.locator('#btnCancel').click();
    assert.equal((await app.readBox()).text, '是否将本次测试结果保存到历史记录中？');
    await app.answerBox('是');
    // The save may still be writing when the box has gone.
    let saved = [];
    for (let i = 0; i < 50 && !saved.length; i++) {
      saved = await sql(app.program.home, 'SELECT Caption, OldHistoryID, TestKind FROM History WHERE HistoryID=4').catch(() => []);
      if (!saved.length) await new Promise((r) => setTimeout(r, 100));
    }
    assert.deepEqual(saved, [{ Caption: '网络基础练习', OldHistoryID: 1, TestKind: 1 }]);
  });
});

describe('exam documents viewer', () => {
  let app;
  before(async () => {
    app = await openProgram({ viewport: Viewport });
  });
  after(() => app.close());

  async function docFrame(w, title) {
    const handle = await w.locator('#Panel3 iframe#WebBrowser1').elementHandle();
    await app.page.waitForFunction((t) => {
      const f = document.querySelector('#Panel3 iframe#WebBrowser1');
      return f && f.contentDocument && f.contentDocument.title === t && f.contentDocument.readyState === 'complete';
    }, title);
    return handle.contentFrame();
  }

  test('shows the documents in their tree, walks them, zooms and prints', async () => {
    await app.clickCommand('mnuTestInfo');
    const w = win(app, 'TfrmTestInfo');
    await w.locator('#TreeView1 .ti-node').first().waitFor();
    assert.equal(await w.locator('.lv-caption').first().textContent(), '考试大纲、学习资料');
    assert.deepEqual(await w.locator('#TreeView1 .ti-text').allTextContents(), ['考试大纲', '考试科目与题型说明', '知识点要求一览', '复习笔记']);
    assert.ok(await w.locator('#btnPrint').isDisabled());

    await w.locator('#TreeView1 .ti-text', { hasText: '知识点要求一览' }).click();
    let frame = await docFrame(w, '知识点要求一览');
    assert.ok(!(await w.locator('#btnPrint').isDisabled()));

    // The page's own links: the next document, then round past the end.
    await frame.locator('#ToolBar a', { hasText: '下一篇' }).click();
    frame = await docFrame(w, '复习笔记');
    assert.deepEqual(await w.locator('#TreeView1 .ti-text').allTextContents(),
      ['考试大纲', '复习笔记', '数据结构与算法要点', '数据库与软件工程要点']);
    await frame.locator('#ToolBar a', { hasText: '上一篇' }).click();
    frame = await docFrame(w, '知识点要求一览');

    await w.locator('#btnBig').click();
    await app.page.waitForFunction(() => {
      const f = document.querySelector('#Panel3 iframe#WebBrowser1');
      return getComputedStyle(f.contentDocument.body).fontSize === '18px';
    });
    await app.screenshot('testinfo-document');

    // Printing hides the tool bar for the print only.
    await frame.evaluate(() => {
      window.print = () => { window.printedToolBar = document.getElementById('ToolBar').style.display; };
    });
    await w.locator('#btnPrint').click();
    await app.page.waitForFunction(() => document.querySelector('#Panel3 iframe#WebBrowser1').contentWindow.printedToolBar !== undefined);
    assert.equal(await frame.evaluate(() => window.printedToolBar), 'none');
    assert.equal(await frame.evaluate(() => document.getElementById('ToolBar').style.display), '');

    await w.locator('#btnClose').click();
    await w.waitFor({ state: 'detached' });
  });
});
