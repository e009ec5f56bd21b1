// The installed program: `make install` lays out the program, its shipped
// files, the desktop launcher and the icon; started without --home, the
// program keeps the learner's data in the learner's data folder, keeps it
// across restarts, and carries it into a new edition of the shipped bank.
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { access, mkdtemp, readdir, readFile, rm, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import { App, LORVANE_BIN, LORVANE_HOME, WINDOWS_BUILD, buildBank, launchBrowser, startProgram } from './harness.mjs';

const run = (cmd, args, opts = {}) => new Promise((resolve, reject) =>
  execFile(cmd, args, opts, (err, out, errOut) => (err ? reject(new Error(`${cmd}: ${errOut || err.message}`)) : resolve(out))));
const exists = (f) => access(f).then(() => true, () => false);
const sqlite3 = (db, sql) => run('sqlite3', [db, sql]).then((o) => o.trim());
const repo = path.resolve(path.dirname(new URL(import.meta.url).pathname), '..', '..');

describe('the installed program', {
  skip: WINDOWS_BUILD && 'make install lays out the Linux program; the installer of the Windows one has its own test',
}, () => {
  let root, prefix, env;
  before(async () => {
    root = await mkdtemp(path.join(tmpdir(), 'lorvane-install-'));
    prefix = path.join(root, 'prefix');
    await run('bash', ['scripts/install.sh', path.dirname(LORVANE_BIN), LORVANE_HOME, prefix], { cwd: repo });
    // A learner of its own; nothing of the machine's own data folder is used.
    env = { HOME: path.join(root, 'user'), XDG_DATA_HOME: path.join(root, 'user', 'data'), LORVANE_HOME: '', LORVANE_SHARE: '' };
  });
  after(() => rm(root, { recursive: true, force: true }));

  const learner = () => path.join(env.XDG_DATA_HOME, 'lorvane');
  const learnerBank = () => path.join(learner(), 'Data', 'Maindb.db');

  async function open() {
    const program = await startProgram({ bare: true, bin: path.join(prefix, 'bin', 'lorvane'), args: ['--no-browser', '--port', '0'], env });
    const browser = await launchBrowser();
    const app = new App(program, browser, browser.context.pages()[0] || (await browser.context.newPage()));
    await app.page.goto(program.url);
    return app;
  }
  async function close(app) {
    await app.browser.close();
    await app.program.stop();
  }

  test('make install lays out the program, the shipped files, the launcher and the icon', async () => {
    for (const f of ['bin/lorvane', 'bin/lorvane-bank', 'share/lorvane/Menu/Model/Main.html', 'share/lorvane/Data/Maindb.db',
      'share/lorvane/Data/Maindb.edition', 'share/icons/hicolor/scalable/apps/lorvane.svg'])
      assert.ok(await exists(path.join(prefix, f)), f);
    const desktop = await readFile(path.join(prefix, 'share/applications/lorvane.desktop'), 'utf8');
    assert.match(desktop, /^Name=知行题苑$/m);
    assert.match(desktop, new RegExp(`^Exec=${prefix}/bin/lorvane$`, 'm'));
    assert.match(desktop, /^Icon=lorvane$/m);
    await run('desktop-file-validate', [path.join(prefix, 'share/applications/lorvane.desktop')]);
  });

  test('the learner\'s data lives in the data folder and survives a restart and a new edition', async () => {
    let app = await open();
    try {
      await app.mainFrame();
      assert.ok(app.program.output().includes(`installation: ${learner()}/`), app.program.output());
      await sqlite3(learnerBank(), `INSERT INTO History VALUES (901,'第一章',2,1,'2026-12-01 08:00:00','2026-12-01 08:10:00',-1,1,1,3,1,'2026-12-01');
        UPDATE AllTest SET IsFav='TRUE' WHERE AllTestID=1;`);
    } finally {
      await close(app);
    }

    app = await open();
    try {
      await app.mainFrame();
      assert.equal(await app.boxCount(), 0);
      assert.equal(await sqlite3(learnerBank(), 'SELECT COUNT(*) FROM History'), '1');
    } finally {
      await close(app);
    }

    // A new edition of the shipped bank.
    const shipped = path.join(prefix, 'share', 'lorvane');
    await buildBank(shipped, { AppName: '知行题苑新版' });
    await writeFile(path.join(shipped, 'Data', 'Maindb.edition'), 'e2e-2\n');
    app = await open();
    try {
      const box = await app.readBox();
      const bib = (await readdir(path.join(learner(), 'Data'))).find((f) => /^Maindb-\d{8}-\d{6}\.bib$/.test(f));
      assert.ok(bib, 'a backup beside the bank');
      assert.equal(box.text, `题库已更新为新版本，原有的做题记录、收藏、星级、设置和错误报告已转入新题库。转入前的数据备份在[${path.join(learner(), 'Data', bib)}]文件中。`);
      await app.screenshot('install-new-edition');
      await app.answerBox('确定');
      await app.mainFrame();
      assert.equal(await app.page.title(), '知行题苑新版2027版');
      assert.equal(await sqlite3(learnerBank(), "SELECT Caption FROM History"), '第一章');
      assert.equal(await sqlite3(learnerBank(), 'SELECT IsFav FROM AllTest WHERE AllTestID=1'), 'TRUE');
      assert.ok(await exists(path.join(learner(), 'Data', 'Maindb.previous.db')));
    } finally {
      await close(app);
    }
  });
});
