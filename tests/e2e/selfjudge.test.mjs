// selfjudge.test.mjs: marking that is fair to typed answers, on the demo
// bank's chapter 1 — a 简答题 is judged by the learner against its reference
// answer (from the keyboard, after the save, and changed again), and what the
// history, the log and the notebook hold follows the judgement; a fill-in
// answer typed with blanks around it is right.

import { test } from 'node:test';
import assert from 'node:assert/strict';
import { openProgram, sql, until, testFrame } from './harness.mjs';

const SAVE_QUESTION = '是否将本次测试结果保存到历史记录中？';

const testWindow = (app) => app.page.locator('.lv-form[data-form="TfrmTest"]');

// Marks the page and closes the result window; the save question is left open.
async function markAndCloseResult(app, win) {
  await win.locator('#btnOK').click();
  const result = app.page.locator('.lv-form[data-form="TfrmTest_Result"]');
  await result.waitFor();
  await result.locator('#btnCancel').click();
  await result.waitFor({ state: 'detached' });
  assert.equal((await app.readBox()).text, SAVE_QUESTION);
}

// The points and the mark of a question's reply in a saved test.
const judgedIn = (app, historyID, id) => sql(app, `SELECT printf('%g', UserScore)||' '||IsRight FROM ReplyLog WHERE HistoryID=${historyID} AND AllTestID=${id}`);

test('a 简答题 is judged by the learner; a fill-in with blanks around it is right', async () => {
  const app = await openProgram({ viewport: { width: 1366, height: 768 } });
  const judged = (id, historyID) => judgedIn(app, historyID, id);
  try {
    await app.page.evaluate(async () => {
      const host = await import('/menu/js/host.js');
      host.call('test.openchapter', { cptid: 1 });
    });
    const win = testWindow(app);
    const frame = await testFrame(win);

    // The first 简答题 (a text area) and the first fill-in (a text box).
    const shortName = await frame.$eval('textarea[name$="_Reply"]', (e) => e.name);
    const base = shortName.slice(0, -'_Reply'.length);
    const shortID = Number(base.split('_')[1]);
    const fillName = await frame.$eval('input[type="text"][name$="_Reply"]', (e) => e.name);
    const fillBase = fillName.slice(0, -'_Reply'.length);
    const fillID = Number(fillBase.split('_')[1]);
    const fillAnswer = await frame.$eval(`input[name="${fillBase}_Answer"]`, (e) => e.value);
    const reference = sql(app, `SELECT trim(B.Answer) FROM AllTest A JOIN JDTEST B ON A.TableID=B.JDTESTID WHERE A.AllTestID=${shortID}`);
    assert.ok(reference.length > 0);

    await frame.fill(`textarea[name="${shortName}"]`, '我用自己的话写的回答');
    await frame.fill(`input[name="${fillName}"]`, ` ${fillAnswer}　`);

    await markAndCloseResult(app, win);
    await app.answerBox('是');
    const historyID = Number(sql(app, 'SELECT MAX(HistoryID) FROM History'));
    assert.equal(historyID, 1);

    // Saved as marked: the 简答题 wrong (and so in the notebook), the fill-in right.
    assert.equal(judged(shortID, 1), '0 FALSE');
    assert.match(judged(fillID, 1), / TRUE$/);
    assert.equal(sql(app, `SELECT COUNT(*) FROM WrongBook WHERE AllTestID=${shortID}`), '1');
    const rightBefore = Number(sql(app, 'SELECT RightTestNum FROM History WHERE HistoryID=1'));

    // The panel after the reply: the reference answer and 对/错, not yet judged.
    const panel = frame.locator(`#${base}_Judge`);
    await panel.waitFor();
    assert.equal(await panel.locator('.SelfJudgeText').textContent(), reference);
    assert.equal(await panel.getAttribute('data-state'), 'open');
    assert.equal(await panel.locator('.SelfJudgeState').textContent(), '尚未评判，暂按答错计');
    const right = frame.locator(`#${base}_Judge_Right`);
    const wrong = frame.locator(`#${base}_Judge_Wrong`);
    assert.equal(await right.getAttribute('aria-label'), '自我评判：本题答对');
    assert.equal(await wrong.getAttribute('aria-label'), '自我评判：本题答错');
    assert.equal(await right.textContent(), '对');

    // From the keyboard: Tab from the reply reaches 对, Enter judges.
    await frame.focus(`textarea[name="${shortName}"]`);
    await app.page.keyboard.press('Tab');
    assert.equal(await frame.evaluate(() => document.activeElement.id), `${base}_Judge_Right`);
    await app.page.keyboard.press('Enter');
    await until(async () => (await panel.getAttribute('data-state')) === 'right', 'judged right');
    assert.equal(await right.getAttribute('aria-pressed'), 'true');
    assert.equal(await panel.locator('.SelfJudgeState').textContent(), '已评为答对');
    assert.equal(await frame.$eval(`#${base}_Color`, (e) => e.style.color), 'rgb(0, 0, 0)');
    // The saved test follows: log, totals, the question's mark, the notebook.
    await until(() => judged(shortID, 1) !== '0 FALSE', 'the log corrected');
    assert.match(judged(shortID, 1), /^[1-9][0-9.]* TRUE$/);
    assert.equal(Number(sql(app, 'SELECT RightTestNum FROM History WHERE HistoryID=1')), rightBefore + 1);
    assert.equal(sql(app, `SELECT IsRight FROM AllTest WHERE AllTestID=${shortID}`), 'TRUE');
    assert.equal(sql(app, `SELECT COUNT(*) FROM WrongBook WHERE AllTestID=${shortID}`), '0');

    await panel.scrollIntoViewIfNeeded();
    for (const size of [{ width: 1366, height: 768 }, { width: 1024, height: 640 }]) {
      await app.page.setViewportSize(size);
      await panel.scrollIntoViewIfNeeded();
      await app.screenshot(`selfjudge-${size.width}x${size.height}`);
    }
    await app.page.setViewportSize({ width: 1366, height: 768 });

    // A change of mind: Tab on to 错, Space; then back to 对 with Shift+Tab.
    await app.page.keyboard.press('Tab');
    assert.equal(await frame.evaluate(() => document.activeElement.id), `${base}_Judge_Wrong`);
    await app.page.keyboard.press(' ');
    await until(async () => (await panel.getAttribute('data-state')) === 'wrong', 'judged wrong');
    assert.equal(await frame.$eval(`#${base}_Color`, (e) => e.style.color), 'rgb(255, 0, 0)');
    assert.equal(judged(shortID, 1), '0 FALSE');
    assert.equal(sql(app, `SELECT COUNT(*) FROM WrongBook WHERE AllTestID=${shortID}`), '1');
    await app.page.keyboard.press('Shift+Tab');
    await app.page.keyboard.press('Enter');
    await until(async () => (await panel.getAttribute('data-state')) === 'right', 'judged right again');
    await until(() => sql(app, `SELECT COUNT(*) FROM WrongBook WHERE AllTestID=${shortID}`) === '0', 'out of the notebook');

    // Judged while the save question of a second marking waits: saved so.
    await markAndCloseResult(app, win);
    await panel.waitFor();
    const windowID = await win.getAttribute('id');
    const r = await app.api('test.judge', { window: windowID, question: shortID, right: true });
    assert.equal(r.status, 200);
    assert.equal(r.body.result.judged, true);
    await app.answerBox('是');
    await until(() => sql(app, 'SELECT MAX(HistoryID) FROM History') === '2', 'the second test saved');
    assert.match(judged(shortID, 2), / TRUE$/);
    assert.equal(sql(app, 'SELECT RightTestNum FROM History WHERE HistoryID=2'), String(rightBefore + 1));

    // 重新答题 takes the panels away.
    await win.locator('#btnReTest').click();
    await app.answerBox('是');
    await until(async () => (await frame.locator('.SelfJudge').count()) === 0, 'the panels removed');

    await win.locator('#btnCancel').click();
    await app.answerBox('是');
    await win.waitFor({ state: 'detached' });

    // The history lists the first test with the judged answer counted.
    const rate = sql(app, "SELECT printf('%4.2f', UserScore*100.0/Score) FROM History WHERE HistoryID=1").trim();
    await app.clickCommand('mnuHistory');
    const hist = app.page.locator('.lv-form[data-form="TfrmHistory"]');
    await until(async () => (await hist.locator('.hs-row:not(.hs-loading)').allTextContents()).some((t) => t.includes(`${rate}%`)),
      `a history row with ${rate}%`);
    await hist.locator('#btnCancel').click();
    await hist.waitFor({ state: 'detached' });

    // The notebook does not hold the question judged right.
    await app.clickCommand('mnuWrongBook');
    const book = app.page.locator('.lv-form[data-form="TfrmWrongBook"]');
    await book.locator('#lvWrongBook').waitFor();
    const listed = await book.locator('#lvWrongBook .wb-row').evaluateAll((rs) => rs.map((x) => Number(x.dataset.id)));
    assert.ok(!listed.includes(shortID), `not listed: ${listed.join()}`);
  } finally {
    await app.close();
  }
});
