// reviewpast.test.mjs: a saved test reviewed from the history — a chapter
// answered partly wrong and saved, the history list telling it by its score
// and time of day, "查看作答" showing the learner's own replies (locked), the
// markers red and black as the marking coloured them, every answer and the
// result table; Esc closes it without a question. Then a question removed
// from the bank since, and a test of older data without replies.

import { test } from 'node:test';
import assert from 'node:assert/strict';
import { openProgram, sql, until, testFrame } from './harness.mjs';

const SAVE_QUESTION = '是否将本次测试结果保存到历史记录中？';
const Red = 'rgb(255, 0, 0)';
const Black = 'rgb(0, 0, 0)';

const form = (app, name) => app.page.locator(`.lv-form[data-form="${name}"]`);

// Answers every choice question (option buttons, check boxes, drop-downs) and
// the first fill-in of the page: decide(n) says whether the n-th is answered
// right. Returns what each reply field must show afterwards and the colour
// each marker must take: { fields: {name: {checked: [values]} | {value}},
// markers: {id: colour} }.
async function answerPage(frame, decide) {
  const keys = await frame.$$eval('input[name$="_Answer"]', (els) => els.map((e) => ({ key: e.name.slice(0, -'_Answer'.length), answer: e.value })));
  const fields = {};
  const markers = {};
  let n = 0;
  let typed = false;
  for (const { key, answer } of keys) {
    const name = `${key}_Reply`;
    const input = `[name="${name}"]`;
    const kind = await frame.$eval(input, (e) => (e.tagName === 'SELECT' ? 'select' : e.tagName === 'TEXTAREA' ? 'textarea' : e.type)).catch(() => null);
    // A group item's marker is its own; other questions have one marker.
    const marker = `${key}_Color`;
    if (kind === 'text' && !typed) {
      // Typed with a blank in it: the page posts it as "+", the review shows the blank.
      typed = true;
      await frame.fill(input, '寄 存器');
      fields[name] = { value: '寄 存器' };
      markers[marker] = Red;
      continue;
    }
    if (!['radio', 'checkbox', 'select'].includes(kind)) {
      fields[name] = kind ? { value: '' } : undefined;
      markers[marker] = Red; // left blank
      continue;
    }
    const right = decide(n++);
    const values = await frame.$$eval(kind === 'select' ? `${input} option` : input, (els) => els.map((e) => e.value).filter((v) => v));
    const other = values.find((v) => !answer.includes(v));
    if (kind === 'select') {
      await frame.selectOption(input, right ? answer : other);
      fields[name] = { value: right ? answer : other };
    } else if (right) {
      for (const l of answer) await frame.check(`#${key}_Reply_${l}`);
      fields[name] = { checked: [...answer] };
    } else {
      await frame.check(`#${key}_Reply_${other}`);
      fields[name] = { checked: [other] };
    }
    markers[marker] = right ? Black : Red;
  }
  return { fields, markers };
}

// The reply fields and markers of the reviewed page as shown.
function shownPage(frame) {
  return frame.evaluate(() => {
    const fields = {};
    for (const f of document.querySelectorAll('[name$="_Reply"]')) {
      const e = fields[f.name] || (fields[f.name] = { checked: [], locked: true });
      if (f.type === 'radio' || f.type === 'checkbox') {
        if (f.checked) e.checked.push(f.value);
        e.locked = e.locked && f.disabled;
      } else {
        e.value = f.value;
        e.locked = e.locked && (f.disabled || f.readOnly);
      }
    }
    const markers = {};
    for (const m of document.querySelectorAll('[id$="_Color"]')) markers[m.id] = getComputedStyle(m).color;
    const answers = [...document.querySelectorAll('span[id$="_Answer"]')];
    return { fields, markers, answersShown: answers.length > 0 && answers.every((a) => a.style.display !== 'none') };
  });
}

test('a saved chapter test is reviewed from the history as it was answered and marked', async () => {
  const app = await openProgram({ viewport: { width: 1366, height: 768 } });
  try {
    // Chapter 1 of the demo bank holds every question type, groups included.
    await app.page.evaluate(async () => {
      const host = await import('/menu/js/host.js');
      host.call('test.openchapter', { cptid: 1 });
    });
    const win = form(app, 'TfrmTest');
    const frame = await testFrame(win);
    const expected = await answerPage(frame, (n) => n % 3 !== 1);
    await win.locator('#btnOK').click();
    const result = form(app, 'TfrmTest_Result');
    await result.waitFor();
    await result.locator('#btnCancel').click();
    assert.equal((await app.readBox()).text, SAVE_QUESTION);
    await app.answerBox('是');
    // Operations run one at a time: once the window has asked to leave, the save is done.
    await win.locator('#btnCancel').click();
    await app.answerBox('是');
    await win.waitFor({ state: 'detached' });
    assert.equal(sql(app, 'SELECT COUNT(*) FROM History'), '1');
    const [score, userScore, endTime] = sql(app, 'SELECT Score, UserScore, ReplyEndTime FROM History').split('|');

    // The history list: the columns it always had, then the score and the time.
    await app.clickCommand('mnuHistory');
    const hist = form(app, 'TfrmHistory');
    await hist.locator('.hs-row:not(.hs-loading)').first().waitFor();
    assert.deepEqual(await hist.locator('.hs-th').allTextContents(),
      ['标题', '答题数量', '答题速度', '正确率', '答题耗时', '答题日期', '得分', '交卷时间']);
    const cells = await hist.locator('.hs-row').first().locator('.hs-td').allTextContents();
    assert.equal(cells[6], `${Number(userScore).toFixed(2)}/${Number(score).toFixed(2)}`);
    assert.equal(cells[7], endTime.slice(11, 16));
    assert.ok(await hist.locator('#btnReview').isDisabled());

    // 查看作答 by the keyboard: a row chosen with ↓, then Tab to the button and Enter.
    await hist.locator('#lvHistory').focus();
    await app.page.keyboard.press('ArrowDown');
    await hist.locator('#btnReview:enabled').waitFor();
    for (let i = 0; i < 10 && await app.page.evaluate(() => document.activeElement.id) !== 'btnReview'; i++) {
      await app.page.keyboard.press('Tab');
    }
    assert.equal(await app.page.evaluate(() => document.activeElement.id), 'btnReview');
    assert.equal(await hist.locator('#btnReview').textContent(), '查看作答');
    await app.screenshot('reviewpast-history');
    await app.page.setViewportSize({ width: 1024, height: 640 });
    await app.screenshot('reviewpast-history-1024x640');
    await app.page.setViewportSize({ width: 1366, height: 768 });
    await app.page.keyboard.press('Enter');

    const review = form(app, 'TfrmTest_Review');
    await review.locator('.tw-review[data-reviewed="true"][data-result="shown"]').waitFor();
    assert.match(await review.locator('.lv-caption').first().textContent(), /^查看作答：/);
    assert.ok(await review.locator('#lblNote').isHidden());
    assert.equal(await review.locator('#btnOK').count(), 0, 'nothing to mark');
    const page = await (await review.locator('iframe#WebBrowser1').elementHandle()).contentFrame();
    const shown = await shownPage(page);
    for (const [name, want] of Object.entries(expected.fields)) {
      if (!want) continue;
      const got = shown.fields[name];
      assert.ok(got, name);
      assert.ok(got.locked, `${name} is locked`);
      if (want.checked) assert.deepEqual(got.checked.sort(), want.checked.sort(), name);
      else assert.equal(got.value, want.value, name);
    }
    for (const [id, colour] of Object.entries(expected.markers)) assert.equal(shown.markers[id], colour, id);
    assert.ok(Object.values(expected.markers).includes(Red) && Object.values(expected.markers).includes(Black));
    assert.ok(shown.answersShown, 'every answer shown');
    // The answer sheet tells the wrong ones too.
    assert.ok(await review.locator('.tw-sheet-item.tw-wrong').count() > 0);

    // The result table, as the marking showed it.
    const resultPage = await (await review.locator('iframe#WebBrowser2').elementHandle()).contentFrame();
    const total = await resultPage.$$eval('tbody tr:last-child td', (tds) => tds.map((t) => t.textContent));
    assert.equal(total[0], '合计');
    assert.equal(total[4], Number(userScore).toFixed(2));
    assert.equal(total[3], Number(score).toFixed(2));

    for (const size of [{ width: 1366, height: 768 }, { width: 1024, height: 640 }]) {
      await app.page.setViewportSize(size);
      await app.screenshot(`reviewpast-${size.width}x${size.height}`);
    }

    // The result makes way for the questions, and comes back.
    await review.locator('#btnResult').focus();
    await app.page.keyboard.press('Enter');
    await review.locator('#pnlResult').waitFor({ state: 'hidden' });
    assert.equal(await review.locator('#btnResult').textContent(), '显示测试结果');
    await app.screenshot('reviewpast-questions');
    await app.page.keyboard.press('Enter');
    await review.locator('#pnlResult').waitFor();
    assert.equal(await review.locator('#btnResult').textContent(), '隐藏测试结果');

    // Esc closes it at once, without a question.
    await page.locator('body').click({ position: { x: 5, y: 5 } });
    await app.page.keyboard.press('Escape');
    await review.waitFor({ state: 'detached' });
    assert.equal(await app.boxCount(), 0);

    // A question removed from the bank since: the rest, and a note.
    const gone = sql(app, 'SELECT MIN(AllTestID) FROM ReplyLog');
    sql(app, `DELETE FROM AllTest WHERE AllTestID=${gone}`);
    await hist.locator('#btnReview').click();
    await review.locator('.tw-review[data-reviewed="true"]').waitFor();
    // Counted as the result table counts them: a group once per item.
    const goneItems = Number(sql(app, `SELECT COUNT(*) FROM ReplyLog WHERE AllTestID=${gone}`));
    const allItems = Number(sql(app, 'SELECT COUNT(*) FROM ReplyLog'));
    assert.equal(await review.locator('#lblNote').textContent(),
      `这次测试有${goneItems}道题已从题库中删除，下面只显示其余的${allItems - goneItems}道题；成绩仍按当时的批阅计算。`);
    await app.screenshot('reviewpast-missing');
    await review.locator('#btnCancel').click();
    await review.waitFor({ state: 'detached' });

    // A test of older data without replies says so in a box.
    sql(app, "INSERT INTO History VALUES (2,'旧测试',2,1,'2009-03-05 10:00:00','2009-03-05 10:02:06',-1,1,1,2,1,'2009-03-05')");
    await hist.locator('#btnAll').click();
    await until(async () => (await hist.locator('.hs-row:not(.hs-loading)').count()) === 2, 'both tests listed');
    await hist.locator('.hs-row', { hasText: '旧测试' }).click();
    await hist.locator('#btnReview:enabled').click();
    assert.deepEqual(await app.readBox(), { kind: 'info', caption: '提示', text: '这次测试没有留下作答记录（较早的数据只记下了成绩），无法查看作答。' });
    await app.answerBox('确定');
    assert.equal(await form(app, 'TfrmTest_Review').count(), 0);
  } finally {
    await app.close();
  }
});
