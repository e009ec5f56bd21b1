// mainstrip.test.mjs: the entries above the main page's tiles — 继续练习,
// 今日计划, 今日复习 and 界面设置: what they say on a fresh bank and after a
// saved chapter practice, that they come first for the keys, that 继续练习
// opens the chapter where the learner left it; the display settings opened
// from the main page; and the version on the page 关于.
import assert from 'node:assert/strict';
import { readFile } from 'node:fs/promises';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import { buildBank, openProgram, sql, testFrame, until } from './harness.mjs';

const chapterWindow = (app) => app.page.locator('.lv-form[data-form="TfrmChapter"]');
const settingsDialog = (app) => app.page.locator('.lv-form[data-form="TfrmSetHTMLSetting"]');

// The id of the element that has the focus inside the main page.
const focusedInMenu = (frame) => frame.evaluate(() => document.activeElement && document.activeElement.id);

// Every entry and tile lies inside the window, and no entry's text is cut
// but a long chapter name, which gives way with an ellipsis.
function layoutOf(frame) {
  return frame.evaluate(() => {
    const vw = window.innerWidth;
    const vh = window.innerHeight;
    const inside = (e) => {
      const r = e.getBoundingClientRect();
      return r.top >= 0 && r.left >= 0 && r.bottom <= vh + 0.5 && r.right <= vw + 0.5 && r.height > 0;
    };
    const parts = [...document.querySelectorAll('.mm-lead, .mm-tile, header, footer')];
    const whole = [...document.querySelectorAll('.mm-lead-name, .mm-lead-count')]
      .filter((e) => e.textContent)
      .every((e) => e.scrollWidth <= e.clientWidth + 1);
    const lead = document.querySelector('.mm-lead').getBoundingClientRect();
    const header = document.querySelector('header').getBoundingClientRect();
    return {
      inside: parts.every(inside),
      whole,
      belowHeader: lead.top >= header.bottom,
      tilesTall: [...document.querySelectorAll('.mm-tile')].every((t) => t.getBoundingClientRect().height >= 44),
      page: document.documentElement.scrollHeight <= vh + 1 && document.documentElement.scrollWidth <= vw + 1,
    };
  });
}

// Tab from the window into the menu page just shown: the first element reached.
async function firstTabStop(app) {
  const frame = await app.mainFrame();
  await app.page.locator('iframe#WebBrowser1').focus();
  for (let i = 0; i < 5; i++) {
    await app.page.keyboard.press('Tab');
    const id = await focusedInMenu(frame);
    if (id) return id;
  }
  return '';
}

async function closeChapterWindow(app) {
  const win = chapterWindow(app);
  await app.page.keyboard.press('Escape');
  const box = await app.readBox();
  assert.equal(box.text, '退出此次题库练习吗？');
  await app.answerBox('是');
  await win.waitFor({ state: 'detached' });
}

describe('the entries above the tiles', () => {
  let app;
  before(async () => {
    app = await openProgram({
      viewport: { width: 1366, height: 768 },
      prepare: (home) => buildBank(home, { AppName: '知行题苑·软件设计师', AppVersion: '2027版' }),
    });
  });
  after(() => app.close());

  test('a fresh bank: where to start, first for the keys, and everything fits', async () => {
    const frame = await app.mainFrame();
    const text = (id) => frame.textContent(`#${id}`);
    assert.equal(await text('lnkContinue').then((t) => t.startsWith('继续练习')), true);
    assert.equal(await text('lblContinueChapter'), '从第一章开始');
    assert.equal(await text('lblContinueProgress'), '');
    assert.equal(await text('lblTodayPlan'), '请先设定考试日期');
    assert.equal(await text('lblTodayReview'), '暂无到期的错题');
    assert.equal(await frame.locator('a.mm-tile').count(), 15);
    assert.deepEqual(await layoutOf(frame), { inside: true, whole: true, belowHeader: true, tilesTall: true, page: true });
    await app.screenshot('mainstrip-fresh-1366');

    // Tab from the window reaches 继续练习 first, with a visible ring.
    assert.equal(await firstTabStop(app), 'lnkContinue');
    const ring = await frame.evaluate(() => getComputedStyle(document.activeElement).outlineStyle);
    assert.equal(ring, 'solid');
    await app.screenshot('mainstrip-focus');

    // Without a chapter practised, Enter opens the chapter window as 章节练习 does.
    await app.page.keyboard.press('Enter');
    const win = chapterWindow(app);
    await win.locator('#TreeView1 .ch-node').first().waitFor();
    assert.equal(await win.locator('#Panel3 .tw-root').count(), 0);
    await closeChapterWindow(app);
  });

  test('after a saved chapter practice 继续练习 names the chapter and opens its test', async () => {
    // Practise 第一章 the mouse's way and save the result.
    await app.clickCommand('mnuChapterTest');
    const win = chapterWindow(app);
    await win.locator('.ch-text', { hasText: '基础知识' }).click();
    await win.locator('.ch-text', { hasText: '第一章' }).dblclick();
    const page = await testFrame(win.locator('#Panel3 .tw-root'));
    await page.check('#ID_1_NoChildTable_0_1_Reply_B');
    await win.locator('#Panel3 #btnOK').click();
    const result = app.page.locator('.lv-form[data-form="TfrmTest_Result"]');
    await result.waitFor();
    await result.locator('#btnCancel').click();
    await app.answerBox('是');
    await until(() => sql(app, 'SELECT COUNT(*) FROM History') === '1', 'the test saved');
    await closeChapterWindow(app);

    // Once the window is closed the entry says where the learner left off.
    const frame = await app.mainFrame();
    await until(async () => (await frame.textContent('#lblContinueChapter')) === '第一章', 'the chapter named');
    assert.equal(await frame.textContent('#lblContinueProgress'), '已做 1/1 题');

    for (const [width, height] of [[1366, 768], [1024, 640]]) {
      await app.page.setViewportSize({ width, height });
      assert.deepEqual(await layoutOf(frame), { inside: true, whole: true, belowHeader: true, tilesTall: true, page: true },
        `${width}x${height}`);
      await app.screenshot(`mainstrip-practised-${width}`);
    }

    // The next start shows the same; Tab, Enter: the chapter window opens on
    // 第一章 with its test started.
    await app.page.reload();
    assert.equal(await (await app.mainFrame()).textContent('#lblContinueProgress'), '已做 1/1 题');
    assert.equal(await firstTabStop(app), 'lnkContinue');
    await app.page.keyboard.press('Enter');
    const again = await testFrame(win.locator('#Panel3 .tw-root'));
    assert.match(await again.textContent('body'), /一加一等于/);
    assert.equal(await win.locator('#TreeView1 .ch-selected .ch-text').textContent(), '第一章');
    await app.screenshot('mainstrip-continued');
    await closeChapterWindow(app);
    await app.page.setViewportSize({ width: 1366, height: 768 });
  });

  test('界面设置 opens the display settings from the main page; Esc closes it unchanged', async () => {
    const sheet = path.join(app.program.home, 'Menu', 'css', 'main.css');
    const before = await readFile(sheet, 'utf8');
    const frame = await app.mainFrame();
    // By the keys: the entry after the three others.
    await frame.focus('#lnkDisplaySetting');
    await app.page.keyboard.press('Enter');
    const dlg = settingsDialog(app);
    await dlg.locator('#cbbFonts option').first().waitFor({ state: 'attached' });
    assert.equal(await dlg.locator('.lv-caption').first().textContent(), '考试界面设置');
    // The list names Chinese fonts in Chinese.
    assert.ok((await dlg.locator('#cbbFonts option').allTextContents()).includes('思源宋体'));
    await app.screenshot('mainstrip-settings');
    await app.page.keyboard.press('Escape');
    await dlg.waitFor({ state: 'detached' });
    assert.equal(await readFile(sheet, 'utf8'), before);
    assert.equal(await app.boxCount(), 0);
  });

  test('关于 shows the version the window caption shows', async () => {
    const popup = app.browser.context.waitForEvent('page');
    await app.clickCommand('lnkAbout');
    const about = await popup;
    await about.waitForLoadState();
    assert.equal(await about.locator('#lblVersion').textContent(), '2027版');
    assert.equal(await about.locator('#lblSoftName').textContent(), await app.page.title());
    await about.close();
  });
});
