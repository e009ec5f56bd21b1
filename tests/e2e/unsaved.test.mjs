// unsaved.test.mjs: nothing is lost by a click — in the chapter window a
// test holding replies not yet saved is replaced (练习, a double click, Enter)
// or closed only after the learner says 是; 否 (or Esc) keeps the page as it
// was; an untouched or just saved test gives way without a question. And a
// re-take of mistakes is called what it is, in its window and its page.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { openProgram, sql, testFrame, until } from './harness.mjs';

const Subject = '程序设计与数据结构';
const First = '数据结构';
const Second = '算法设计与分析';
const replaceQuestion = (chapter) => `当前试题还有未保存的作答，开始练习“${chapter}”会放弃这些作答，是否继续？`;

const chapterWindow = (app) => app.page.locator('.lv-form[data-form="TfrmChapter"]');

function node(app, text) {
  return chapterWindow(app).locator('#TreeView1 .ch-item', { has: app.page.locator(`> .ch-node .ch-text:text-is("${text}")`) });
}

async function docked(app) {
  return testFrame(chapterWindow(app).locator('#Panel3 .tw-root'));
}

// The page's first single-answer question: its reply's name and answer.
async function firstChoice(frame) {
  return frame.$eval('input[type="radio"][name$="_Reply"]', (r) => {
    const key = r.name.slice(0, -'_Reply'.length);
    return { key, answer: document.querySelector(`[name="${key}_Answer"]`).value };
  });
}

// Picks an option of that question: the right one or another.
async function pick(frame, right) {
  const { key, answer } = await firstChoice(frame);
  const values = await frame.$$eval(`input[name="${key}_Reply"]`, (l) => l.map((e) => e.value));
  const value = right ? answer : values.find((v) => v !== answer);
  await frame.check(`input[name="${key}_Reply"][value="${value}"]`);
  return `input[name="${key}_Reply"][value="${value}"]`;
}

// Marks the page of the test page's own window so that a page put in its
// place is told apart from the page kept.
const tag = (frame) => frame.evaluate(() => { window.keptPage = true; });
const isTagged = (frame) => frame.evaluate(() => window.keptPage === true);
const heading = (frame) => frame.textContent('.TestCaption');

describe('a test with replies not saved', () => {
  let app;
  before(async () => {
    app = await openProgram({ viewport: { width: 1366, height: 768 } });
    await app.clickCommand('mnuChapterTest');
    await chapterWindow(app).locator('#TreeView1 .ch-node').first().waitFor();
    await node(app, Subject).locator('> .ch-node').click();
    await node(app, Subject).and(app.page.locator('[aria-expanded="true"]')).waitFor();
  });
  after(() => app.close());

  test('an untouched test gives way to another chapter without a question', async () => {
    await node(app, First).locator('> .ch-node').click();
    await chapterWindow(app).locator('.ch-panel1 #btnOK').click();
    let frame = await docked(app);
    assert.equal(await heading(frame), First);
    await node(app, Second).locator('> .ch-node').dblclick();
    await frame.waitForFunction((c) => document.querySelector('.TestCaption')?.textContent === c, Second);
    assert.equal(await app.boxCount(), 0);
    await node(app, First).locator('> .ch-node').dblclick();
    frame = await docked(app);
    await frame.waitForFunction((c) => document.querySelector('.TestCaption')?.textContent === c, First);
    assert.equal(await app.boxCount(), 0);
  });

  test('练习 asks first; 否 keeps the page and its answer', async () => {
    const frame = await docked(app);
    const chosen = await pick(frame, true);
    await tag(frame);
    await chapterWindow(app).locator('.ch-panel1 #btnOK').click();
    assert.deepEqual(await app.readBox(), { kind: 'ask', caption: '提示', text: replaceQuestion(First) });
    await app.screenshot('unsaved-ask');
    await app.answerBox('否');
    assert.equal(await isTagged(frame), true);
    assert.equal(await frame.isChecked(chosen), true);
    assert.equal(await chapterWindow(app).locator('#Panel3 .tw-root').isVisible(), true);
  });

  test('a double click on another chapter asks; Esc is 否, Enter is 是', async () => {
    const frame = await docked(app);
    const chosen = await firstChoice(frame);
    await node(app, Second).locator('> .ch-node').dblclick();
    assert.equal((await app.readBox()).text, replaceQuestion(Second));
    await app.page.keyboard.press('Escape');
    await until(async () => (await app.boxCount()) === 0, 'the question closed');
    assert.equal(await isTagged(frame), true);
    assert.equal(await frame.$$eval(`input[name="${chosen.key}_Reply"]:checked`, (l) => l.length), 1);

    // Enter on the chosen chapter in the tree asks the same; Enter answers 是.
    await chapterWindow(app).locator('#TreeView1').focus();
    await app.page.keyboard.press('Enter');
    assert.equal((await app.readBox()).text, replaceQuestion(Second));
    await app.page.keyboard.press('Enter');
    await frame.waitForFunction((c) => document.querySelector('.TestCaption')?.textContent === c, Second);
    assert.equal(await isTagged(frame), false);
    assert.equal(await frame.$$eval('input:checked', (l) => l.length), 0);
  });

  test('a re-take of mistakes says what it is; a test just saved gives way without a question', async () => {
    const frame = await docked(app);
    await pick(frame, false);
    await chapterWindow(app).locator('#Panel3 #btnOK').click();
    const result = app.page.locator('.lv-form[data-form="TfrmTest_Result"]');
    await result.locator('#btnRetakeWrong').waitFor();
    await result.locator('#btnRetakeWrong').click();
    assert.equal((await app.readBox()).text, '是否将本次测试结果保存到历史记录中？');
    await app.answerBox('是');

    const retake = app.page.locator('.lv-form[data-form="TfrmTest"]');
    const retakeFrame = await testFrame(retake);
    assert.match(await retake.locator('.lv-caption').first().textContent(), /^错题重做(　答题耗时：\d\d小时\d\d分\d\d秒)?$/);
    assert.equal(await heading(retakeFrame), '错题重做');
    assert.equal(await retakeFrame.title(), '错题重做');
    await app.screenshot('unsaved-retake');
    await retake.locator('#btnCancel').click();
    assert.equal((await app.readBox()).text, '退出此次练习吗？');
    await app.answerBox('是');
    await retake.waitFor({ state: 'detached' });
    assert.equal(sql(app, "SELECT TestKind||'|'||Caption FROM History ORDER BY HistoryID DESC LIMIT 1"), `1|${Second}`);

    // The docked test was saved as it stands: another chapter replaces it at once.
    await node(app, First).locator('> .ch-node').dblclick();
    await frame.waitForFunction((c) => document.querySelector('.TestCaption')?.textContent === c, First);
    assert.equal(await app.boxCount(), 0);
  });

  test('退出 with replies not saved: 否 keeps the test in view with its answer', async () => {
    const frame = await docked(app);
    const chosen = await pick(frame, true);
    const win = chapterWindow(app);
    await win.locator('#Panel3 #btnCancel').click();
    assert.equal((await app.readBox()).text, '退出此次题库练习吗？');
    await app.answerBox('否');
    assert.equal(await win.locator('#Panel3 .tw-root').isVisible(), true);
    assert.equal(await frame.isChecked(chosen), true);

    // Esc on the window asks the window's question; 是 closes it and its test.
    await win.locator('#TreeView1').focus();
    await app.page.keyboard.press('Escape');
    assert.equal((await app.readBox()).text, '退出此次题库练习吗？');
    await app.answerBox('是');
    await win.waitFor({ state: 'detached' });
  });
});
