// The progress analysis window from the main page, on the demo bank: with no
// saved test only the average of all, and with saved tests on three days the
// days, their rates, the average and the line per subject tab; the line saved
// as a picture and printed; and the weakest chapters, which leave out a
// chapter answered right throughout.
import assert from 'node:assert/strict';
import { execFile, execFileSync } from 'node:child_process';
import { readFile } from 'node:fs/promises';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import { openProgram, until } from './harness.mjs';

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

// One value of the bank, read while the program runs.
function value(home, query) {
  return execFileSync('sqlite3', [path.join(home, 'Data', 'Maindb.db'), query], { encoding: 'utf8' }).trim();
}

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

  test('the line is saved as a picture and printed with its days, by mouse and by keys', async () => {
    const win = await openAnalyse(app);
    await win.locator('#tbcSubject [role="tab"]', { hasText: '计算机系统基础' }).click();
    await win.locator('#tbcSubject [role="tab"][aria-selected="true"]', { hasText: '计算机系统基础' }).waitFor();
    assert.deepEqual(await win.locator('#Panel2 .an-tools button').allTextContents(), ['保存为图片', '打印']);
    const today = value(app.program.home, "SELECT date('now','localtime')");

    const [download] = await Promise.all([app.page.waitForEvent('download'), win.locator('#btnRatePng').click()]);
    const bytes = await readFile(await download.path());
    assert.equal(download.suggestedFilename(), `正确率曲线-${today}.png`);
    assert.equal(bytes.subarray(1, 4).toString('latin1'), 'PNG');
    // Drawn on white, not on a transparent ground: the picture's first pixel.
    const corner = await app.page.evaluate(async (b64) => {
      const img = new Image();
      img.src = `data:image/png;base64,${b64}`;
      await img.decode();
      const c = document.createElement('canvas');
      c.width = img.width;
      c.height = img.height;
      const ctx = c.getContext('2d');
      ctx.drawImage(img, 0, 0);
      return [...ctx.getImageData(0, 0, 1, 1).data];
    }, bytes.toString('base64'));
    assert.deepEqual(corner, [255, 255, 255, 255]);

    // 打印 by keys: Tab from 保存为图片, then Enter. The print holds the
    // picture and the list of days.
    await app.page.evaluate(() => {
      window.printedPages = [];
      window.print = () => {
        const area = document.querySelector('#anPrint');
        window.printedPages.push({ title: area.querySelector('h1').textContent, images: area.querySelectorAll('img').length,
          rows: [...area.querySelectorAll('tbody tr')].map((r) => [...r.cells].map((c) => c.textContent).join(' ')),
          printing: document.documentElement.classList.contains('an-printing') });
      };
    });
    await win.locator('#btnRatePng').focus();
    await app.page.keyboard.press('Tab');
    assert.equal(await app.page.evaluate(() => document.activeElement.id), 'btnRatePrint');
    await app.page.keyboard.press('Enter');
    await until(() => app.page.evaluate(() => window.printedPages.length === 1), 'a print');
    const [printed] = await app.page.evaluate(() => window.printedPages);
    assert.deepEqual(printed, { title: '正确率曲线', images: 1, rows: ['2024-05-05 75.00%', '2024-05-08 60.00%', '平均 64.29%'], printing: true });
    assert.equal(await app.page.locator('#anPrint').count(), 0, 'the print copy is gone afterwards');
    await app.screenshot('analyse-rate-tools');

    await app.page.keyboard.press('Escape');
    await win.waitFor({ state: 'detached' });
  });

  test('weakest chapters leave out a chapter answered right throughout', async () => {
    const home = app.program.home;
    const chapter = (id) => value(home, `SELECT Chapter FROM Chapter WHERE CptID=${id}`);
    // Chapter 1 right throughout, chapter 2 tried with one mistake.
    await sql(home, "UPDATE AllTest SET TestedNum=1, IsRight='TRUE' WHERE CptID IN (1,2);"
      + "UPDATE AllTest SET IsRight='FALSE' WHERE AllTestID=(SELECT MIN(AllTestID) FROM AllTest WHERE CptID=2);");
    let win = await openAnalyse(app);
    await win.locator('#pgcAnalyse [role="tab"]', { hasText: '薄弱章节' }).click();
    await win.locator('#lstWeakest li').first().waitFor();
    const names = await win.locator('#lstWeakest .an-chapter-name').allTextContents();
    assert.equal(names.length, 1, names.join());
    assert.match(names[0], new RegExp(`· ${chapter(2)}$`));
    assert.ok(!names.some((n) => n.endsWith(chapter(1))), 'the chapter right throughout is not weak');
    await app.page.keyboard.press('Escape');
    await win.waitFor({ state: 'detached' });

    // Every tried chapter right throughout: nothing is weak, and the page says so.
    await sql(home, "UPDATE AllTest SET IsRight='TRUE' WHERE CptID=2;");
    win = await openAnalyse(app);
    await win.locator('#pgcAnalyse [role="tab"]', { hasText: '薄弱章节' }).click();
    await win.locator('#lstWeakestEmpty').waitFor();
    assert.equal(await win.locator('#lstWeakestEmpty').textContent(), '暂无薄弱章节：做过的章节，每道题最近一次都答对了。');
    assert.equal(await win.locator('#lstWeakest').count(), 0);
    await app.screenshot('analyse-weak-none');
    await app.page.keyboard.press('Escape');
    await win.waitFor({ state: 'detached' });
  });
});
