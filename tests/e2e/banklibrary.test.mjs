// The window 题库管理 from the main page: a second bank (a copy of the demo
// bank put into the library folder) opened, practised in and saved, the demo
// bank opened again with its history untouched; rename; delete and restore;
// the keys of the window; and how it looks on two screen sizes.
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { copyFile, mkdir, mkdtemp, readdir, readFile, rm, stat, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import { openProgram } from './harness.mjs';

const Viewport = { width: 1280, height: 800 };
const Second = '第二题库';

// Rows of a query on a bank of the running program (unlocked while the
// program works on it, or left this run), each as an object by column name.
function query(db, sql) {
  return new Promise((resolve, reject) => execFile('sqlite3', ['-json', db, sql], (err, out, errOut) => {
    if (err) reject(new Error(errOut || err.message));
    else resolve(out.trim() ? JSON.parse(out) : []);
  }));
}

// The same on a bank no program works on (its header locked): on a copy
// with the standard header, so the file itself is left as it is.
async function queryAside(db, sql) {
  const dir = await mkdtemp(path.join(tmpdir(), 'lorvane-aside-'));
  const copy = path.join(dir, 'bank.db');
  const bytes = await readFile(db);
  Buffer.from('SQLite format 3\0', 'latin1').copy(bytes, 0);
  await writeFile(copy, bytes);
  try {
    return await query(copy, sql);
  } finally {
    await rm(dir, { recursive: true, force: true });
  }
}

function library(app) {
  return app.page.locator('.lv-form[data-form="TfrmBankLibrary"]');
}

// The rows as shown: "name|questions|state", the selection marked "*".
async function shownRows(app) {
  return library(app).locator('#lvBanks .bl-row').evaluateAll((rows) => rows.map((r) => {
    const name = r.querySelector('.bl-title').textContent;
    const num = r.querySelector('.bl-num').textContent;
    const state = r.querySelector('.bl-state')?.textContent || '';
    return `${name}|${num}|${state}${r.getAttribute('aria-selected') === 'true' ? '*' : ''}`;
  }));
}

async function openLibrary(app) {
  await app.clickCommand('mnuBankLibrary');
  await library(app).locator('#lvBanks .bl-row').first().waitFor();
  return library(app);
}

async function bankNameOnMainPage(app) {
  const frame = await app.mainFrame();
  return frame.textContent('#lblBankName');
}

// Opens the bank of that row from the library and waits for the main window
// to show it.
async function openBank(app, name) {
  const win = await openLibrary(app);
  await win.locator('.bl-row', { hasText: name }).click();
  await win.locator('.bl-row[aria-selected="true"]', { hasText: name }).waitFor();
  await win.locator('#btnOpen').click();
  const box = await app.readBox();
  assert.equal(box.text, `已打开题库“${name}”。`);
  await app.answerBox('确定');
  await app.page.waitForFunction((n) => {
    const f = document.querySelector('iframe#WebBrowser1');
    const label = f && f.contentDocument && f.contentDocument.getElementById('lblBankName');
    return label && label.textContent === `当前：${n}`;
  }, name);
}

// One question of a chapter answered, marked and saved.
async function practiseOneQuestion(app) {
  await app.clickCommand('mnuChapterTest');
  const win = app.page.locator('.lv-form[data-form="TfrmChapter"]');
  const node = (text) => win.locator('#TreeView1 .ch-item', { has: app.page.locator(`> .ch-node .ch-text:text-is("${text}")`) });
  await node('历年考点精编').waitFor();
  for (const branch of ['历年考点精编', '程序设计与数据结构']) {
    if ((await node(branch).getAttribute('aria-expanded')) !== 'true') await node(branch).locator('> .ch-node').click();
    await node(branch).and(app.page.locator('[aria-expanded="true"]')).waitFor();
  }
  await node('数据结构').locator('> .ch-node').dblclick();
  const handle = await win.locator('#Panel3 iframe#WebBrowser1').elementHandle();
  const frame = await handle.contentFrame();
  await frame.waitForSelector('form[name="form1"]');
  await frame.evaluate(() => {
    const radio = document.querySelector('input[type="radio"][name$="_Reply"]');
    const answer = document.querySelector(`input[type="hidden"][name="${radio.name.replace(/_Reply$/, '_Answer')}"]`).value;
    document.querySelector(`input[name="${radio.name}"][value="${answer}"]`).click();
  });
  await win.locator('#Panel3 #btnOK').click();
  const result = app.page.locator('.lv-form[data-form="TfrmTest_Result"]');
  await result.waitFor();
  await result.locator('#btnCancel').click();
  assert.equal((await app.readBox()).text, '是否将本次测试结果保存到历史记录中？');
  await app.answerBox('是');
  await app.page.waitForFunction(() => document.querySelector('.lv-form[data-form="TfrmChapter"] .ch-item[aria-selected="true"]')?.dataset.picture === '4');
  await win.locator('.lv-close').first().click();
  assert.equal((await app.readBox()).text, '退出此次题库练习吗？');
  await app.answerBox('是');
  await win.waitFor({ state: 'detached' });
}

describe('bank library', () => {
  let app;
  let demo;
  let second;
  let demoName;  // the demo bank's own name (its AppInfo)
  before(async () => {
    app = await openProgram({
      viewport: Viewport,
      async prepare(home) {
        await mkdir(path.join(home, 'Data', 'Banks'), { recursive: true });
        await copyFile(path.join(home, 'Data', 'Maindb.db'), path.join(home, 'Data', 'Banks', `${Second}.db`));
      },
    });
    demo = path.join(app.program.home, 'Data', 'Maindb.db');
    second = path.join(app.program.home, 'Data', 'Banks', `${Second}.db`);
  });
  after(() => app.close());

  test('the window lists both banks, the one in use marked and selected', async () => {
    await app.screenshot('banklibrary-main');
    const win = await openLibrary(app);
    demoName = await win.locator('.bl-row .bl-title').first().textContent();
    assert.equal(await bankNameOnMainPage(app), `当前：${demoName}`);
    assert.equal(await win.locator('.lv-caption').first().textContent(), '题库管理');
    const rows = await shownRows(app);
    assert.equal(rows.length, 2);
    assert.equal(rows[0].replace(/\|\d+\|/, '|N|'), `${demoName}|N|当前使用*`);
    assert.match(rows[1], new RegExp(`^${Second}\\|\\d+\\|$`));
    assert.equal(await win.locator('.bl-head .bl-th').allTextContents().then((t) => t.slice(1)).then((t) => t.join(',')), '名称,题目数,科目,最近使用');
    // The bank in use cannot be opened again nor deleted; the demo bank keeps its name.
    for (const id of ['btnOpen', 'btnRename', 'btnDelete']) assert.equal(await win.locator(`#${id}`).isDisabled(), true, id);
    assert.equal(await win.locator('#btnNew').isVisible(), true);
    await app.screenshot('banklibrary-1280x800');
    await app.page.setViewportSize({ width: 1024, height: 768 });
    await app.screenshot('banklibrary-1024x768');
    await app.page.setViewportSize(Viewport);

    // Keys: ↓ chooses the next bank (and the buttons follow), Esc closes.
    await win.locator('#lvBanks').focus();
    await app.page.keyboard.press('ArrowDown');
    await win.locator('.bl-row[aria-selected="true"]', { hasText: Second }).waitFor();
    await app.page.waitForFunction(() => !document.querySelector('#btnOpen').disabled);
    assert.equal(await win.locator('#btnDelete').isDisabled(), false);
    await app.page.keyboard.press('Escape');
    await win.waitFor({ state: 'detached' });
  });

  test('a saved test goes to the bank in use; the other bank keeps its history', async () => {
    const before = await query(demo, 'SELECT HistoryID FROM History');
    await openBank(app, Second);
    const [chosen] = await query(second, 'SELECT COUNT(*) AS n FROM History');
    assert.equal(chosen.n, 0);
    await practiseOneQuestion(app);
    const [saved] = await query(second, 'SELECT COUNT(*) AS n FROM History');
    assert.equal(saved.n, 1);
    assert.deepEqual(await query(demo, 'SELECT HistoryID FROM History'), before);
    const backups = await readdir(path.join(app.program.home, 'Data', 'Backups', Second));
    assert.ok(backups.some((n) => /^auto-\d{8}-\d{6}\.bib$/.test(n)), 'the day\'s backup of the bank just opened');

    await openBank(app, demoName);
    assert.deepEqual(await query(demo, 'SELECT HistoryID FROM History'), before);
    const [still] = await query(second, 'SELECT COUNT(*) AS n FROM History');
    assert.equal(still.n, 1);
  });

  test('rename: the name is checked, then the bank and its backups carry the new one', async () => {
    const win = await openLibrary(app);
    await win.locator('.bl-row', { hasText: Second }).click();
    await app.page.waitForFunction(() => !document.querySelector('#btnRename').disabled);
    await app.page.keyboard.press('F2');
    const dlg = app.page.locator('.lv-form[data-form="TfrmBankRename"]');
    await dlg.locator('#edtName').waitFor();
    assert.equal(await dlg.locator('#edtName').inputValue(), Second);
    await dlg.locator('#edtName').fill('a/b');
    await app.page.keyboard.press('Enter');
    await app.page.waitForFunction(() => /不能有字符 \//.test(document.querySelector('#lblFault').textContent));
    await app.screenshot('banklibrary-rename');
    await dlg.locator('#edtName').fill('内科 2026');
    await app.page.keyboard.press('Enter');
    await dlg.waitFor({ state: 'detached' });
    await win.locator('.bl-row[aria-selected="true"]', { hasText: '内科 2026' }).waitFor();
    await stat(path.join(app.program.home, 'Data', 'Banks', '内科 2026.db'));
    await stat(path.join(app.program.home, 'Data', 'Backups', '内科 2026'));
    second = path.join(app.program.home, 'Data', 'Banks', '内科 2026.db');
  });

  test('delete asks first, keeps the file aside; 已删除的题库… brings it back', async () => {
    const win = library(app);
    await win.locator('#btnDelete').click();
    const ask = await app.readBox();
    assert.equal(ask.kind, 'ask');
    assert.match(ask.text, /^确定要删除题库“内科 2026”吗？/);
    await app.answerBox('否');
    assert.equal((await shownRows(app)).length, 2);

    await win.locator('#btnDelete').click();
    await app.readBox();
    await app.answerBox('是');
    const done = await app.readBox();
    assert.match(done.text, /^题库“内科 2026”已删除。题库文件保留在 .*Removed/);
    await app.answerBox('确定');
    assert.equal((await shownRows(app)).length, 1);
    const removed = await readdir(path.join(app.program.home, 'Data', 'Banks', 'Removed'));
    assert.equal(removed.length, 1);
    assert.match(removed[0], /^内科 2026-\d{8}-\d{6}\.db$/);
    const kept = await readdir(path.join(app.program.home, 'Data', 'Backups', 'Removed', removed[0].slice(0, -3)));
    assert.ok(kept.length >= 2, 'the backup made before the deletion and the day\'s one moved with the bank');

    await win.locator('#btnRemoved').click();
    const dlg = app.page.locator('.lv-form[data-form="TfrmBankRemoved"]');
    await dlg.locator('.bl-removed-row').first().waitFor();
    assert.match(await dlg.locator('.bl-removed-row').first().textContent(), /^内科 2026删除于 \d{4}-\d\d-\d\d \d\d:\d\d:\d\d$/);
    await app.screenshot('banklibrary-removed');
    await app.page.keyboard.press('Enter');
    assert.equal((await app.readBox()).text, '题库“内科 2026”已恢复。');
    await app.answerBox('确定');
    await dlg.waitFor({ state: 'detached' });
    const rows = await shownRows(app);
    assert.equal(rows.length, 2);
    assert.match(rows[1], /^内科 2026\|\d+\|\*$/);
    const [history] = await queryAside(second, 'SELECT COUNT(*) AS n FROM History');
    assert.equal(history.n, 1, 'its learner data came back with it');
    await app.page.keyboard.press('Escape');
    await win.waitFor({ state: 'detached' });
  });
});
