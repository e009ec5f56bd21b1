// The window 导入题目: a Word file dropped in, the preview with the question
// that has no answer, that question mended with the keyboard; imported into a
// new bank that is opened from 题库管理 and practised, the first bank's
// history untouched when it is opened again; and imported into the bank in
// use, the shipped demo bank, which then becomes the learner's own, and that
// import undone by 数据还原 with the automatic backup made before it.
import assert from 'node:assert/strict';
import { access, readdir, readFile } from 'node:fs/promises';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { after, before, describe, test } from 'node:test';
import { execFileSync } from 'node:child_process';
import { openProgram, sql, until } from './harness.mjs';

const Here = path.dirname(fileURLToPath(import.meta.url));
const WordFile = path.join(Here, 'data', '网络基础习题.docx');

function importWindow(app) {
  return app.page.locator('.lv-form[data-form="TfrmImportTest"]');
}

// Drops the file on the window's drop area as the browser would.
async function dropFile(app, file) {
  const bytes = [...(await readFile(file))];
  const name = path.basename(file);
  const transfer = await app.page.evaluateHandle(([b, n]) => {
    const dt = new DataTransfer();
    dt.items.add(new File([new Uint8Array(b)], n));
    return dt;
  }, [bytes, name]);
  await importWindow(app).locator('#pnlDrop').dispatchEvent('drop', { dataTransfer: transfer });
}

async function autoBackups(app) {
  const names = await readdir(path.join(app.program.home, 'Data', 'Backups')).catch(() => []);
  return names.filter((n) => n.startsWith('auto-'));
}

describe('导入题目', () => {
  let app;
  before(async () => {
    app = await openProgram({ viewport: { width: 1280, height: 800 } });
  });
  after(async () => {
    await app?.close();
  });

  // Drops the Word file, finds the question without an answer, mends it with
  // the keyboard and imports; the preview is checked on the way.
  async function previewAndMend(win) {
    await dropFile(app, WordFile);
    await win.locator('#lvQuestions .it-row').nth(5).waitFor();
    assert.equal(await win.locator('#lvQuestions .it-row').count(), 6);
    const summary = await win.locator('#lblSummary').textContent();
    assert.match(summary, /共读出6道题/);
    assert.match(summary, /1道题有问题/);
    assert.equal(await win.locator('#btnOK').isDisabled(), true);
    // The faulty question is shown first, with what is wrong with it.
    await win.locator('#lstFaults').waitFor();
    assert.match(await win.locator('#edtStem').inputValue(), /私有IP地址/);
    assert.match(await win.locator('#lstFaults').textContent(), /答案/);
    await app.screenshot('ImportWindow-preview');
    await win.locator('#edtAnswer').fill('B');
    await win.locator('#btnMend').focus();
    await app.page.keyboard.press('Enter');
    await win.locator('.it-ok').waitFor();
    await win.locator('#btnOK:not([disabled])').waitFor();
    assert.match(await win.locator('#lblSummary').textContent(), /将导入6道/);
  }

  test('a Word file becomes a new bank, opened from 题库管理 and practised', async () => {
    const demoHistory = sql(app, 'SELECT COUNT(*) FROM History');
    // 题库管理 → 新建题库… opens the import window aimed at a new bank.
    await app.clickCommand('mnuBankLibrary');
    const lib = app.page.locator('.lv-form[data-form="TfrmBankLibrary"]');
    await lib.locator('#btnNew').click();
    const win = importWindow(app);
    await win.locator('#pnlDrop').waitFor();
    assert.equal(await win.locator('#rbNewBank').isChecked(), true);
    await win.locator('#edtBankName').fill('网络基础');
    await win.locator('#edtChapter').fill('第一章');
    await win.locator('#edtChapter').dispatchEvent('change');
    await app.screenshot('ImportWindow-empty');
    await previewAndMend(win);

    await win.locator('#btnOK').click();
    assert.match((await app.readBox()).text, /是否导入到新题库/);
    await app.answerBox('是');
    assert.match((await app.readBox()).text, /已建立新题库“网络基础”，导入了6道题目/);
    await app.answerBox('确定');
    assert.match((await app.readBox()).text, /是否现在就打开新题库/);
    await app.answerBox('否');
    await app.screenshot('ImportWindow-done');

    // Opened from 题库管理.
    await app.clickCommand('mnuBankLibrary');
    const row = lib.locator('#lvBanks .bl-row', { hasText: '网络基础' });
    await row.click();
    await lib.locator('#btnOpen:not([disabled])').click();
    await app.answerBox('确定');
    await app.mainFrame();
    await until(async () => (await (await app.mainFrame()).textContent('#lblBankName')).includes('网络基础'), 'the new bank in use');
    const bankFile = path.join(app.program.home, 'Data', 'Banks', '网络基础.db');
    const inNew = (q) => execFileSync('sqlite3', [bankFile, q], { encoding: 'utf8' }).trim();
    assert.equal(inNew('SELECT COUNT(*) FROM AllTest'), '6');
    assert.equal(inNew("SELECT Answer FROM ATEST WHERE MainTitle LIKE '%私有IP地址%'"), 'B');
    assert.equal(inNew("SELECT group_concat(Chapter) FROM Chapter"), '第一章');

    // Practised: the chapter answered right, marked and saved.
    await app.clickCommand('mnuChapterTest');
    const chapterWin = app.page.locator('.lv-form[data-form="TfrmChapter"]');
    const chapter = chapterWin.locator('#TreeView1 .ch-item', { has: app.page.locator('> .ch-node .ch-text:text-is("第一章")') });
    for (const name of ['自编题目', '导入题目']) {
      const folder = chapterWin.locator('#TreeView1 .ch-item', { has: app.page.locator(`> .ch-node .ch-text:text-is("${name}")`) });
      await folder.first().waitFor();
      if (await folder.getAttribute('aria-expanded') !== 'true') {
        await folder.locator('> .ch-node').click();
        await folder.and(app.page.locator('[aria-expanded="true"]')).waitFor();
      }
    }
    await chapter.locator('> .ch-node').dblclick();
    const frame = await (await chapterWin.locator('#Panel3 iframe#WebBrowser1').elementHandle()).contentFrame();
    await frame.waitForSelector('form[name="form1"]');
    assert.match(await frame.textContent('body'), /负责路由选择/);
    await frame.evaluate(() => {
      const answerOf = (name) => document.querySelector(`input[type="hidden"][name="${name.replace(/_Reply$/, '_Answer')}"]`).value;
      const names = [...new Set([...document.querySelectorAll('input[type="radio"], input[type="checkbox"]')].map((e) => e.name))];
      for (const name of names) for (const letter of answerOf(name)) document.querySelector(`input[name="${name}"][value="${letter}"]`).click();
    });
    await chapterWin.locator('#Panel3 #btnOK').click();
    const result = app.page.locator('.lv-form[data-form="TfrmTest_Result"]');
    await result.waitFor();
    await result.locator('#btnCancel').click();
    assert.match((await app.readBox()).text, /是否将本次测试结果保存到历史记录中/);
    await app.answerBox('是');
    await until(() => inNew('SELECT COUNT(*) FROM History') === '1', 'the test saved in the new bank');
    assert.equal(inNew('SELECT RightTestNum FROM History'), '6');
    await app.page.waitForFunction(() => document.querySelector('.lv-form[data-form="TfrmChapter"] .ch-item[aria-selected="true"]')?.dataset.picture === '4');
    await app.screenshot('ImportWindow-practised');
    await chapterWin.locator('.lv-close').first().click();
    assert.equal((await app.readBox()).text, '退出此次题库练习吗？');
    await app.answerBox('是');
    await chapterWin.waitFor({ state: 'detached' });

    // Back on the demo bank: its history is as it was.
    await app.clickCommand('mnuBankLibrary');
    await lib.locator('#lvBanks .bl-row').first().click();
    await lib.locator('#btnOpen:not([disabled])').click();
    await app.answerBox('确定');
    await until(async () => !(await (await app.mainFrame()).textContent('#lblBankName')).includes('网络基础'), 'the demo bank in use');
    assert.equal(sql(app, 'SELECT COUNT(*) FROM History'), demoHistory);
    assert.equal(sql(app, "SELECT COUNT(*) FROM Chapter WHERE Chapter='第一章'"), '0');
  });

  test('questions go into the bank in use, which then is the learner\'s own', async () => {
    const before = Number(sql(app, 'SELECT COUNT(*) FROM AllTest'));
    const backupsBefore = await autoBackups(app);
    await app.clickCommand('mnuImportTest');
    const win = importWindow(app);
    await win.locator('#pnlDrop').waitFor();
    assert.equal(await win.locator('#rbCurrentBank').isChecked(), true);
    await win.locator('#edtChapter').fill('网络基础');
    await win.locator('#edtChapter').dispatchEvent('change');
    await previewAndMend(win);

    await win.locator('#btnOK').click();
    assert.match((await app.readBox()).text, /导入之前会先自动备份/);
    await app.answerBox('是');
    assert.match((await app.readBox()).text, /示例题库.*不再随软件更新/);
    await app.answerBox('是');
    const done = await app.readBox();
    assert.match(done.text, /成功导入6道题目/);
    assert.match(done.text, /网络基础/);
    await app.answerBox('确定');

    assert.equal(Number(sql(app, 'SELECT COUNT(*) FROM AllTest')), before + 6);
    const types = sql(app, `SELECT s.Type, COUNT(*) FROM AllTest a JOIN Style s ON s.StyleID=a.StyleID
      JOIN Chapter c ON c.CptID=a.CptID WHERE c.Chapter='网络基础' GROUP BY s.Type ORDER BY s.Type`);
    assert.deepEqual(types.split('\n'), ['ATEST|3', 'PDTEST|2', 'XTEST|1']);
    // An automatic backup of the learner's data came first; a new edition of
    // the program no longer replaces this bank.
    assert.equal((await autoBackups(app)).length, backupsBefore.length + 1);
    await assert.rejects(access(path.join(app.program.home, 'Data', 'Maindb.edition')));

    // The same file again: every question is one the bank has, left out.
    await app.clickCommand('mnuImportTest');
    await win.locator('#pnlDrop').waitFor();
    await dropFile(app, WordFile);
    await win.locator('#lvQuestions .it-row').nth(5).waitFor();
    assert.match(await win.locator('#lblSummary').textContent(), /将导入0道/);
    assert.equal(await win.locator('#btnOK').isDisabled(), true);
    await win.locator('#btnCancel').click();

    // 数据还原 undoes the import: the automatic backup made before it puts
    // the bank's questions back as they were.
    await app.clickCommand('mnuRestoreData');
    const restore = app.page.locator('.lv-form[data-form="TfrmBackData"]');
    const marked = restore.locator('#lvAutoBackups .bd-auto-row', { hasText: '（导入题目之前）' });
    await marked.waitFor();
    assert.equal(await marked.count(), 1);
    assert.match(await marked.locator('.bd-auto-moment').textContent(),
      /^\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2}（导入题目之前）$/);
    await marked.click();
    assert.match((await app.readBox()).text, /导入题目之前的自动备份还原.*这次导入的题目将被去掉/);
    await app.answerBox('是');
    assert.match((await app.readBox()).text, /数据还原成功，题库中的题目也回到了备份时的样子/);
    await app.answerBox('确定');
    assert.equal(Number(sql(app, 'SELECT COUNT(*) FROM AllTest')), before);
    assert.equal(sql(app, "SELECT COUNT(*) FROM Chapter WHERE Chapter='网络基础'"), '0');
  });
});
