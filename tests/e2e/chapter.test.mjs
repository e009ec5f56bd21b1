// Chapter practice from the main page, end to end on the demo bank: the tree,
// practising a chapter in the docked test (answers of every kind of field,
// marking, the result, saving), what the bank then holds, the chapter's
// picture, closing, and the practised chapter chosen on the next opening.
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import { openProgram } from './harness.mjs';

const Viewport = { width: 1280, height: 800 };
const Elapsed = /^题库练习　答题耗时：\d\d小时\d\d分\d\d秒$/;

// Rows of a query on the running program's bank (its header is unlocked
// while it runs), each as an object by column name.
function query(home, sql) {
  const db = path.join(home, 'Data', 'Maindb.db');
  return new Promise((resolve, reject) => execFile('sqlite3', ['-json', db, sql], (err, out, errOut) => {
    if (err) reject(new Error(errOut || err.message));
    else resolve(out.trim() ? JSON.parse(out) : []);
  }));
}

function chapterWindow(app) {
  return app.page.locator('.lv-form[data-form="TfrmChapter"]');
}

function node(app, text) {
  return chapterWindow(app).locator('#TreeView1 .ch-item', { has: app.page.locator(`> .ch-node .ch-text:text-is("${text}")`) });
}

// Opens a folder of the tree with a click and waits for the program's answer:
// until then the tree still shows the folders it had, and a subject of the
// same name under another source would take the next click.
async function openBranch(app, text) {
  await node(app, text).locator('> .ch-node').click();
  await node(app, text).and(app.page.locator('[aria-expanded="true"]')).waitFor();
}

async function openChapterWindow(app) {
  await app.clickCommand('mnuChapterTest');
  await chapterWindow(app).locator('#TreeView1 .ch-node').first().waitFor();
  return chapterWindow(app);
}

// The tree as shown: "text picture" per visible node, indented, "*" on the
// selection.
async function shownTree(app) {
  return chapterWindow(app).locator('#TreeView1').evaluate((tree) => {
    const lines = [];
    for (const item of tree.querySelectorAll('.ch-item')) {
      const depth = Number(item.getAttribute('aria-level')) - 1;
      const sel = item.getAttribute('aria-selected') === 'true' ? '*' : '';
      lines.push(`${'  '.repeat(depth)}${item.querySelector(':scope > .ch-node .ch-text').textContent} ${item.dataset.picture}${sel}`);
    }
    return lines.join('\n');
  });
}

async function testFrame(app) {
  const handle = await chapterWindow(app).locator('#Panel3 iframe#WebBrowser1').elementHandle();
  const frame = await handle.contentFrame();
  await frame.waitForSelector('form[name="form1"]');
  return frame;
}

describe('chapter practice', () => {
  let app;
  before(async () => {
    app = await openProgram({ viewport: Viewport });
  });
  after(() => app.close());

  test('a first opening shows the sources with the first one open, and 练习 asks for a chapter', async () => {
    const win = await openChapterWindow(app);
    assert.equal(await win.locator('.lv-caption').first().textContent(), '专业题库');
    assert.equal(await shownTree(app), [
      '历年考点精编 1', '  计算机系统基础 0', '  程序设计与数据结构 0', '  软件工程与数据库 0', '模拟试题 0',
    ].join('\n'));
    assert.equal(await win.locator('#Panel3').textContent(), '请双击左边相应章节进行测试');
    await app.screenshot('chapter-open');

    await win.locator('#btnOK').click();
    assert.deepEqual(await app.readBox(), { kind: 'info', caption: '提示', text: '请选择您要练习的章节' });
    await app.answerBox('确定');

    // Another source closes the first; a double click on a folder starts nothing.
    await openBranch(app, '模拟试题');
    assert.equal(await shownTree(app), [
      '历年考点精编 0', '模拟试题 1*', '  计算机系统基础 0', '  程序设计与数据结构 0', '  软件工程与数据库 0',
    ].join('\n'));
    // A double click on a folder opens or closes it once, as one click would
    // have, instead of opening and closing it again.
    await node(app, '模拟试题').locator('> .ch-node').dblclick();
    await node(app, '模拟试题').and(app.page.locator('[aria-expanded="false"]')).waitFor();
    assert.equal(await shownTree(app), ['历年考点精编 0', '模拟试题 1*'].join('\n'));
    await node(app, '历年考点精编').locator('> .ch-node').dblclick();
    await node(app, '历年考点精编').and(app.page.locator('[aria-expanded="true"]')).waitFor();
    assert.equal(await shownTree(app), [
      '历年考点精编 1*', '  计算机系统基础 0', '  程序设计与数据结构 0', '  软件工程与数据库 0', '模拟试题 0',
    ].join('\n'));
    await node(app, '历年考点精编').locator('> .ch-node').dblclick();
    await node(app, '历年考点精编').and(app.page.locator('[aria-expanded="false"]')).waitFor();
    assert.equal(await win.locator('#Panel3 iframe').count(), 0);
    assert.equal(await app.boxCount(), 0);

    // Every name shows whole on hover: the tree is narrower than most.
    await openBranch(app, '历年考点精编');
    await openBranch(app, '程序设计与数据结构');
    const names = await win.locator('#TreeView1 .ch-text').evaluateAll((list) => list.map((t) => [t.textContent, t.title]));
    for (const [text, title] of names) assert.equal(title, text);
    const long = node(app, '程序设计语言与编译原理').locator('> .ch-node .ch-text');
    assert.equal(await long.getAttribute('title'), '程序设计语言与编译原理');
    assert.ok(await win.locator('#TreeView1').evaluate((t) => t.scrollWidth > t.clientWidth), 'the long name is cut by the tree');
    await openBranch(app, '模拟试题'); // the other source open, as the next test expects
  });

  test('practising a chapter: answer, mark, save; the bank and the tree follow', async () => {
    const win = chapterWindow(app);
    await openBranch(app, '历年考点精编');
    await openBranch(app, '程序设计与数据结构');
    assert.equal(await node(app, '数据结构').getAttribute('data-picture'), '2');
    await node(app, '数据结构').locator('> .ch-node').dblclick();

    const frame = await testFrame(app);
    assert.match(await frame.textContent('body'), /数据结构/);
    await app.page.waitForFunction(() => /答题耗时/.test(document.querySelector('.lv-form[data-form="TfrmChapter"] .lv-caption').textContent));
    assert.match(await win.locator('.lv-caption').first().textContent(), Elapsed);
    assert.equal(await shownTree(app), [
      '历年考点精编 1', '  计算机系统基础 0', '  程序设计与数据结构 1', '    数据结构 3*', '    算法设计与分析 2',
      '    程序设计语言与编译原理 2', '  软件工程与数据库 0', '模拟试题 0',
    ].join('\n'));

    // One field of each kind answered right, and a radio group and a
    // drop-down answered wrong; the page carries the answers it is marked by.
    const answered = await frame.evaluate(() => {
      const answerOf = (name) => document.querySelector(`input[type="hidden"][name="${name.replace(/_Reply$/, '_Answer')}"]`).value;
      const groups = (selector) => [...new Set([...document.querySelectorAll(selector)].map((e) => e.name))];
      const marker = (name) => name.replace(/_Reply$/, '_Color');
      const right = [];
      const wrong = [];
      const [radio1, radio2] = groups('input[type="radio"][name$="_1_Reply"]');
      document.querySelector(`input[name="${radio1}"][value="${answerOf(radio1)}"]`).click();
      right.push(marker(radio1));
      const other = [...document.querySelectorAll(`input[name="${radio2}"]`)].find((r) => r.value !== answerOf(radio2));
      other.click();
      wrong.push(marker(radio2));
      const [check] = groups('input[type="checkbox"]');
      for (const letter of answerOf(check)) document.querySelector(`input[name="${check}"][value="${letter}"]`).click();
      right.push(marker(check));
      const text = document.querySelector('input[type="text"][name$="_Reply"]');
      text.value = answerOf(text.name);
      right.push(marker(text.name));
      const area = document.querySelector('textarea[name$="_Reply"]');
      area.value = '先分析需求，再设计结构。';
      wrong.push(marker(area.name));
      const [select1, select2] = document.querySelectorAll('select[name$="_Reply"]');
      select1.value = answerOf(select1.name);
      right.push(marker(select1.name));
      select2.value = [...select2.options].map((o) => o.value).find((v) => v !== '?' && v !== answerOf(select2.name));
      wrong.push(marker(select2.name));
      return { right, wrong, entries: document.querySelectorAll('input[type="hidden"][name$="_Answer"]').length };
    });
    await app.screenshot('chapter-answered');

    await win.locator('#Panel3 #btnOK').click();
    const result = app.page.locator('.lv-form[data-form="TfrmTest_Result"]');
    await result.waitFor();
    const resultFrame = await (await result.locator('iframe#WebBrowser1').elementHandle()).contentFrame();
    await resultFrame.waitForSelector('table');
    assert.match(await resultFrame.textContent('body'), /合计/);
    await app.screenshot('chapter-result');
    await result.locator('#btnCancel').click();
    assert.deepEqual(await app.readBox(), { kind: 'ask', caption: '提示', text: '是否将本次测试结果保存到历史记录中？' });
    await app.answerBox('是');

    // The chapter shows as practised at once, selected or not.
    await app.page.waitForFunction(() => document.querySelector('.lv-form[data-form="TfrmChapter"] .ch-item[aria-selected="true"]').dataset.picture === '4');
    const colours = await frame.evaluate((ids) => Object.fromEntries(ids.map((id) => [id, getComputedStyle(document.getElementById(id)).color])),
      [...answered.right, ...answered.wrong]);
    for (const id of answered.right) assert.equal(colours[id], 'rgb(0, 0, 0)', id);
    for (const id of answered.wrong) assert.equal(colours[id], 'rgb(255, 0, 0)', id);
    await app.screenshot('chapter-saved');

    const [history, ...more] = await query(app.program.home, 'SELECT * FROM History');
    assert.equal(more.length, 0);
    const [chapter] = await query(app.program.home, "SELECT CptID, TestedNum FROM Chapter WHERE Chapter='数据结构'");
    assert.deepEqual(
      { Caption: history.Caption, TestKind: history.TestKind, Cptid: history.Cptid, OldHistoryID: history.OldHistoryID,
        TestNum: history.TestNum, RightTestNum: history.RightTestNum },
      { Caption: '数据结构', TestKind: 1, Cptid: chapter.CptID, OldHistoryID: -1, TestNum: answered.entries, RightTestNum: 4 });
    assert.equal(chapter.TestedNum, 1);
    const [score] = await query(app.program.home,
      `SELECT SUM(Score) AS Score, SUM(UserScore) AS UserScore, COUNT(*) AS N, SUM(IsRight='TRUE') AS Right FROM ReplyLog WHERE HistoryID=${history.HistoryID}`);
    assert.deepEqual(score, { Score: history.Score, UserScore: history.UserScore, N: answered.entries, Right: 4 });
    assert.equal(history.UserScore, 1 + 2 + 1 + 1); // single answer, multiple answers, blank, matching
    // Only the questions answered count as tested; a group counts once.
    const questionOf = (marker) => Number(marker.split('_')[1]);
    const answeredIDs = [...new Set([...answered.right, ...answered.wrong].map(questionOf))].sort((a, b) => a - b);
    const tested = await query(app.program.home,
      `SELECT AllTestID, TestedNum, IsRight FROM AllTest WHERE CptID=${chapter.CptID} AND TestedNum>0 ORDER BY AllTestID`);
    assert.deepEqual(tested.map((r) => r.AllTestID), answeredIDs);
    assert.ok(tested.every((r) => r.TestedNum === 1));
    const isRight = Object.fromEntries(tested.map((r) => [r.AllTestID, r.IsRight]));
    for (const m of answered.right.slice(0, 3)) assert.equal(isRight[questionOf(m)], 'TRUE', m);
    assert.equal(isRight[questionOf(answered.wrong[0])], 'FALSE');
    const [setting] = await query(app.program.home, 'SELECT LastCptID FROM UserSetting');
    assert.equal(setting.LastCptID, chapter.CptID);

    // The elapsed time goes on counting while the result is shown.
    const before = await win.locator('.lv-caption').first().textContent();
    await app.page.waitForFunction((b) => document.querySelector('.lv-form[data-form="TfrmChapter"] .lv-caption').textContent !== b, before);
    assert.match(await win.locator('.lv-caption').first().textContent(), Elapsed);
  });

  test('closing the docked test asks the chapter window\'s question', async () => {
    const win = chapterWindow(app);
    await win.locator('#Panel3 #btnCancel').click();
    assert.deepEqual(await app.readBox(), { kind: 'ask', caption: '提示', text: '退出此次题库练习吗？' });
    await app.answerBox('否');
    assert.equal(await win.count(), 1);
    assert.equal(await win.locator('#Panel3 .tw-root').isHidden(), true);
    assert.equal(await win.locator('.ch-panel3-caption').isVisible(), true);

    // The close box asks the same; 是 closes the window and its test.
    await win.locator('.lv-close').first().click();
    assert.equal((await app.readBox()).text, '退出此次题库练习吗？');
    await app.answerBox('是');
    await win.waitFor({ state: 'detached' });
  });

  test('the next opening chooses the practised chapter, and 练习 starts it at once', async () => {
    const win = await openChapterWindow(app);
    assert.equal(await shownTree(app), [
      '历年考点精编 1', '  计算机系统基础 0', '  程序设计与数据结构 1', '    数据结构 3*', '    算法设计与分析 2',
      '    程序设计语言与编译原理 2', '  软件工程与数据库 0', '模拟试题 0',
    ].join('\n'));
    await app.screenshot('chapter-reopened');
    await win.locator('#btnOK').click();
    const frame = await testFrame(app);
    assert.match(await frame.textContent('h1, body'), /数据结构/);
    // Another chapter replaces the docked test without a question.
    await node(app, '算法设计与分析').locator('> .ch-node').dblclick();
    await frame.waitForFunction(() => /算法设计与分析/.test(document.body.textContent));
    assert.equal(await app.boxCount(), 0);
    assert.equal(await win.locator('#Panel3 .tw-root').count(), 1);
  });

  test('a remembered chapter that is gone leaves only the sources', async () => {
    await chapterWindow(app).locator('.lv-close').first().click();
    await app.answerBox('是');
    await query(app.program.home, 'UPDATE UserSetting SET LastCptID=999');
    await app.clickCommand('mnuChapterTest');
    assert.deepEqual(await app.readBox(), { kind: 'info', caption: '提示', text: '表Chapter不存在[CptID]=999的数据，请检查' });
    await app.answerBox('确定');
    assert.equal(await shownTree(app), '历年考点精编 0\n模拟试题 0');
    await chapterWindow(app).locator('#btnOK').click();
    assert.equal((await app.readBox()).text, '请选择您要练习的章节');
    await app.answerBox('确定');
  });
});
