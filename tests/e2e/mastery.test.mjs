// mastery.test.mjs: where the learner stands and the plan to the exam, on the
// demo bank after two saved tests — the mastery map (its figures against the
// bank, hover texts, keys, a click that opens the cell's questions not yet
// mastered), the weakest and unopened chapters, the exam date (a malformed
// one refused with nothing lost), the daily quota on the main page and
// today's mix, and the charts saved as PNG and printed.

import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFile } from 'node:fs/promises';
import { openProgram, sql, until, testFrame } from './harness.mjs';

const testWindow = (app) => app.page.locator('.lv-form[data-form="TfrmTest"]');
const analyseWindow = (app) => app.page.locator('.lv-form[data-form="TfrmAnalyse"]');

// The distinct questions of the page in the test window.
async function pageQuestions(win) {
  const frame = await testFrame(win);
  return frame.$$eval('input[name$="_Answer"]', (els) => [...new Set(els.map((e) => Number(e.name.split('_')[1])))].sort((x, y) => x - y));
}

// Answers the choice questions: every other one wrong.
async function answerHalf(frame) {
  const keys = await frame.$$eval('input[name$="_Answer"]', (els) => els.map((e) => ({ key: e.name.slice(0, -'_Answer'.length), answer: e.value })));
  let n = 0;
  for (const { key, answer } of keys) {
    const input = `[name="${key}_Reply"]`;
    const kind = await frame.$eval(input, (e) => (e.tagName === 'SELECT' ? 'select' : e.type)).catch(() => null);
    if (!['radio', 'checkbox', 'select'].includes(kind)) continue;
    const right = n++ % 2 === 0;
    const values = await frame.$$eval(kind === 'select' ? `${input} option` : input, (els) => els.map((e) => e.value).filter((v) => v));
    const other = values.find((v) => !answer.includes(v));
    if (kind === 'select') await frame.selectOption(input, right ? answer : other);
    else if (right) for (const l of answer) await frame.check(`#${key}_Reply_${l}`);
    else await frame.check(`#${key}_Reply_${other}`);
  }
}

async function takeChapter(app, cptid) {
  await app.page.evaluate(async (id) => {
    const host = await import('/menu/js/host.js');
    host.call('test.openchapter', { cptid: id });
  }, cptid);
  const win = testWindow(app);
  await answerHalf(await testFrame(win));
  await win.locator('#btnOK').click();
  const result = app.page.locator('.lv-form[data-form="TfrmTest_Result"]');
  await result.waitFor();
  await result.locator('#btnCancel').click();
  await app.answerBox('是'); // saved
  await leaveTest(app, win);
}

async function leaveTest(app, win) {
  await win.locator('#btnCancel').click();
  await app.answerBox('是');
  await win.waitFor({ state: 'detached' });
}

// The one download a click starts: its name and whether it is a PNG.
async function savedPicture(app, button) {
  const [download] = await Promise.all([app.page.waitForEvent('download'), button.click()]);
  const bytes = await readFile(await download.path());
  return { name: download.suggestedFilename(), png: bytes.subarray(1, 4).toString('latin1') === 'PNG' && bytes.length > 2000 };
}

// What a print would hold: window.print is replaced by a recorder.
async function printed(app, button) {
  await app.page.evaluate(() => {
    window.printedPages = [];
    window.print = () => {
      const area = document.querySelector('#anPrint');
      window.printedPages.push({ title: area.querySelector('h1').textContent, images: area.querySelectorAll('img').length,
        cells: area.querySelectorAll('.an-cell').length, printing: document.documentElement.classList.contains('an-printing') });
    };
  });
  await button.click();
  await until(() => app.page.evaluate(() => window.printedPages.length === 1), 'a print');
  const [page] = await app.page.evaluate(() => window.printedPages);
  assert.equal(await app.page.locator('#anPrint').count(), 0, 'the print copy is gone afterwards');
  return page;
}

test('mastery map, weakest chapters, exam plan and today\'s mix on the demo bank', async () => {
  const app = await openProgram({ viewport: { width: 1366, height: 768 } });
  try {
    await takeChapter(app, 1);
    await takeChapter(app, 2);

    // Without an exam date the main page's line opens the plan page.
    const mainPage = await app.mainFrame();
    assert.equal(await mainPage.textContent('#lblTodayPlan'), '请先设定考试日期');
    await app.clickCommand('lnkTodayPlan');
    const win = analyseWindow(app);
    await win.locator('#pgPlan #edtExamDate').waitFor();
    assert.equal(await win.locator('#pgcAnalyse [aria-selected="true"]').textContent(), '考试计划');
    await app.page.keyboard.press('Escape');
    await win.waitFor({ state: 'detached' });

    // The window opens on the line of daily rates, as always.
    await app.clickCommand('mnuAnalyse');
    await win.locator('#lvRightRate tbody tr').first().waitFor();
    assert.deepEqual(await win.locator('#pgcAnalyse [role="tab"]').allTextContents(), ['正确率曲线', '掌握图', '薄弱章节', '考试计划']);
    assert.equal(await win.locator('#tbcSubject').isVisible(), true);

    // --- The map, by keys: → to its page, Tab into the grid ------------------
    await win.locator('#pgcAnalyse [role="tab"]').first().focus();
    await app.page.keyboard.press('ArrowRight');
    await win.locator('#pgMastery .an-cell').first().waitFor();
    assert.equal(await win.locator('#tbcSubject').isVisible(), false);
    const [cellCount, answered, right] = sql(app, 'SELECT COUNT(*),SUM(TestedNum>0),SUM(TestedNum>0 AND IsRight=\'TRUE\') FROM AllTest WHERE CptID=1 AND StyleID=(SELECT MIN(StyleID) FROM AllTest WHERE CptID=1)').split('|').map(Number);
    const first = win.locator('#tblMap0 tbody tr').first().locator('td .an-cell').first();
    assert.equal(await first.getAttribute('title'),
      `共${cellCount}题：已做${answered}题，答对${right}题，未做${cellCount - answered}题，掌握${Math.round((100 * right) / cellCount)}%`);
    assert.match(await first.getAttribute('aria-label'), /^.+·.+：(未做|薄弱|一般|良好|熟练)，共\d+题/);
    // Chapter 3 was never opened: its cells are grey and say so.
    assert.equal(await win.locator('#tblMap0 tbody tr').nth(2).locator('td .an-cell').first().textContent(), '—');
    await app.screenshot('mastery-map');

    await first.focus();
    await app.page.keyboard.press('ArrowRight');
    const second = await app.page.evaluate(() => document.activeElement.getAttribute('aria-label'));
    assert.notEqual(second, await first.getAttribute('aria-label'), 'the arrow moved to the next cell');
    await app.page.keyboard.press('ArrowLeft');
    await app.page.keyboard.press('Enter');
    let test = testWindow(app);
    const notMastered = sql(app, 'SELECT AllTestID FROM AllTest WHERE CptID=1 AND StyleID=(SELECT MIN(StyleID) FROM AllTest WHERE CptID=1) AND NOT (TestedNum>0 AND IsRight=\'TRUE\') ORDER BY AllTestID').split('\n').map(Number);
    assert.deepEqual(await pageQuestions(test), notMastered);
    await leaveTest(app, test);

    const today = sql(app, "SELECT date('now','localtime')");
    assert.deepEqual(await savedPicture(app, win.locator('#btnMapPng')), { name: `掌握图-${today}.png`, png: true });
    const mapPrint = await printed(app, win.locator('#btnMapPrint'));
    assert.equal(mapPrint.title, '掌握图');
    assert.ok(mapPrint.printing && mapPrint.cells > 10, JSON.stringify(mapPrint));

    // --- Weakest and unopened chapters --------------------------------------
    await win.locator('#pgcAnalyse [role="tab"]', { hasText: '薄弱章节' }).click();
    // The window's caption names the page shown.
    assert.equal(await win.locator('.lv-caption').first().textContent(), '统计分析（薄弱章节）');
    const weakest = await win.locator('#lstWeakest .an-chapter-name').allTextContents();
    assert.equal(weakest.length, 2);
    const unopened = win.locator('#lstUnopened li');
    assert.equal(await unopened.count(), Number(sql(app, 'SELECT COUNT(*) FROM Chapter')) - 2);
    await app.screenshot('mastery-weak');
    await unopened.first().locator('.an-practise').click();
    test = testWindow(app);
    const cpt3 = sql(app, 'SELECT AllTestID FROM AllTest WHERE CptID=3 ORDER BY AllTestID').split('\n').map(Number);
    assert.deepEqual(await pageQuestions(test), cpt3);
    await leaveTest(app, test);

    // --- The exam plan ------------------------------------------------------
    await win.locator('#pgcAnalyse [role="tab"]', { hasText: '考试计划' }).click();
    assert.equal(await win.locator('#lblQuota').textContent(), '今日计划：请先设定考试日期');
    assert.equal(await win.locator('#btnToday').isDisabled(), true);
    // A malformed date is refused with its reason; the fields keep what was typed.
    await win.locator('#edtExamDate').fill('2027-13-45');
    await win.locator('#edtTarget').fill('70');
    await win.locator('#edtExamDate').press('Enter');
    assert.equal((await app.readBox()).text, '2027-13-45 不是日历上的日期，请检查月份和日子。');
    await app.answerBox('确定');
    assert.equal(await win.locator('#edtExamDate').inputValue(), '2027-13-45');
    assert.equal(await win.locator('#edtTarget').inputValue(), '70');
    assert.equal(sql(app, "SELECT COUNT(*) FROM sqlite_master WHERE name='ExamPlan'"), '0');

    const examDate = sql(app, "SELECT date('now','localtime','+30 days')");
    await win.locator('#edtExamDate').fill(examDate);
    await win.locator('#btnSavePlan').click();
    assert.equal((await app.readBox()).text, '考试计划已保存。');
    await app.answerBox('确定');
    assert.equal(sql(app, 'SELECT ExamDate||\'/\'||TargetRate FROM ExamPlan'), `${examDate}/70`);
    const [untried, wrong] = sql(app, 'SELECT SUM(TestedNum=0),SUM(TestedNum>0 AND IsRight<>\'TRUE\') FROM AllTest').split('|').map(Number);
    const quota = `今日计划：新题 ${Math.ceil(untried / 30)}，错题 ${Math.max(0, Math.ceil(wrong / 30))}`;
    assert.equal(await win.locator('#lblQuota').textContent(), quota);
    assert.equal(await win.locator('#lblDays').textContent(), `离考试还有30天（${examDate.replace(/^(\d+)-(\d+)-(\d+)$/, '$1年$2月$3日')}）。`);
    const chart = await win.locator('#chtForecast').evaluate((c) => {
      const ch = globalThis.Chart.getChart(c);
      return ch.data.datasets.map((d) => `${d.label}:${d.data.length}`);
    });
    assert.deepEqual(chart.map((d) => d.split(':')[0]), ['覆盖率（做过的题/全部）', '正确率（最近一次答对/做过的题）', '覆盖率预测', '正确率预测', '覆盖目标 100%', '正确率目标 70%', '考试日']);
    assert.ok(Number(chart[2].split(':')[1]) === 2, 'coverage has its projection');
    assert.ok((await win.locator('#lstNotes li').count()) >= 1);
    await app.screenshot('mastery-plan');
    assert.deepEqual(await savedPicture(app, win.locator('#btnForecastPng')), { name: `考试预测-${today}.png`, png: true });
    const planPrint = await printed(app, win.locator('#btnForecastPrint'));
    assert.deepEqual([planPrint.title, planPrint.images], ['覆盖率与正确率的走势和预测', 1]);

    // Arguments the pages never send are refused and open nothing.
    const id = await win.getAttribute('id');
    for (const args of [{ kind: 'x', index: 0 }, { kind: 'cell', index: 100000 }, { kind: 'chapter', index: -1 }, { kind: 'cell' }]) {
      assert.equal((await app.api('analyse.practise', { window: id, ...args })).status, 400, JSON.stringify(args));
    }
    assert.equal((await app.api('analyse.plan', { window: id, date: 'x'.repeat(200), target: '60' })).status, 400);
    assert.equal(await testWindow(app).count(), 0);

    await app.page.keyboard.press('Escape');
    await win.waitFor({ state: 'detached' });

    // --- The main page's line and today's mix --------------------------------
    const main = await app.mainFrame();
    // The main page's entry 今日计划 shows the same quota under its heading.
    await until(async () => `今日计划：${await main.textContent('#lblTodayPlan')}` === quota, 'the main page shows the quota');
    await app.screenshot('mastery-main');
    await app.clickCommand('lnkTodayPlan');
    test = testWindow(app);
    const mix = await pageQuestions(test);
    // The new questions first, then the wrong ones to redo.
    assert.equal(mix.length, Math.ceil(untried / 30) + Math.ceil(wrong / 30));
    const untriedOfMix = Number(sql(app, `SELECT COUNT(*) FROM AllTest WHERE TestedNum=0 AND AllTestID IN (${mix.join(',')})`));
    assert.equal(untriedOfMix, Math.ceil(untried / 30));
    await leaveTest(app, test);
  } finally {
    await app.close();
  }
});
