// The progress analysis window from the main page, on the demo bank: with no
// saved test only the average of all, and with saved tests on three days the
// days, their rates, the average and the line per subject tab.
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import { openProgram } from './harness.mjs';

// The bank's header is unlocked only while the program runs: rows go in then.
function sql(home, script) {
  const db = path.join(home, 'Data', 'Maindb.db');
  return new Promise((resolve, reject) => execFile('sqlite3', [db, script], (err, _out, errOut) =>
    (err ? reject(new Error(errOut || err.message)) : resolve())));
}

// Four saved tests. History holds each test's totals; the reply log the
// points of single questions of subjects 1 and 3.
const SavedTests = `
INSERT INTO [History] VALUES (1,'章节练习',1,1,'2024-05-06 09:00:00','2024-05-06 09:05:00',-1,1,1,10,10,'2024-05-06');
INSERT INTO [History] VALUES (2,'章节练习',2,1,'2024-05-05 09:00:00','2024-05-05 09:05:00',-1,1,1,25,20,'2024-05-05');
INSERT INTO [History] VALUES (3,'模拟考试',2,1,'2024-05-05 10:00:00','2024-05-05 10:05:00',-1,-1,2,15,10,'2024-05-05');
INSERT INTO [History] VALUES (4,'章节练习',2,1,'2024-05-08 09:00:00','2024-05-08 09:05:00',-1,1,1,20,13,'2024-05-08');
INSERT INTO [ReplyLog] SELECT 1,1,MIN([AllTestID]),'NoChildTable',0,'A','A',10,10,'TRUE' FROM [AllTest] WHERE [SbjID]=3;
INSERT INTO [ReplyLog] SELECT 2,2,MIN([AllTestID]),'NoChildTable',0,'A','A',4,3,'FALSE' FROM [AllTest] WHERE [SbjID]=1;
INSERT INTO [ReplyLog] SELECT 3,3,MAX([AllTestID]),'NoChildTable',0,'A','B',5,0,'FALSE' FROM [AllTest] WHERE [SbjID]=3;
INSERT INTO [ReplyLog] SELECT 4,4,MAX([AllTestID]),'NoChildTable',0,'A','A',10,6,'FALSE' FROM [AllTest] WHERE [SbjID]=1;
`;

function analyseWindow(app) {
  return app.page.locator('.lv-form[data-form="TfrmAnalyse"]');
}

async function openAnalyse(app) {
  await app.clickCommand('mnuAnalyse');
  const win = analyseWindow(app);
  await win.locator('#lvRightRate tbody tr').first().waitFor();
  return win;
}

// What the window shows: its tabs (the chosen one starred), the rows of the
// list, and the chart's title and line as the chart library holds them.
async function shown(win) {
  return win.evaluate((w) => {
    const canvas = w.querySelector('#Chart1');
    const chart = globalThis.Chart && globalThis.Chart.getChart(canvas);
    return {
      tabs: [...w.querySelectorAll('#tbcSubject [role="tab"]')].map((t) =>
        `${t.textContent}${t.getAttribute('aria-selected') === 'true' ? '*' : ''}`),
      rows: [...w.querySelectorAll('#lvRightRate tbody tr')].map((r) =>
        [...r.cells].map((c) => c.textContent).join(' ')),
      title: chart ? chart.options.plugins.title.text : null,
      line: chart ? chart.data.datasets[0].data.map((p) => p.y) : null,
      axis: chart ? chart.scales.y.ticks.map((t) => t.label) : null,
    };
  });
}

describe('progress analysis', () => {
  let app;
  before(async () => {
    app = await openProgram({ viewport: { width: 1024, height: 640 } });
  });
  after(() => app.close());

  test('with no saved test: one tab, the average row at 0.00% and an empty line', async () => {
    const win = await openAnalyse(app);
    assert.equal(await win.locator('.lv-caption').first().textContent(), '统计分析（正确率曲线）');
    assert.equal(await win.locator('#btnOK').isVisible(), false);
    assert.equal(await win.locator('#btnCancel').textContent(), '关闭');
    assert.deepEqual(await win.locator('#lvRightRate th').allTextContents(), ['答题日期', '正确率']);
    const s = await shown(win);
    assert.deepEqual([s.tabs, s.rows, s.title, s.line], [['全部试题*'], ['平均 0.00%'], '全部试题(平均0.00%)', []]);
    await app.screenshot('analyse-empty');
    await win.locator('#btnCancel').click();
    await win.waitFor({ state: 'detached' });
  });

  test('saved tests: the days and rates of all questions and of each answered subject', async () => {
    await sql(app.program.home, SavedTests);
    const win = await openAnalyse(app);
    let s = await shown(win);
    assert.deepEqual(s.tabs, ['全部试题*', '计算机系统基础', '软件工程与数据库']);
    assert.deepEqual(s.rows, ['2024-05-05 75.00%', '2024-05-06 100.00%', '2024-05-08 65.00%', '平均 75.71%']);
    assert.equal(s.title, '全部试题(平均75.71%)');
    assert.deepEqual(s.line, [75, 100, 65]);
    // Left axis labels in the pattern 00.##%.
    assert.ok(s.axis.length > 1 && s.axis.every((l) => /^\d{2,}(\.\d{1,2})?%$/.test(l)), s.axis.join(' '));
    await app.screenshot('analyse-all');

    await win.locator('#tbcSubject [role="tab"]', { hasText: '计算机系统基础' }).click();
    await win.locator('#tbcSubject [role="tab"][aria-selected="true"]', { hasText: '计算机系统基础' }).waitFor();
    s = await shown(win);
    assert.deepEqual(s.rows, ['2024-05-05 75.00%', '2024-05-08 60.00%', '平均 64.29%']);
    assert.equal(s.title, '计算机系统基础(平均64.29%)');
    assert.deepEqual(s.line, [75, 60]);
    await win.locator('#lvRightRate tbody tr').nth(1).click();
    await app.screenshot('analyse-subject');

    await win.locator('#tbcSubject [role="tab"]', { hasText: '软件工程与数据库' }).click();
    await win.locator('#tbcSubject [role="tab"][aria-selected="true"]', { hasText: '软件工程与数据库' }).waitFor();
    s = await shown(win);
    assert.deepEqual(s.rows, ['2024-05-05 0.00%', '2024-05-06 100.00%', '平均 66.67%']);
    assert.equal(s.title, '软件工程与数据库(平均66.67%)');
    assert.equal(await app.boxCount(), 0);

    // A tab the window has not got is refused and changes nothing.
    const refused = await app.api('analyse.change', { window: await win.getAttribute('id'), tab: 3 });
    assert.equal(refused.status, 400);

    await app.page.keyboard.press('Escape');
    await win.waitFor({ state: 'detached' });
  });
});
