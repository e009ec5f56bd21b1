// Backing up and restoring the learner's data from the main page: the path
// field with its checks and the overwrite question, the download and the
// upload, a damaged upload that changes nothing, and the data coming back.
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { mkdtemp, readFile, rm, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import { openProgram, programPath } from './harness.mjs';

const Viewport = { width: 1024, height: 700 };

// SQL on the running program's bank (its header is unlocked while it runs).
function sql(home, text) {
  const db = path.join(home, 'Data', 'Maindb.db');
  return new Promise((resolve, reject) => execFile('sqlite3', [db, text], (err, out, errOut) => {
    if (err) reject(new Error(errOut || err.message));
    else resolve(out.trim());
  }));
}

// Every learner value that a restore brings back, as one text.
const LearnerSQL = `
  SELECT 'H', * FROM History; SELECT 'R', * FROM ReplyLog; SELECT 'N', * FROM UserNote;
  SELECT 'E', * FROM ReportError; SELECT 'S', TestBgColor FROM UserSetting;
  SELECT 'A', AllTestID, TestedNum, IsFav, Star, UserNoteID, IsRight FROM AllTest WHERE TestedNum>0 OR IsFav='TRUE' OR Star>0;
  SELECT 'C', CptID, TestedNum FROM Chapter WHERE TestedNum>0; SELECT 'Y', StyleID, Score FROM Style;`;

const SeedSQL = `
  INSERT INTO History VALUES (901,'第一章',2,1,'2024-03-01 08:00:00','2024-03-01 08:10:00',-1,1,1,3,1,'2024-03-01');
  INSERT INTO ReplyLog VALUES (901,901,1,'NoChildTable',0,'B','B',1,1,'TRUE');
  INSERT INTO UserNote VALUES (901,'备忘：它''s [重点]');
  INSERT INTO ReportError VALUES (901,1,'B','C','题干有错字','FALSE','FALSE');
  UPDATE UserSetting SET TestBgColor='#FFEEDD';
  UPDATE AllTest SET TestedNum=3, IsFav='TRUE', Star=4, UserNoteID=901, IsRight='TRUE' WHERE AllTestID=1;
  UPDATE Chapter SET TestedNum=2 WHERE CptID=(SELECT MIN(CptID) FROM Chapter);
  UPDATE Style SET Score=2.5 WHERE StyleID=(SELECT MIN(StyleID) FROM Style);`;

const WipeSQL = `
  DELETE FROM History; DELETE FROM ReplyLog; DELETE FROM UserNote; DELETE FROM ReportError;
  UPDATE UserSetting SET TestBgColor='';
  UPDATE AllTest SET TestedNum=0, IsFav='FALSE', Star=0, UserNoteID=-1, IsRight='FALSE';
  UPDATE Chapter SET TestedNum=0; UPDATE Style SET Score=1;`;

function dialog(app) {
  return app.page.locator('.lv-form[data-form="TfrmBackData"]');
}

async function openDialog(app, command) {
  await app.clickCommand(command);
  await dialog(app).locator('#edtFileName').waitFor();
  return dialog(app);
}

async function expectBox(app, kind, text, answer) {
  const box = await app.readBox();
  assert.equal(box.kind, kind);
  if (text instanceof RegExp) assert.match(box.text, text);
  else assert.equal(box.text, text);
  await app.answerBox(answer);
}

describe('backup and restore', () => {
  let app;
  let dir;
  let seeded;
  let beforeLastRestore;  // the learner's data just before the last restore
  before(async () => {
    app = await openProgram({ viewport: Viewport });
    dir = await mkdtemp(path.join(tmpdir(), 'lorvane-bib-e2e-'));
    await sql(app.program.home, SeedSQL);
    seeded = await sql(app.program.home, LearnerSQL);
  });
  after(async () => {
    await app.close();
    await rm(dir, { recursive: true, force: true });
  });

  test('backup into a typed path, asking before overwriting; restore from it', async () => {
    let win = await openDialog(app, 'mnuBackData');
    assert.equal(await win.locator('.lv-caption').textContent(), '数据备份');
    assert.equal(await win.locator('#Label1').textContent(), '数据备份文件');
    assert.equal(await win.locator('#btnSetFile').getAttribute('title'), '填写数据备份文件');
    await app.screenshot('backdata-open');

    await win.locator('#btnOK').click();
    await expectBox(app, 'info', '请填写正确的数据备份文件', '确定');

    const file = path.join(dir, '我的备份.bib');
    await writeFile(file, 'old');
    await win.locator('#edtFileName').fill(programPath(path.join(dir, '我的备份')));
    await win.locator('#btnSetFile').click();
    await expectBox(app, 'ask', `文件${programPath(file)}已经存在，是否覆盖原文件？`, '否');
    assert.equal(await win.locator('#edtFileName').inputValue(), programPath(path.join(dir, '我的备份')));
    assert.equal(await readFile(file, 'utf8'), 'old');

    await win.locator('#btnOK').click();
    await expectBox(app, 'ask', `文件${programPath(file)}已经存在，是否覆盖原文件？`, '是');
    await expectBox(app, 'info', `数据成功备份在[${programPath(file)}]文件中，将保存好此文件。`, '确定');
    assert.equal(await win.count(), 0);

    await sql(app.program.home, WipeSQL);
    assert.notEqual(await sql(app.program.home, LearnerSQL), seeded);

    win = await openDialog(app, 'mnuRestoreData');
    assert.equal(await win.locator('.lv-caption').textContent(), '数据还原');
    const missing = path.join(dir, '没有.bib');
    await win.locator('#edtFileName').fill(programPath(missing));
    await win.locator('#btnOK').click();
    await expectBox(app, 'info', `文件${programPath(missing)}不存在，请填写正确的数据备份文件。`, '确定');
    await win.locator('#edtFileName').fill(programPath(file));
    await app.screenshot('restoredata-typed');
    await win.locator('#btnOK').click();
    await expectBox(app, 'info', '数据还原成功。', '确定');
    assert.equal(await sql(app.program.home, LearnerSQL), seeded);
  });

  test('download a backup; a damaged upload changes nothing; the download restores', async () => {
    let win = await openDialog(app, 'mnuBackData');
    const [download] = await Promise.all([app.page.waitForEvent('download'), win.locator('#btnDownload').click()]);
    assert.match(download.suggestedFilename(), /^\d{4}年\d\d月\d\d日数据备份\.bib$/);
    await expectBox(app, 'info', `数据成功备份在[${download.suggestedFilename()}]文件中，将保存好此文件。`, '确定');
    const downloaded = path.join(dir, 'downloaded.bib');
    await download.saveAs(downloaded);
    assert.equal((await readFile(downloaded)).subarray(0, 15).toString(), 'SQLite format 3');

    await sql(app.program.home, WipeSQL);
    await sql(app.program.home, "INSERT INTO UserNote VALUES (1,'还原前的笔记')");
    const wiped = await sql(app.program.home, LearnerSQL);

    win = await openDialog(app, 'mnuRestoreData');
    const damaged = path.join(dir, '坏的.bib');
    await writeFile(damaged, 'this is not a backup file at all, only text. '.repeat(40));
    await win.locator('#fileUpload').setInputFiles(damaged);
    await win.locator('#lblSource').filter({ hasText: '上传' }).waitFor();
    assert.equal(await win.locator('#edtFileName').inputValue(), '坏的.bib');
    await app.screenshot('restoredata-uploaded');
    await win.locator('#btnOK').click();
    await expectBox(app, 'error', /^数据还原失败：这个文件不是数据备份文件.*原来的数据没有改变。\s*（.*not a database）$/s, '确定');
    assert.equal(await win.count(), 1);  // the dialog stays for another choice
    assert.equal(await sql(app.program.home, LearnerSQL), wiped);

    await win.locator('#fileUpload').setInputFiles(downloaded);
    await app.page.waitForFunction(() => document.querySelector('#edtFileName').value === 'downloaded.bib');
    await win.locator('#btnOK').click();
    await expectBox(app, 'info', '数据还原成功。', '确定');
    assert.equal(await sql(app.program.home, LearnerSQL), seeded);
    beforeLastRestore = wiped;
  });

  test('every restore keeps the data before it in an automatic backup, restored with one click', async () => {
    const wiped = beforeLastRestore;
    assert.equal(await sql(app.program.home, LearnerSQL), seeded);

    let win = await openDialog(app, 'mnuRestoreData');
    const rows = win.locator('#lvAutoBackups .bd-auto-row');
    // The start of the day, and one before each restore of the tests above.
    assert.ok(await rows.count() >= 3);
    const moments = await win.locator('#lvAutoBackups .bd-auto-moment').allTextContents();
    assert.deepEqual([...moments].sort().reverse(), moments);
    await app.screenshot('restoredata-auto');

    // The newest: taken before the last restore of the upload test.
    await rows.first().click();
    await expectBox(app, 'ask', `是否用${moments[0]}的自动备份还原数据？还原之前会先把现在的数据自动备份一份。`, '否');
    assert.equal(await win.count(), 1);
    assert.equal(await sql(app.program.home, LearnerSQL), seeded);
    await rows.first().click();
    await expectBox(app, 'ask', /^是否用/, '是');
    await expectBox(app, 'info', '数据还原成功。', '确定');
    assert.equal(await win.count(), 0);
    assert.equal(await sql(app.program.home, LearnerSQL), wiped);

    // And back: the data before that click are the newest backup now.
    win = await openDialog(app, 'mnuRestoreData');
    assert.equal(await win.locator('#lvAutoBackups .bd-auto-row').count(), moments.length + 1);
    await win.locator('#lvAutoBackups .bd-auto-row').first().click();
    await expectBox(app, 'ask', /^是否用/, '是');
    await expectBox(app, 'info', '数据还原成功。', '确定');
    assert.equal(await sql(app.program.home, LearnerSQL), seeded);
  });

  test('a backup onto the bank is refused; a file with a value the windows cannot read is not restored', async () => {
    const bank = path.join(app.program.home, 'Data', 'Maindb.db');
    const bankBefore = await readFile(bank);
    let win = await openDialog(app, 'mnuBackData');
    await win.locator('#edtFileName').fill(programPath(bank));
    await win.locator('#btnOK').click();
    await expectBox(app, 'info', /^文件.*Maindb\.db在题库文件夹.*Data\/中，那里的文件由本软件自己管理.*请选择别的文件夹。$/, '确定');
    assert.equal(await win.count(), 1);
    assert.ok(bankBefore.equals(await readFile(bank)));
    assert.equal(await sql(app.program.home, 'PRAGMA integrity_check'), 'ok');

    const file = path.join(dir, '坏日期.bib');
    await win.locator('#edtFileName').fill(programPath(file));
    await win.locator('#btnOK').click();
    await expectBox(app, 'info', `数据成功备份在[${programPath(file)}]文件中，将保存好此文件。`, '确定');
    await new Promise((resolve, reject) => execFile('sqlite3', [file, "UPDATE History SET ReplyDate='garbage' WHERE HistoryID=901"],
      (err) => (err ? reject(err) : resolve())));

    await sql(app.program.home, "DELETE FROM UserNote");
    const before = await sql(app.program.home, LearnerSQL);
    win = await openDialog(app, 'mnuRestoreData');
    const autoBackups = await win.locator('#lvAutoBackups .bd-auto-row').count();
    await win.locator('#edtFileName').fill(programPath(file));
    await win.locator('#btnOK').click();
    await expectBox(app, 'error',
      /^数据还原失败：备份文件中History表第\d+行的ReplyDate不是有效的日期（garbage），无法还原。原来的数据没有改变。$/, '确定');
    assert.equal(await win.count(), 1);
    assert.equal(await sql(app.program.home, LearnerSQL), before);
    await win.locator('#btnCancel').click();
    await dialog(app).waitFor({ state: 'detached' });
    win = await openDialog(app, 'mnuRestoreData');
    assert.equal(await win.locator('#lvAutoBackups .bd-auto-row').count(), autoBackups);
  });
});
