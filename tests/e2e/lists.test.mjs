// The question lists from the main page, end to end on the demo bank: the
// favourites page by page, unmarking a row and testing the page; the starred
// list with nothing starred; searching with the dialog's checks, a quote in
// the keyword, the results and a new search from the results window.
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import { openProgram } from './harness.mjs';

const Viewport = { width: 1024, height: 700 };

// A query on the running program's bank (its header is unlocked while it runs).
function query(home, sql) {
  const db = path.join(home, 'Data', 'Maindb.db');
  return new Promise((resolve, reject) => execFile('sqlite3', ['-json', db, sql], (err, out, errOut) => {
    if (err) reject(new Error(errOut || err.message));
    else resolve(out.trim() ? JSON.parse(out) : []);
  }));
}

function windowOf(app, form) {
  return app.page.locator(`.lv-form[data-form="${form}"]`);
}

// What a list window shows: caption, tabs (chosen one in brackets), label,
// the number of rows, the first and last row, and the enabled buttons.
async function shown(win) {
  return win.evaluate((w) => {
    const rows = [...w.querySelectorAll('.tl-row')].map((r) => [...r.children].map((c) => c.textContent.trim()).join(' '));
    const tabs = [...w.querySelectorAll('#tbcSubject .tl-tab')]
      .map((t) => (t.getAttribute('aria-selected') === 'true' ? `[${t.textContent}]` : t.textContent));
    const enabled = [...w.querySelectorAll('#Panel1 button')].filter((b) => !b.disabled).map((b) => b.textContent);
    return {
      caption: w.querySelector('.lv-caption').textContent,
      tabs: tabs.join(' '),
      page: w.querySelector('#lblPageInfo').textContent,
      rows: rows.length,
      first: rows[0] || '',
      last: rows[rows.length - 1] || '',
      enabled: enabled.join(' '),
    };
  });
}

async function waitPage(win, text) {
  await win.locator('#lblPageInfo', { hasText: text }).waitFor();
}

describe('question lists', () => {
  let app;
  before(async () => {
    app = await openProgram({ viewport: Viewport });
  });
  after(() => app.close());

  test('favourites: two pages, unmarking a row, testing the page', async () => {
    // 60 favourites: AllTestIDs 1-60 (the demo bank lists subject 1 first).
    await query(app.program.home, "UPDATE AllTest SET IsFav='TRUE' WHERE AllTestID <= 60");
    const win = windowOf(app, 'TfrmTest_Fav');
    await app.clickCommand('mnuFavTest');
    await waitPage(win, '当前第1/2页');
    const first = await shown(win);
    assert.equal(first.caption, '精华试题');
    assert.equal(first.tabs, '[全部试题] 计算机系统基础');
    assert.equal(first.rows, 50);
    assert.match(first.first, /^1 \S/);
    assert.match(first.last, /^50 /);
    assert.equal(first.enabled, '下页 尾页 显示当页试题 关闭');
    await app.screenshot('lists-fav');

    // Unmarking asks for a row first.
    await win.locator('#btnNextPage').click();
    await waitPage(win, '当前第2/2页');
    const second = await shown(win);
    assert.equal(second.rows, 10);
    assert.match(second.first, /^51 /);
    assert.match(second.last, /^60 /);
    assert.equal(second.enabled, '首页 上页 显示当页试题 关闭');
    assert.equal(await win.locator('#btnUnFav').isDisabled(), true);

    await win.locator('#lvFavTest .tl-row').nth(2).click();
    await win.locator('#btnUnFav:enabled').waitFor();
    await win.locator('#lvFavTest').evaluate((l) => l.querySelector('.tl-row.tl-selected')?.dataset.index)
      .then((i) => assert.equal(i, '2'));
    const title = await win.locator('#lvFavTest .tl-row').nth(2).locator('.tl-title').textContent();
    const [row] = await query(app.program.home,
      "SELECT AllTestID FROM AllTest WHERE IsFav='TRUE' ORDER BY StyleID, AllTestID LIMIT 1 OFFSET 52");
    await win.locator('#btnUnFav').click();
    assert.deepEqual(await app.readBox(), { kind: 'ask', caption: '提示', text: '是否要取消收藏此题？' });
    await app.answerBox('是');
    await win.locator('#lvFavTest .tl-row').nth(2).locator('.tl-title', { hasText: '已经取消收藏' }).waitFor();
    assert.deepEqual(await query(app.program.home, `SELECT IsFav FROM AllTest WHERE AllTestID=${row.AllTestID}`),
      [{ IsFav: 'FALSE' }]);
    assert.equal((await shown(win)).rows, 10);

    // The page's test still holds the unmarked question.
    await win.locator('#btnOK').click();
    const test = windowOf(app, 'TfrmTest');
    const frame = await (await test.locator('iframe#WebBrowser1').elementHandle()).contentFrame();
    await frame.waitForSelector('form[name="form1"]');
    assert.ok((await frame.textContent('body')).includes(title.trim()));
    await test.locator('#btnCancel').click();
    assert.equal((await app.readBox()).text, '退出此次考试吗？');
    await app.answerBox('是');
    await test.waitFor({ state: 'detached' });

    // Read again, the page no longer lists it.
    await win.locator('#btnFirstPage').click();
    await waitPage(win, '当前第1/2页');
    await win.locator('#btnLastPage').click();
    await waitPage(win, '当前第2/2页');
    assert.equal((await shown(win)).rows, 9);

    // Without a selection the unmark button says so (after the page was read
    // again nothing is selected).
    await win.locator('#btnUnFav').click();
    assert.deepEqual(await app.readBox(), { kind: 'info', caption: '提示', text: '请选择试题，再取消收藏。' });
    await app.answerBox('确定');
    await win.locator('#btnCancel').click();
    await win.waitFor({ state: 'detached' });
  });

  test('starred questions: none yet', async () => {
    const win = windowOf(app, 'TfrmTest_Star');
    await app.clickCommand('mnuStarTest');
    await waitPage(win, '当前第1/0页');
    assert.deepEqual(await shown(win), {
      caption: '星级试题', tabs: '[全部试题]', page: '当前第1/0页', rows: 0, first: '', last: '', enabled: '关闭',
    });
    assert.equal(await win.locator('#lvStarTest').count(), 1);
    assert.equal(await win.locator('#btnUnStar').textContent(), '取消星级');
    await app.page.keyboard.press('Escape');
    await win.waitFor({ state: 'detached' });
  });

  test('starred questions: each row shows its level, and the page of them shows it under each question', async () => {
    await query(app.program.home, 'UPDATE AllTest SET Star=AllTestID WHERE AllTestID <= 3');
    await query(app.program.home, 'UPDATE AllTest SET Star=5 WHERE AllTestID = 4');
    const win = windowOf(app, 'TfrmTest_Star');
    await app.clickCommand('mnuStarTest');
    await waitPage(win, '当前第1/1页');
    assert.deepEqual(await win.locator('.tl-head .tl-th').allTextContents(), ['序号', '试题', '题型', '星级']);
    const rows = await win.locator('#lvStarTest .tl-row').evaluateAll((list) => list.map((r) => ({
      level: r.querySelector('.tl-level').textContent,
      title: r.querySelector('.tl-title').textContent,
      tooltip: r.querySelector('.tl-title').title,
    })));
    const [stars] = await query(app.program.home,
      "SELECT group_concat(Star, ',') AS s FROM (SELECT Star FROM AllTest WHERE Star > 0 ORDER BY StyleID, AllTestID)");
    assert.deepEqual(rows.map((r) => r.level), stars.s.split(',').map((n) => '★'.repeat(Number(n))));
    // A title cut by its column shows whole as the cell's tooltip.
    for (const r of rows) assert.equal(r.tooltip, r.title);
    await app.screenshot('lists-star-levels');

    await win.locator('#btnOK').click();
    const test = windowOf(app, 'TfrmTest');
    const frame = await (await test.locator('iframe#WebBrowser1').elementHandle()).contentFrame();
    await frame.locator('#ToolBar4 .ShowAnswer', { hasText: '★5星级' }).waitFor();
    assert.equal(await frame.locator('#ToolBar4 a[href*="[StartTest]"]').getAttribute('title'),
      '本题已设定为5星级试题（★★★★★），点击可重新评定');
    await test.locator('#btnCancel').click();
    assert.equal((await app.readBox()).text, '退出此次考试吗？');
    await app.answerBox('是');
    await test.waitFor({ state: 'detached' });
    await app.page.keyboard.press('Escape');
    await win.waitFor({ state: 'detached' });
    await query(app.program.home, 'UPDATE AllTest SET Star=0');
  });

  test('search: the checks, a quote in the keyword, the results and a new search', async () => {
    const dialog = windowOf(app, 'TfrmTest_Find');
    await app.clickCommand('mnuFindTest');
    await dialog.locator('#edtKeyWord:focus').waitFor();
    assert.equal(await dialog.locator('.lv-caption').textContent(), '试题查找');

    await app.page.keyboard.type(' 数 ');
    await app.page.keyboard.press('Enter');
    assert.deepEqual(await app.readBox(),
      { kind: 'error', caption: '错误', text: '为了更精确的查找，填写的查找内容不能少于2个字。' });
    await app.answerBox('确定');

    await dialog.locator('#edtKeyWord').fill("数据'库");
    await dialog.locator('#tab2').click();
    for (const i of [0, 1, 2]) await dialog.locator(`#lvSubjectRange${i}`).uncheck();
    await dialog.locator('#btnOK').click();
    assert.equal((await app.readBox()).text, '最少要选择一个试题科目！');
    await app.answerBox('确定');
    await dialog.locator('#lvSubjectRange1').check();
    await dialog.locator('#lvSubjectRange2').check();
    await app.screenshot('lists-find-dialog');
    await dialog.locator('#btnOK').click();

    // Two of three subjects: exactly those tabs, even without a match.
    const results = windowOf(app, 'TfrmTest_FindShow');
    assert.deepEqual(await app.readBox(), { kind: 'info', caption: '提示', text: '查找不到关键字="数据\'库"的试题。' });
    await app.answerBox('确定');
    assert.deepEqual(await shown(results), {
      caption: '试题查找结果', tabs: '[全部试题] 程序设计与数据结构 软件工程与数据库', page: '当前第1/0页',
      rows: 0, first: '', last: '', enabled: '试题查找... 关闭',
    });
    await dialog.waitFor({ state: 'detached' });

    // A new search from the results window, all subjects.
    await results.locator('#btnFind').click();
    await dialog.locator('#edtKeyWord').fill('  数据库 ');
    await app.page.keyboard.press('Enter');
    await waitPage(results, '/');
    await results.locator('#lvFindTest .tl-row').first().waitFor();
    const found = await shown(results);
    const [{ n }] = await query(app.program.home,
      "SELECT COUNT(*) AS n FROM ATEST WHERE MainTitle LIKE '%数据库%' OR A LIKE '%数据库%' OR B LIKE '%数据库%' OR C LIKE '%数据库%' OR D LIKE '%数据库%'");
    assert.ok(n > 0);
    assert.match(found.page, /^当前第1\/\d+页$/);
    assert.match(found.first, /^1 .*数据库|^1 /);
    assert.ok(found.tabs.startsWith('[全部试题] '));
    await app.screenshot('lists-find-results');

    await results.locator('#btnOK').click();
    const test = windowOf(app, 'TfrmTest');
    const frame = await (await test.locator('iframe#WebBrowser1').elementHandle()).contentFrame();
    await frame.waitForSelector('form[name="form1"]');
    assert.ok((await frame.textContent('body')).includes('数据库'));
  });
});
