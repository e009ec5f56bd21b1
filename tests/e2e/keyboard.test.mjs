// keyboard.test.mjs: the program without a mouse — the main path from the
// main page through chapter practice, answering, marking and saving done with
// keys alone; focus kept inside the window on top; Esc from inside a page;
// the answer sheet; and the reading look chosen in the display settings.

import { test } from 'node:test';
import assert from 'node:assert/strict';
import { openProgram, sql, until } from './harness.mjs';

// Where the keys go: the id of the focused element of the top document, and
// inside a frame the focused element of its page.
function focusPath(page) {
  return page.evaluate(() => {
    const a = document.activeElement;
    const inner = a && a.tagName === 'IFRAME' && a.contentDocument ? a.contentDocument.activeElement : null;
    const form = a && a.closest ? a.closest('.lv-form, .lv-box') : null;
    return {
      id: a ? a.id : '',
      window: form ? form.dataset.form || form.dataset.box || '' : '',
      inner: inner ? inner.id || inner.getAttribute('name') || inner.tagName : '',
    };
  });
}

async function pressUntil(page, key, done, what, times = 40) {
  for (let i = 0; i < times; i++) {
    if (await done()) return;
    await page.keyboard.press(key);
  }
  assert.ok(await done(), what);
}

const selectedNode = (page) => page.$eval('#TreeView1 .ch-selected .ch-text', (e) => e.textContent).catch(() => '');

test('main page, chapter practice, answers, marking and saving by keys alone', async () => {
  const app = await openProgram({ viewport: { width: 1366, height: 768 } });
  const { page } = app;
  try {
    // The menu: Tab to "章节练习", Enter.
    await page.locator('iframe#WebBrowser1').focus();
    const main = await app.mainFrame();
    await pressUntil(page, 'Tab', async () => (await main.evaluate(() => document.activeElement.id)) === 'mnuChapterTest',
      'Tab reaches 章节练习');
    await page.keyboard.press('Enter');
    const chapterWin = page.locator('.lv-form[data-form="TfrmChapter"]');
    await chapterWin.waitFor();
    await until(async () => (await focusPath(page)).id === 'TreeView1', 'the tree has the focus');
    await app.screenshot('keyboard-chapter-window');

    // The tree: down to the first subject, open it, into its first chapter.
    await page.keyboard.press('ArrowDown');
    await until(async () => (await selectedNode(page)) === '历年考点精编', 'the first source selected');
    await page.keyboard.press('ArrowDown');
    await until(async () => (await selectedNode(page)) === '计算机系统基础', 'the first subject selected');
    await page.keyboard.press('ArrowRight');
    await until(() => page.locator('.ch-item[data-level="2"]').count().then((n) => n > 0), 'its chapters shown');
    await page.keyboard.press('ArrowRight');
    await until(async () => (await selectedNode(page)) === '计算机组成与体系结构', 'the first chapter selected');
    await page.keyboard.press('Enter');
    const test = chapterWin.locator('#Panel3 .tw-root');
    await test.waitFor();
    const frame = await (await test.locator('iframe#WebBrowser1').elementHandle()).contentFrame();
    await frame.waitForSelector('form#form1');
    await until(() => test.locator('.tw-sheet-item').count().then((n) => n === 39), 'the answer sheet lists 39 questions');

    // Into the page: Tab on from the tree until a field of the page has the focus.
    await pressUntil(page, 'Tab', async () => (await focusPath(page)).inner.startsWith('ID_1_'), 'Tab reaches the first question');
    await page.keyboard.press('b');                 // question 1: B (right)
    await page.keyboard.press('j');                 // question 2
    await page.keyboard.press('3');                 // C (right)
    await page.keyboard.press('ArrowDown');         // question 3
    await page.keyboard.press('a');                 // A (wrong)
    assert.ok(await frame.isChecked('#ID_1_NoChildTable_0_1_Reply_B'));
    assert.ok(await frame.isChecked('#ID_2_NoChildTable_0_1_Reply_C'));
    assert.ok(await frame.isChecked('#ID_3_NoChildTable_0_1_Reply_A'));
    await page.keyboard.press('k');                 // back to question 2: D replaces C
    await page.keyboard.press('d');
    assert.ok(await frame.isChecked('#ID_2_NoChildTable_0_1_Reply_D'));
    await page.keyboard.press('c');
    assert.ok(await frame.isChecked('#ID_2_NoChildTable_0_1_Reply_C'));
    // True-or-false: T and F pick 正确 and 错误 of the current question.
    const tf = await frame.$eval('[name="ID_16_NoChildTable_0_4_Reply"]', (e) => e.focus());
    assert.equal(tf, undefined);
    await page.keyboard.press('f');
    assert.ok(await frame.isChecked('#ID_16_NoChildTable_0_4_Reply_B'));
    await page.keyboard.press('t');
    assert.ok(await frame.isChecked('#ID_16_NoChildTable_0_4_Reply_A'));
    // Letters typed into a text box stay text.
    await frame.focus('[name="ID_17_NoChildTable_0_5_Reply"]');
    await page.keyboard.type('FF');
    assert.equal(await frame.inputValue('[name="ID_17_NoChildTable_0_5_Reply"]'), 'FF');
    const sheetClass = (n) => test.locator('.tw-sheet-item').nth(n).getAttribute('class');
    assert.match(await sheetClass(0), /tw-answered/);
    assert.doesNotMatch(await sheetClass(3), /tw-answered/);
    await app.screenshot('keyboard-answered');

    // A single key never marks: Enter in the page does nothing.
    await frame.focus('#ID_1_NoChildTable_0_1_Reply_B');
    await page.keyboard.press('Enter');
    assert.equal(await page.locator('.lv-form[data-form="TfrmTest_Result"]').count(), 0);

    // Ctrl+Enter marks; Enter closes the result; Enter answers 是 to saving.
    await page.keyboard.press('Control+Enter');
    const result = page.locator('.lv-form[data-form="TfrmTest_Result"]');
    await result.waitFor();
    // The window takes the focus once it is drawn; keys before that go to the page.
    await until(async () => (await focusPath(page)).window === 'TfrmTest_Result', 'the result has the focus');
    await app.screenshot('keyboard-result');
    await page.keyboard.press('Enter');
    const box = await app.readBox();
    assert.equal(box.text, '是否将本次测试结果保存到历史记录中？');
    await until(async () => (await focusPath(page)).window !== 'TfrmTest_Result' && (await focusPath(page)).window !== '', 'the box has the focus');
    await page.keyboard.press('Enter');
    await until(() => sql(app, 'SELECT COUNT(*) FROM History') === '1', 'the test saved');
    assert.equal(sql(app, 'SELECT RightTestNum FROM History'), '4');

    // The sheet shows the marking as the markers do: right black, wrong red.
    assert.match(await sheetClass(0), /tw-right/);
    assert.match(await sheetClass(2), /tw-wrong/);
    assert.match(await sheetClass(3), /tw-wrong/);  // unanswered counts wrong
    // A click on a number goes to its question.
    await test.locator('.tw-sheet-item').nth(30).click();
    await until(async () => (await focusPath(page)).inner.startsWith('ID_24_BTESTITEM_1'), 'question 31 has the focus');
    await app.screenshot('keyboard-marked');
  } finally {
    await app.close();
  }
});

test('focus stays in the window on top; Esc closes it from inside a page; one command at a time', async () => {
  const app = await openProgram({ viewport: { width: 1024, height: 640 } });
  const { page } = app;
  try {
    await app.clickCommand('mnuChapterTest');
    const chapterWin = page.locator('.lv-form[data-form="TfrmChapter"]');
    await chapterWin.waitFor();
    // A Tab pressed while the menu page still has the focus goes into the window.
    await page.locator('iframe#WebBrowser1').first().focus();
    await page.keyboard.press('Tab');
    assert.equal((await focusPath(page)).window, 'TfrmChapter', 'Tab from the menu page behind goes into the window');
    for (let i = 0; i < 8; i++) {
      await page.keyboard.press('Tab');
      assert.equal((await focusPath(page)).window, 'TfrmChapter', `Tab ${i + 1} stays in the chapter window`);
    }
    for (let i = 0; i < 4; i++) {
      await page.keyboard.press('Shift+Tab');
      assert.equal((await focusPath(page)).window, 'TfrmChapter', `Shift+Tab ${i + 1} stays in the chapter window`);
    }
    // A command link of the menu page behind does nothing while the window is open.
    const main = await app.mainFrame();
    await main.evaluate(() => document.querySelector('#mnuSimulateExam').click());
    await new Promise((r) => setTimeout(r, 500));
    assert.equal(await page.locator('.lv-form').count(), 1);

    // Open a chapter, then the star dialog of its first question.
    await page.locator('.ch-item[data-level="1"] .ch-node').first().click();
    await page.locator('.ch-item[data-level="2"] .ch-node').first().dblclick();
    const frame = await (await chapterWin.locator('#Panel3 iframe#WebBrowser1').elementHandle()).contentFrame();
    await frame.waitForSelector('form#form1');
    await frame.click('a[href*="StartTest"]');
    const star = page.locator('.lv-form[data-form="TfrmTestStar"]');
    await star.waitFor();
    for (let i = 0; i < 5; i++) {
      await page.keyboard.press('Tab');
      assert.equal((await focusPath(page)).window, 'TfrmTestStar', `Tab ${i + 1} stays in the star dialog`);
    }
    await page.keyboard.press('Escape');
    await star.waitFor({ state: 'detached' });

    // Esc with the focus inside the test page asks whether to leave the practice.
    await frame.focus('#ID_1_NoChildTable_0_1_Reply_A');
    await page.keyboard.press('Escape');
    assert.equal((await app.readBox()).text, '退出此次题库练习吗？');
    await page.keyboard.press('Escape'); // 否
    assert.equal(await chapterWin.count(), 1);

    // Tab at the page's last field goes on to the window's next control,
    // never out to the menu page.
    await frame.$$eval('a[href]', (l) => l[l.length - 1].focus());
    await page.keyboard.press('Tab');
    assert.deepEqual(await focusPath(page), { id: 'btnBig', window: 'TfrmChapter', inner: '' });
  } finally {
    await app.close();
  }
});

test('display settings refuse unusable sizes and keep the reading look chosen', async () => {
  const app = await openProgram({ viewport: { width: 1024, height: 640 } });
  const { page } = app;
  try {
    const open = async () => {
      await page.evaluate(async () => {
        const m = await import('/menu/js/views/frmSetHTMLSetting.js');
        window.lookResult = m.editDisplaySettings();
      });
      const dialog = page.locator('.lv-form[data-form="TfrmSetHTMLSetting"]');
      await dialog.waitFor();
      return dialog;
    };
    let dialog = await open();
    await dialog.locator('#edtFontSize').fill('');
    await dialog.locator('#btnOK').click();
    assert.equal((await app.readBox()).text, '请填写字体大小（8到72之间的整数）。');
    await app.answerBox('确定');
    await dialog.locator('#edtFontSize').fill('16');
    await dialog.locator('#edtLineHeight').fill('0');
    await dialog.locator('#btnOK').click();
    assert.equal((await app.readBox()).text, '行间距应为50%到400%之间的整数。');
    await app.answerBox('确定');
    assert.equal(await dialog.count(), 1);

    await dialog.locator('#edtLineHeight').fill('150');
    await dialog.locator('#chkDarkTheme').check();
    await dialog.locator('#chkLargeText').check();
    await app.screenshot('look-settings');
    await dialog.locator('#btnOK').click();
    await dialog.waitFor({ state: 'detached' });
    await until(() => page.evaluate(() => document.documentElement.className.includes('lv-dark')), 'the dark look on');
    assert.ok(await page.evaluate(() => document.documentElement.classList.contains('lv-large')));
    await app.screenshot('look-dark-main');

    // Kept: the program's window shows it again after a reload, and the
    // dialog shows what was chosen.
    await page.reload();
    await app.mainFrame();
    await until(() => page.evaluate(() => document.documentElement.classList.contains('lv-dark')), 'the dark look kept');
    dialog = await open();
    assert.ok(await dialog.locator('#chkDarkTheme').isChecked());
    await dialog.locator('#chkDarkTheme').uncheck();
    await dialog.locator('#chkLargeText').uncheck();
    await dialog.locator('#btnOK').click();
    await until(() => page.evaluate(() => !/lv-dark|lv-large/.test(document.documentElement.className)), 'the plain look back');
  } finally {
    await app.close();
  }
});

test('list views follow the arrow keys and keep their columns under the captions', async () => {
  const app = await openProgram({ viewport: { width: 1024, height: 640 } });
  const { page } = app;
  try {
    let rows = "UPDATE AllTest SET IsFav='TRUE' WHERE AllTestID<=30;";
    for (let i = 1; i <= 40; i++) {
      rows += `INSERT INTO History VALUES (${i},'章节练习',2,1,'2024-05-06 09:00:00','2024-05-06 09:05:00',-1,1,1,10,10,'2024-05-06');`;
    }
    sql(app, rows);
    // Each column's left edge under its caption, in a list long enough to scroll.
    const aligned = (th, row) => page.evaluate(([h, r]) => {
      const lefts = (l) => [...l].map((e) => Math.round(e.getBoundingClientRect().left));
      return JSON.stringify(lefts(document.querySelectorAll(h))) === JSON.stringify(lefts(document.querySelector(r).children));
    }, [th, row]);

    await app.clickCommand('mnuFavTest');
    await page.locator('.tl-row').first().waitFor();
    await page.keyboard.press('ArrowDown');
    await page.keyboard.press('ArrowDown');
    await until(() => page.$$eval('.tl-row', (l) => l.findIndex((r) => r.classList.contains('tl-selected')) === 1), 'the second row chosen');
    assert.ok(await aligned('.tl-th', '.tl-row'));
    await page.keyboard.press('Escape');
    await page.locator('.lv-form').waitFor({ state: 'detached' });

    await app.clickCommand('mnuHistory');
    await page.locator('.hs-row:not(.hs-loading)').first().waitFor();
    await page.keyboard.press('End');
    await until(() => page.$eval('.hs-row.hs-selected', (r) => r.dataset.index === '39'), 'the last row chosen');
    await page.keyboard.press('ArrowUp');
    await until(() => page.$eval('.hs-row.hs-selected', (r) => r.dataset.index === '38'), 'the row above chosen');
    assert.ok(await aligned('.hs-th', '.hs-row:not(.hs-loading)'));
  } finally {
    await app.close();
  }
});
