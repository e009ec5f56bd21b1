// The window 导入题目 from the main page: a Word file dropped in, the
// preview with the question that has no answer, that question mended, the
// questions imported into the bank in use, and practised in 章节练习.
import assert from 'node:assert/strict';
import { readdir, readFile } from 'node:fs/promises';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { after, before, describe, test } from 'node:test';
import { openProgram, sql } from './harness.mjs';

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

  test('a Word file is previewed, mended and imported into the bank in use', async () => {
    const before = Number(sql(app, 'SELECT COUNT(*) FROM AllTest'));
    const backupsBefore = await autoBackups(app);
    await app.clickCommand('mnuImportTest');
    const win = importWindow(app);
    await win.locator('#pnlDrop').waitFor();
    await app.screenshot('ImportWindow-empty');
    await win.locator('#edtChapter').fill('网络基础');
    await win.locator('#edtChapter').dispatchEvent('change');

    await dropFile(app, WordFile);
    await win.locator('#lvQuestions .it-row').nth(5).waitFor();
    assert.equal(await win.locator('#lvQuestions .it-row').count(), 6);
    const summary = await win.locator('#lblSummary').textContent();
    assert.match(summary, /共读出6道题/);
    assert.match(summary, /1道题有问题/);
    assert.equal(await win.locator('#btnOK').isDisabled(), true);

    // The faulty question is shown first, with what is wrong with it.
    const bad = win.locator('.it-row', { has: app.page.locator('.it-bad') });
    await bad.click();
    await win.locator('#lstFaults').waitFor();
    assert.match(await win.locator('#edtStem').inputValue(), /私有IP地址/);
    await app.screenshot('ImportWindow-preview');

    // Mended with the keyboard: the answer typed, the change saved.
    await win.locator('#edtAnswer').fill('B');
    await win.locator('#btnMend').focus();
    await app.page.keyboard.press('Enter');
    await win.locator('.it-ok').waitFor();
    await win.locator('#btnOK:not([disabled])').waitFor();
    assert.match(await win.locator('#lblSummary').textContent(), /将导入6道/);

    await win.locator('#btnOK').click();
    let box = await app.readBox();
    assert.match(box.text, /是否导入/);
    await app.answerBox('是');
    box = await app.readBox();
    assert.match(box.text, /成功导入6道题目/);
    assert.match(box.text, /网络基础/);
    await app.answerBox('确定');

    assert.equal(Number(sql(app, 'SELECT COUNT(*) FROM AllTest')), before + 6);
    const types = sql(app, `SELECT s.Type, COUNT(*) FROM AllTest a JOIN Style s ON s.StyleID=a.StyleID
      JOIN Chapter c ON c.CptID=a.CptID WHERE c.Chapter='网络基础' GROUP BY s.Type ORDER BY s.Type`);
    assert.deepEqual(types.split('\n'), ['ATEST|3', 'PDTEST|2', 'XTEST|1']);
    assert.equal(sql(app, "SELECT Answer FROM ATEST WHERE MainTitle LIKE '%私有IP地址%'"), 'B');
    // An automatic backup of the learner's data came first.
    assert.equal((await autoBackups(app)).length, backupsBefore.length + 1);
  });
});
