// Start-up faults in the window: the program's own boxes for the
// application information, the bank that cannot be opened, a missing page
// folder (a built-in page naming it), a damaged bank with the page that
// rebuilds it, and a bank a killed program left in the middle of a write.
import assert from 'node:assert/strict';
import { execFile, spawn } from 'node:child_process';
import { mkdir, open, readdir, readFile, rm, truncate, writeFile } from 'node:fs/promises';
import { randomBytes } from 'node:crypto';
import path from 'node:path';
import { after, describe, test } from 'node:test';
import { App, copyHome, launchBrowser, LORVANE_HOME, programPath, startProgram } from './harness.mjs';

const SQLITE_HEADER = Buffer.from('SQLite format 3\0', 'latin1');

// Recovery starts again from the shipped bank: the one the tests copy.
process.env.LORVANE_SHARE = LORVANE_HOME;

function sqlite3(db, sql) {
  return new Promise((resolve, reject) => execFile('sqlite3', [db, sql], (err, out, errOut) =>
    (err ? reject(new Error(errOut || err.message)) : resolve(out.trim()))));
}

// SQL on a bank of a program that is not running (its header is locked).
async function offlineSql(db, sql) {
  const f = await open(db, 'r+');
  const head = Buffer.alloc(16);
  await f.read(head, 0, 16, 0);
  await f.write(SQLITE_HEADER, 0, 16, 0);
  await f.close();
  try {
    return await sqlite3(db, sql);
  } finally {
    const g = await open(db, 'r+');
    await g.write(head, 0, 16, 0);
    await g.close();
  }
}

// The program on a prepared copy, and a browser on its address, without
// waiting for the main page.
async function startWith(prepare, args = []) {
  const program = await startProgram({ prepare, args });
  const browser = await launchBrowser();
  const page = browser.context.pages()[0] || (await browser.context.newPage());
  await page.goto(program.url);
  return new App(program, browser, page);
}

const bankOf = (home) => path.join(home, 'Data', 'Maindb.db');

describe('start-up messages in the window', () => {
  test('AppInfo without a row: the box, then the main page under the program\'s name', async () => {
    const app = await startWith((home) => offlineSql(bankOf(home), 'DELETE FROM AppInfo;'));
    after(() => app.close());
    const box = await app.readBox();
    assert.deepEqual([box.caption, box.text], ['提示', '软件发生错误：软件信息的记录为0']);
    await app.screenshot('startup-appinfo-empty');
    await app.answerBox('确定');
    const frame = await (await app.page.waitForSelector('iframe#WebBrowser1')).contentFrame();
    await frame.waitForSelector('#SoftName', { state: 'attached' });
    assert.equal(await frame.textContent('#SoftName'), '');
    assert.equal(await app.page.title(), '知行题苑');
    assert.match(app.program.output(), /软件发生错误：软件信息的记录为0/);
  });

  test('AppInfo with two rows: the box with the count, and the window without its page', async () => {
    const app = await startWith((home) => offlineSql(bankOf(home), 'INSERT INTO AppInfo SELECT * FROM AppInfo;'));
    after(() => app.close());
    const box = await app.readBox();
    assert.equal(box.text, '软件发生错误：软件信息的记录为2，正确情况下应该为1条记录');
    await app.answerBox('确定');
    const frame = await (await app.page.waitForSelector('iframe#WebBrowser1')).contentFrame();
    assert.equal(await frame.locator('#SoftName').count(), 0);
    assert.equal(app.program.proc.exitCode, null);
  });

  test('a bank that cannot be opened for writing: the box names the file and the cause, then the program ends', async () => {
    const app = await startWith((home) => rm(bankOf(home)));
    after(() => app.close());
    const box = await app.readBox();
    const db = bankOf(app.program.home);
    assert.equal(box.text, `数据库被锁定，软件运行失败，请重启电脑或重新安装软件。\n\n文件：${programPath(db)}\n原因：文件或文件夹不存在`);
    await app.screenshot('startup-db-locked');
    assert.equal(await app.program.exited, 1);
    assert.match(app.program.output(), new RegExp(`${db.replace(/[.]/g, '\\.')}：文件或文件夹不存在`));
  });

  test('no page folder: a plain page names it, the terminal too, and the program ends', async () => {
    const app = await startWith((home) => rm(path.join(home, 'Menu'), { recursive: true }));
    after(() => app.close());
    const menu = programPath(path.join(app.program.home, 'Menu') + '/');
    assert.equal(await app.page.textContent('h1'), '知行题苑无法启动');
    assert.equal(await app.page.textContent('#faultFile'), menu);
    assert.match(await app.page.textContent('#faultCause'), /Model\/Main\.html（文件或文件夹不存在）$/);
    await app.screenshot('startup-no-pages');
    assert.equal(await app.program.exited, 1);
    assert.ok(app.program.output().includes(`${menu}：无法读取`), app.program.output());
  });

  test('--home of a folder that does not exist names it on the terminal', async () => {
    const program = await startProgram({ bare: true, args: ['--home', '/nonexistent/lorvane', '--no-browser', '--port', '0'] });
    const first = await fetch(program.url, { redirect: 'manual' });
    const cookie = first.headers.get('set-cookie').split(';')[0];
    const body = await fetch(`${program.origin}/`, { headers: { cookie } }).then((r) => r.text());
    assert.match(body, /\/nonexistent\/lorvane\/Menu\//);
    assert.equal(await program.exited, 1);
    assert.match(program.output(), /\/nonexistent\/lorvane\/Menu\/：无法读取 \S+（文件或文件夹不存在）/);
  });
});

describe('a damaged bank at start', () => {
  // The learner's data that the automatic backup holds.
  const Seed = `INSERT INTO History VALUES (901,'第一章',2,1,'2026-12-01 08:00:00','2026-12-01 08:10:00',-1,1,1,3,1,'2026-12-01');
    INSERT INTO ReplyLog VALUES (901,901,1,'NoChildTable',0,'B','B',1,1,'TRUE');
    UPDATE AllTest SET IsFav='TRUE', Star=4 WHERE AllTestID=1;`;
  // A .bib as the backup writes it: the learner's tables and columns only.
  const BackupOf = (db) => `ATTACH '${db}' AS m;
    CREATE TABLE History AS SELECT * FROM m.History; CREATE TABLE ReplyLog AS SELECT * FROM m.ReplyLog;
    CREATE TABLE UserNote AS SELECT * FROM m.UserNote;
    CREATE TABLE AllTest AS SELECT AllTestID AS AllTestid,TestedNum,IsFav,Star,UserNoteID,IsRight FROM m.AllTest;
    CREATE TABLE Chapter AS SELECT CptID,TestedNum FROM m.Chapter; CREATE TABLE UserSetting AS SELECT * FROM m.UserSetting;
    CREATE TABLE Style AS SELECT StyleID,Score FROM m.Style; CREATE TABLE ReportError AS SELECT * FROM m.ReportError;`;

  async function withBackups(home) {
    const db = bankOf(home);
    const backups = path.join(home, 'Data', 'Backups');
    await mkdir(backups);
    await writeFile(path.join(backups, 'auto-20261130-200000.bib'), 'an older one');
    await offlineSql(db, Seed);
    const bib = path.join(backups, 'auto-20261201-081500.bib');
    await offlineSql(db, `VACUUM INTO '${path.join(home, 'plain.db')}'`);
    await sqlite3(bib, BackupOf(path.join(home, 'plain.db')));
    await rm(path.join(home, 'plain.db'));
  }

  // How the learner's data came back: from the backup, or whole from the
  // damaged file when its own tables can still be read.
  const FromBackup = /^题库已经用2026-12-01 08:15:00的自动备份恢复(。|；此后的做题记录没能从损坏的题库中找回。)/;
  const FromDamaged = /^题库已经恢复：做题记录、收藏和设置都从损坏的题库中找回了。/;
  const cases = [
    ['truncated', async (db) => truncate(db, 5000), /^题库文件不完整：应有\d+字节，只有5000字节/, FromBackup],
    ['random bytes', async (db) => writeFile(db, randomBytes(64 * 1024)), /^题库文件不是本软件的题库/, FromBackup],
    ['AppInfo missing', async (db) => offlineSql(db, 'DROP TABLE AppInfo;'), /^题库中缺少软件信息表（AppInfo）/,
      FromDamaged],
    // Found only by reading the whole bank, after the start has opened it.
    ['History missing', async (db) => offlineSql(db, 'DROP TABLE History;'), /^题库中缺少History表/, FromBackup],
  ];
  for (const [name, damage, cause, recovered] of cases) {
    test(`${name}: the page says what is wrong with which file and rebuilds it from the newest backup`, async () => {
      const app = await startWith(async (home) => { await withBackups(home); await damage(bankOf(home)); });
      after(() => app.close());
      const db = bankOf(app.program.home);
      // Read once the fault page is up: until then the start may still be
      // opening the bank (its header unlocked), which the kept copy shows.
      await app.page.locator('#frmStartupFault').waitFor();
      const damagedBytes = await readFile(db);
      assert.equal(await app.page.textContent('#faultFile'), programPath(db));
      assert.match(await app.page.textContent('#faultCause'), cause);
      assert.match(await app.page.textContent('#faultBackup'), /2026-12-01 08:15:00.*auto-20261201-081500\.bib/);
      assert.ok(app.program.output().includes(programPath(db)), app.program.output());
      await app.screenshot(`startup-damaged-${name.replace(/ /g, '-')}`);

      await app.page.click('#btnRecover');
      const ask = await app.readBox();
      assert.equal(ask.kind, 'ask');
      await app.answerBox('是');
      const done = await app.readBox();
      const kept = (await readdir(path.dirname(db))).find((f) => /^Maindb-damaged-\d{8}-\d{6}\.db$/.test(f));
      assert.ok(kept, 'the damaged file is kept');
      assert.match(done.text, recovered);
      assert.ok(done.text.endsWith(`损坏的题库文件保留在[${programPath(path.join(path.dirname(db), kept))}]。`), done.text);
      assert.ok((await readFile(path.join(path.dirname(db), kept))).equals(damagedBytes), 'kept as it was');
      await app.answerBox('确定');
      await app.mainFrame();
      assert.equal(await sqlite3(db, "SELECT Caption||'/'||(SELECT COUNT(*) FROM ReplyLog) FROM History"), '第一章/1');
      assert.equal(await sqlite3(db, 'SELECT IsFav||Star FROM AllTest WHERE AllTestID=1'), 'TRUE4');
    });
  }

  test('without a backup nor anything readable in the bank the recovery says so and changes nothing', async () => {
    const app = await startWith((home) => writeFile(bankOf(home), randomBytes(8192)));
    after(() => app.close());
    const db = bankOf(app.program.home);
    const bytes = await readFile(db);
    await app.page.locator('#frmStartupFault').waitFor();
    assert.match(await app.page.textContent('#faultBackup'), /^没有找到自动备份/);
    await app.page.click('#btnRecover');
    await app.answerBox('是');
    const box = await app.readBox();
    assert.match(box.text, /^题库无法恢复：没有可以用来恢复的备份。损坏的题库文件没有改动。/);
    await app.answerBox('确定');
    assert.ok((await readFile(db)).equals(bytes));
    assert.deepEqual((await readdir(path.dirname(db))).filter((f) => f.startsWith('Maindb-damaged-')), []);
    await app.page.click('#btnClose');
    assert.equal(await app.program.exited, 1);
  });
});

describe('a bank left by a program killed in the middle of a write', () => {
  // A transaction whose pages partly reached the file, and its journal: what
  // a kill during a save leaves.
  async function killMidWrite(db) {
    const child = spawn('sqlite3', [db], { stdio: ['pipe', 'pipe', 'ignore'] });
    const ready = new Promise((resolve) => child.stdout.on('data', (d) => { if (`${d}`.includes('ready')) resolve(); }));
    child.stdin.write(`PRAGMA cache_size=2; BEGIN;
      WITH RECURSIVE n(i) AS (SELECT 5000 UNION ALL SELECT i+1 FROM n WHERE i<8000)
      INSERT INTO History SELECT i,'半途',1,1,'2026-12-01 08:00:00','2026-12-01 08:05:00',-1,1,1,1,1,'2026-12-01' FROM n;
      SELECT 'ready';\n`);
    await ready;
    const ended = new Promise((resolve) => child.on('exit', resolve));
    child.kill('SIGKILL');
    await ended;
  }

  test('starts as usual: the half-written test is rolled back, nothing is called damaged', async () => {
    let journal = false;
    const app = await startWith(async (home) => {
      const db = bankOf(home);
      const f = await open(db, 'r+');
      await f.write(SQLITE_HEADER, 0, 16, 0);  // as a killed program leaves it: unlocked
      await f.close();
      await killMidWrite(db);
      journal = (await readdir(path.dirname(db))).includes('Maindb.db-journal');
    });
    after(() => app.close());
    assert.ok(journal, 'the kill left a journal');
    await app.mainFrame();
    const db = bankOf(app.program.home);
    assert.equal(await sqlite3(db, "SELECT COUNT(*) FROM History WHERE Caption='半途'"), '0');
    assert.equal(await sqlite3(db, 'PRAGMA integrity_check'), 'ok');
    assert.ok(!(await readdir(path.dirname(db))).includes('Maindb.db-journal'));
  });
});
