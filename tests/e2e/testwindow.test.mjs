// testwindow.test.mjs: the test window on the demo bank — answering and
// marking a chapter, the markers and the result, saving into the history,
// re-test, favourites and stars, error reports, font steps, showing answers,
// printing, filtering and leaving the test.

import { test } from 'node:test';
import assert from 'node:assert/strict';
import { openProgram, sql, until } from './harness.mjs';

const BLACK = 'rgb(0, 0, 0)';
const RED = 'rgb(255, 0, 0)';
const SAVE_QUESTION = '是否将本次测试结果保存到历史记录中？';

// Chapter 1 of the demo bank holds every question type.
async function openChapterTest(app, cptid = 1) {
  await app.page.evaluate(async (c) => {
    const host = await import('/menu/js/host.js');
    host.call('test.openchapter', { cptid: c });
  }, cptid);
  const win = app.page.locator('.lv-form[data-form="TfrmTest"]');
  await win.waitFor();
  const frame = await (await win.locator('iframe#WebBrowser1').elementHandle()).contentFrame();
  await frame.waitForSelector('form#form1');
  return { win, frame };
}

const reply = (id) => `[name="${id}_Reply"]`;
const colour = (frame, id) => frame.$eval(`#${id}_Color`, (e) => e.style.color);

// Marks the test and closes the result window; answers the save question.
async function markAndSave(app, win, save = '是') {
  await win.locator('#btnOK').click();
  const result = app.page.locator('.lv-form[data-form="TfrmTest_Result"]');
  await result.waitFor();
  const rframe = await (await result.locator('iframe#WebBrowser1').elementHandle()).contentFrame();
  await rframe.waitForSelector('.ResultTable tbody tr');
  const rows = await rframe.$$eval('.ResultTable tbody tr', (trs) => trs.map((tr) => [...tr.cells].map((c) => c.textContent.trim())));
  await app.screenshot('testwindow-result');
  await result.locator('#btnCancel').click();
  const box = await app.readBox();
  assert.equal(box.text, SAVE_QUESTION);
  await app.answerBox(save);
  return rows;
}

test('a chapter test is answered, marked, shown and saved into the history', async () => {
  const app = await openProgram({ viewport: { width: 1200, height: 800 } });
  try {
    const { win, frame } = await openChapterTest(app);
    assert.equal(await win.locator('#btnOK').textContent(), '批阅试题');
    assert.equal(await win.locator('#btnCancel').textContent(), '退出');

    await frame.check('#ID_1_NoChildTable_0_1_Reply_B');           // right
    await frame.check('#ID_2_NoChildTable_0_1_Reply_A');           // wrong
    for (const l of 'ABC') await frame.check(`#ID_11_NoChildTable_0_3_Reply_${l}`); // right (ABC)
    await frame.check('#ID_12_NoChildTable_0_3_Reply_A');          // wrong (ABD)
    await frame.fill(reply('ID_17_NoChildTable_0_5'), 'FF');        // right
    await frame.fill(reply('ID_18_NoChildTable_0_5'), '寄存器');    // right, Chinese
    await frame.fill(reply('ID_20_NoChildTable_0_6'), '直接映像 & 全相联');  // wrong
    await frame.check('#ID_22_A3TESTITEM_1_7_Reply_D');            // right
    await frame.selectOption(reply('ID_24_BTESTITEM_1_8'), 'A');    // right
    await frame.selectOption(reply('ID_24_BTESTITEM_2_8'), 'C');    // wrong
    await app.screenshot('testwindow-answered');

    const rows = await markAndSave(app, win);
    assert.deepEqual(rows.at(-1).slice(0, 3), ['合计', '39', '6']);

    // The markers: black for a right reply, red for a wrong or missing one.
    for (const id of ['ID_1_NoChildTable_0_1', 'ID_11_NoChildTable_0_3', 'ID_17_NoChildTable_0_5',
      'ID_18_NoChildTable_0_5', 'ID_22_A3TESTITEM_1_7', 'ID_24_BTESTITEM_1_8']) {
      assert.equal(await colour(frame, id), BLACK, id);
    }
    for (const id of ['ID_2_NoChildTable_0_1', 'ID_4_NoChildTable_0_1', 'ID_12_NoChildTable_0_3',
      'ID_20_NoChildTable_0_6', 'ID_24_BTESTITEM_2_8', 'ID_22_A3TESTITEM_2_7']) {
      assert.equal(await colour(frame, id), RED, id);
    }
    // Marking showed every answer.
    assert.equal(await frame.$eval('span#ID_1_NoChildTable_0_1_Answer', (e) => e.style.display), '');
    await app.screenshot('testwindow-marked');

    await until(() => sql(app, 'SELECT COUNT(*) FROM History') === '1', 'the history row');
    assert.equal(sql(app, "SELECT Caption||'|'||TestNum||'|'||RightTestNum||'|'||Cptid||'|'||TestKind||'|'||OldHistoryID FROM History"),
      '计算机组成与体系结构|39|6|1|1|-1');
    assert.equal(sql(app, 'SELECT COUNT(*) FROM ReplyLog WHERE HistoryID=1'), '39');
    assert.equal(sql(app, "SELECT Reply||'|'||IsRight FROM ReplyLog WHERE AllTestID=18"), '寄存器|TRUE');
    // Stored as posted: a space is "+", a typed "&" stays inside the reply.
    assert.equal(sql(app, "SELECT Reply FROM ReplyLog WHERE AllTestID=20"), '直接映像+&+全相联');
    assert.equal(sql(app, "SELECT Reply||'|'||IsRight FROM ReplyLog WHERE AllTestID=11"), 'ABC|TRUE');
    assert.equal(sql(app, "SELECT group_concat(TestedNum||IsRight, ',') FROM (SELECT * FROM AllTest WHERE AllTestID IN (1,2,4) ORDER BY AllTestID)"),
      '1TRUE,1FALSE,0FALSE');
    assert.equal(sql(app, 'SELECT TestedNum FROM Chapter WHERE CptID=1'), '1');
    assert.equal(sql(app, 'SELECT LastCptID FROM UserSetting'), '1');
  } finally {
    await app.close();
  }
});

test('submitting again stores a second test; re-test clears every answer and restarts the clock', async () => {
  const app = await openProgram({ viewport: { width: 1200, height: 800 } });
  try {
    const { win, frame } = await openChapterTest(app);
    const caption = win.locator('.lv-caption');
    await until(async () => /00分0[1-9]秒/.test(await caption.textContent()), 'the clock ticks');
    await frame.check('#ID_1_NoChildTable_0_1_Reply_B');
    await frame.fill(reply('ID_17_NoChildTable_0_5'), 'FF');
    await frame.selectOption(reply('ID_24_BTESTITEM_1_8'), 'C');
    await markAndSave(app, win);
    await markAndSave(app, win);
    await until(() => sql(app, 'SELECT COUNT(*) FROM History') === '2', 'two history rows');
    assert.equal(sql(app, "SELECT group_concat(RightTestNum, ',') FROM History"), '2,2');
    assert.equal(sql(app, 'SELECT TestedNum FROM AllTest WHERE AllTestID=1'), '2');

    // The clock stopped at the marking.
    const stopped = await caption.textContent();
    await win.locator('#btnReTest').click();
    assert.equal((await app.readBox()).text, '重新答题会清除当前所选择的答案，是否继续？');
    await app.answerBox('是');
    await until(async () => !(await frame.isChecked('#ID_1_NoChildTable_0_1_Reply_B')), 'the answers cleared');
    assert.equal(await frame.$$eval('input:checked', (l) => l.length), 0);
    assert.equal(await frame.$$eval('input[type=text], textarea', (l) => l.filter((e) => e.value).length), 0);
    // Every drop-down of the matching questions is back on "答案", none blank.
    assert.deepEqual([...new Set(await frame.$$eval('select', (l) => l.map((s) => s.selectedOptions[0]?.text ?? '')))], ['答案']);
    assert.equal(await frame.$$eval('span[id$=_Color]', (l) => l.filter((e) => e.style.color && e.style.color !== 'rgb(0, 0, 0)').length), 0);
    assert.equal(await frame.$$eval('span[id$=_Answer]', (l) => l.filter((e) => e.style.display !== 'none').length), 0);
    await until(async () => (await caption.textContent()) !== stopped, 'the clock runs again');

    // An unanswered test is still marked: a third row, nothing right, and
    // its answering started at the re-test.
    await markAndSave(app, win);
    await until(() => sql(app, 'SELECT COUNT(*) FROM History') === '3', 'three history rows');
    assert.equal(sql(app, 'SELECT RightTestNum FROM History WHERE HistoryID=3'), '0');
    assert.equal(sql(app, `SELECT (SELECT ReplyStartTime FROM History WHERE HistoryID=3) >= (SELECT ReplyEndTime FROM History WHERE HistoryID=2)
      AND (SELECT ReplyStartTime FROM History WHERE HistoryID=3) > (SELECT ReplyStartTime FROM History WHERE HistoryID=1)`), '1');
  } finally {
    await app.close();
  }
});

test('the links under a question: answer, favourite, star rating and error report', async () => {
  const app = await openProgram({ viewport: { width: 1200, height: 800 } });
  try {
    const { frame } = await openChapterTest(app);
    const bar = frame.locator('#ToolBar1');
    const answer = 'span#ID_1_NoChildTable_0_1_Answer';

    await bar.getByText('显示答案').click();
    await until(async () => (await frame.$eval(answer, (e) => e.style.display)) === '', 'the answer shown');
    assert.equal(await frame.textContent('#ID_1_NoChildTable_0_1_ShowButton'), '隐藏答案');
    await bar.getByText('隐藏答案').click();
    await until(async () => (await frame.$eval(answer, (e) => e.style.display)) === 'none', 'the answer hidden');

    // A favourite is confirmed by a passing notice, not a box: the focus
    // stays on the page and the link shows the mark at once.
    const notice = app.page.locator('#lvNotice');
    assert.equal(await notice.getAttribute('aria-live'), 'polite');
    await bar.getByText('收藏本题').click();
    await app.page.locator('#lvNotice.lv-notice-shown', { hasText: '已成功收藏本题。' }).waitFor();
    await bar.locator('.ShowAnswer.lv-marked', { hasText: '已收藏' }).waitFor();
    assert.equal(await app.boxCount(), 0);
    assert.equal(await app.page.evaluate(() => document.activeElement.id), 'WebBrowser1');
    assert.equal(sql(app, 'SELECT IsFav FROM AllTest WHERE AllTestID=1'), 'TRUE');
    await app.screenshot('testwindow-fav-notice');
    // The notice goes by itself.
    await app.page.locator('#lvNotice.lv-notice-shown').waitFor({ state: 'detached' });

    await bar.getByText('星级评定').click();
    const star = app.page.locator('.lv-form[data-form="TfrmTestStar"]');
    await star.waitFor();
    assert.equal(await star.locator('.lv-caption').textContent(), '星级评定');
    await app.screenshot('testwindow-star');
    await star.locator('#rbThreeStar').click();
    await app.page.locator('#lvNotice.lv-notice-shown', { hasText: '已将本题设定为3星级试题。' }).waitFor();
    await bar.locator('.ShowAnswer.lv-marked', { hasText: '★3星级' }).waitFor();
    assert.equal(await app.boxCount(), 0);
    assert.equal(await star.count(), 0);
    assert.equal(sql(app, 'SELECT Star FROM AllTest WHERE AllTestID=1'), '3');
    // The other questions' links are as the page was built.
    assert.equal(await frame.locator('#ToolBar2 .ShowAnswer').nth(1).textContent(), '收藏本题');

    // Opened again it shows the level; closed without a click nothing changes.
    await bar.getByText('★3星级').click();
    await star.waitFor();
    assert.equal(await star.locator('#rbThreeStar').isChecked(), true);
    await app.page.keyboard.press('Escape');
    await star.waitFor({ state: 'detached' });
    assert.equal(await app.boxCount(), 0);
    assert.equal(sql(app, 'SELECT Star FROM AllTest WHERE AllTestID=1'), '3');

    await bar.getByText('错误反馈').click();
    const entry = app.page.locator('.lv-form[data-form="TfrmGetTestError"]');
    await entry.waitFor();
    assert.equal(await entry.locator('#mmoAnswer').inputValue(), 'B');
    await entry.locator('#mmoRightAnswer').fill('C');
    await entry.locator('#btnOK').click();
    assert.equal((await app.readBox()).text, '数据保存成功。');
    await app.answerBox('确定');
    assert.equal(sql(app, "SELECT AllTestID||'|'||Answer||'|'||RightAnswer FROM ReportError"), '1|B\r\n|C'); // the dialog's memo texts end their lines
  } finally {
    await app.close();
  }
});

test('font buttons step the page within their limits; all answers shown and printing', async () => {
  const app = await openProgram({ viewport: { width: 1200, height: 800 } });
  try {
    const { win, frame } = await openChapterTest(app);
    const bodySize = () => frame.evaluate(() => {
      for (const sheet of document.styleSheets) {
        for (const rule of sheet.cssRules) if (rule.selectorText === '.TestBody') return rule.style.fontSize;
      }
      return null;
    });
    const captionSize = () => frame.evaluate(() => {
      for (const sheet of document.styleSheets) {
        for (const rule of sheet.cssRules) if (rule.selectorText === '.TestCaption') return rule.style.fontSize;
      }
      return null;
    });
    assert.equal(await bodySize(), '16px');
    for (const size of ['20px', '25px', '31px', '39px', '49px']) {
      await win.locator('#btnBig').click();
      await until(async () => (await bodySize()) === size, size);
    }
    assert.equal(await captionSize(), '1.35em'); // relative sizes follow by themselves
    await win.locator('#btnBig').click();
    assert.equal((await app.readBox()).text, '不能将字体设置得过大。');
    await app.answerBox('确定');
    assert.equal(await bodySize(), '49px');
    await app.screenshot('testwindow-bigfont');

    for (let i = 0; i < 8; i++) await win.locator('#btnLittle').click();
    await until(async () => (await bodySize()) === '8px', 'three steps below the start');
    await win.locator('#btnLittle').click();
    assert.equal((await app.readBox()).text, '不能将字体设置得过小。');
    await app.answerBox('确定');

    const shownAnswers = () => frame.$$eval('span[id$=_Answer]', (l) => l.filter((e) => e.style.display !== 'none').length);
    const all = await frame.$$eval('span[id$=_Answer]', (l) => l.length);
    await win.locator('#btnShowAllAnswer').click();
    await until(async () => (await win.locator('#btnShowAllAnswer').textContent()) === '隐藏全部答案', 'caption flips');
    assert.equal(await shownAnswers(), all);

    await win.locator('#btnPrint').click();
    await until(async () => (await shownAnswers()) === 0, 'answers hidden after printing');
    assert.equal(await frame.$$eval('table[id^=ToolBar]', (l) => l.filter((e) => e.style.display === 'none').length), 0);
    assert.equal(await win.locator('#btnShowAllAnswer').textContent(), '隐藏全部答案');
  } finally {
    await app.close();
  }
});

test('the filter dialog narrows the chapter to one style and to a range', async () => {
  const app = await openProgram({ viewport: { width: 1200, height: 800 } });
  try {
    const { win, frame } = await openChapterTest(app);
    const dialog = app.page.locator('.lv-form[data-form="TfrmFilterTest"]');
    const filter = async (range, styles) => {
      await win.locator('#btnFilter').click();
      await dialog.waitFor();
      await dialog.locator(`#rgTestRange${range}`).check();
      const boxes = dialog.locator('#lvStyleRange input[type=checkbox]');
      for (let i = 0; i < (await boxes.count()); i++) {
        const keep = !styles || styles.includes(await boxes.nth(i).getAttribute('data-style-id'));
        await boxes.nth(i).setChecked(keep);
      }
      await app.screenshot('testwindow-filter');
      await dialog.locator('#btnOK').click();
      assert.equal((await app.readBox()).text, '试题过滤会清除当前所选择的答案，是否继续？');
      await app.answerBox('是');
    };
    const questions = () => frame.$$eval('span[id$=_Color]', (l) => l.map((e) => e.id.split('_')[1]));

    // Two favourites of different styles, for the range below.
    for (const id of [2, 11]) {
      await frame.locator(`#ToolBar${id}`).getByText('收藏本题').click();
      await frame.locator(`#ToolBar${id} .lv-marked`, { hasText: '已收藏' }).waitFor();
    }
    await frame.check('#ID_1_NoChildTable_0_1_Reply_B');
    await filter(0, ['4']); // 判断题 only
    await until(async () => (await frame.$$('#ID_1_NoChildTable_0_1_Reply_B')).length === 0, 'the page rebuilt');
    await frame.waitForSelector('form#form1');
    assert.deepEqual(await questions(), ['14', '15', '16']);
    assert.equal(await frame.$$eval('.TestStyleExplain', (l) => l.length), 1);
    await app.screenshot('testwindow-filtered');

    // Favourites only, every style.
    await filter(4, null); // 精华试题, every style
    await until(async () => (await questions()).join() === '2,11', 'favourites only');
  } finally {
    await app.close();
  }
});

test('leaving a modal test asks first', async () => {
  const app = await openProgram({ viewport: { width: 1200, height: 800 } });
  try {
    const { win } = await openChapterTest(app);
    await win.locator('#btnCancel').click();
    // A chapter is practised, not examined.
    assert.equal((await app.readBox()).text, '退出此次练习吗？');
    await app.answerBox('否');
    assert.equal(await win.count(), 1);
    await win.locator('#btnCancel').click();
    await app.answerBox('是');
    await win.waitFor({ state: 'detached' });
  } finally {
    await app.close();
  }
});

test('docked in the chapter window, a saved test tells its host and "退出" leaves the decision to it', async () => {
  const app = await openProgram({ viewport: { width: 1200, height: 800 } });
  try {
    await app.clickCommand('mnuChapterTest');
    const chapter = app.page.locator('.lv-form[data-form="TfrmChapter"]');
    await chapter.waitFor();
    await chapter.locator('.ch-node', { hasText: '计算机系统基础' }).first().click();
    await chapter.locator('.ch-node', { hasText: '计算机组成与体系结构' }).last().click();
    await chapter.locator('.ch-panel1 #btnOK').click();
    const docked = chapter.locator('#Panel3 .tw-root');
    await docked.waitFor();
    const frame = await (await docked.locator('iframe#WebBrowser1').elementHandle()).contentFrame();
    await frame.waitForSelector('form#form1');

    const saved = chapter.locator('#Panel3').evaluate((p) => new Promise((resolve) => {
      p.addEventListener('WM_TESTSAVED', (e) => resolve(e.detail.window), { once: true });
    }));
    await frame.check('#ID_1_NoChildTable_0_1_Reply_B');
    await markAndSave(app, docked);
    assert.ok(await saved);
    await until(() => sql(app, 'SELECT Cptid||TestKind FROM History') === '11', 'the chapter practice saved');
    await app.screenshot('testwindow-docked');

    // No question of the test's own: the chapter window asks.
    await docked.locator('#btnCancel').click();
    assert.equal((await app.readBox()).text, '退出此次题库练习吗？');
    await app.answerBox('否');
    assert.equal(await docked.evaluate((e) => e.hidden), true);
  } finally {
    await app.close();
  }
});
