// The main window in a real browser: its title, its command links, and
// closing the program.
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { after, before, describe, test } from 'node:test';
import { buildBank, dbHeader, openProgram } from './harness.mjs';

const SQLITE_HEADER = Buffer.from('SQLite format 3\0', 'latin1');

// Runs Debian's sqlite3 on the bank: { code, out }.
function sqlite3(db, sql) {
  return new Promise((resolve) => execFile('sqlite3', [db, sql], (err, out, errOut) =>
    resolve({ code: err ? err.code : 0, out: out + errOut })));
}

describe('main page', () => {
  let app;
  before(async () => {
    app = await openProgram({ prepare: (home) => buildBank(home, { AppName: '知行题苑·软件设计师', AppVersion: '2027版' }) });
  });
  after(() => app.close());

  test('shows the name and version from the bank, and the window title is the same', async () => {
    const frame = await app.mainFrame();
    assert.equal(await frame.textContent('#SoftName'), '知行题苑·软件设计师2027版');
    assert.equal(await app.page.title(), '知行题苑·软件设计师2027版');
    await app.screenshot('main-page');
  });

  test('the page behaves as a dialog: no scroll bars, no selection, no context menu', async () => {
    const frame = await app.mainFrame();
    const state = await frame.evaluate(() => {
      const e = new MouseEvent('contextmenu', { bubbles: true, cancelable: true });
      document.body.dispatchEvent(e);
      return { menu: e.defaultPrevented, overflow: getComputedStyle(document.documentElement).overflow,
        select: getComputedStyle(document.documentElement).userSelect };
    });
    assert.deepEqual(state, { menu: true, overflow: 'hidden', select: 'none' });
    assert.equal(await app.page.locator('.lv-popup').count(), 0);
  });

  test('a command word in capitals runs its command', async () => {
    const popup = app.browser.context.waitForEvent('page');
    await app.clickAddress('[HELP]');
    const help = await popup;
    await help.waitForLoadState();
    assert.match(decodeURIComponent(help.url()), /\/menu\/help\/html\/主界面\.html$/);
    assert.equal(await help.locator('h1').textContent(), '知行题苑 使用帮助');
    assert.equal(await help.evaluate(() => window.opener), null);
    await help.close();
  });

  test('an address with two command words runs the one first in the table', async () => {
    await app.browser.context.route('http://www.lorvane.example/**', (r) => r.fulfill({ body: '<h1>publisher</h1>', contentType: 'text/html' }));
    const popup = app.browser.context.waitForEvent('page');
    await app.clickAddress('x[help]y[homepage]'); // the home page comes before help
    const home = await popup;
    await home.waitForLoadState();
    assert.equal(home.url(), 'http://www.lorvane.example/');
    await home.close();
  });

  test('an unknown bracketed word is reported', async () => {
    await app.clickAddress('page.html?[NoSuchCommand]');
    const box = await app.readBox();
    assert.equal(box.text, 'Url=page.html?[nosuchcommand]，没有相应的操作');
    assert.equal(box.caption, '知行题苑'); // the same caption as on a test page
    await app.screenshot('unknown-command');
    await app.answerBox('确定');
  });

  test('every tile of the menu opens its window or says it is not open yet', async () => {
    const frame = await app.mainFrame();
    const ids = await frame.$$eval('a.mm-tile', (as) => as.map((a) => a.id));
    assert.equal(ids.length, 15);
    for (const id of ids) {
      await app.clickCommand(id);
      const form = app.page.locator('.lv-form');
      const box = app.page.locator('.lv-box');
      await form.or(box).first().waitFor();
      if (await box.count()) {
        assert.equal((await app.readBox()).text, '该功能尚未开放。', id);
        await app.answerBox('确定');
      } else {
        // Closed the way a learner closes it, once it is ready for keys,
        // agreeing to any question it asks.
        await app.page.waitForFunction(() => document.activeElement && document.activeElement.closest('.lv-form'));
        await app.page.keyboard.press('Escape');
        // Polled rather than awaited: the window may vanish between a count
        // and a wait, and a wait for it would then never end.
        const deadline = Date.now() + 20000;
        for (;;) {
          if (await box.count()) {
            await app.answerBox((await app.readBox()).kind === 'ask' ? '是' : '确定');
            continue;
          }
          if (!(await form.count())) break;
          assert.ok(Date.now() < deadline, `${id}: the window did not close`);
          await app.page.waitForTimeout(50);
        }
      }
    }
  });

  test('an ordinary link is followed', async () => {
    const popup = app.browser.context.waitForEvent('page');
    await app.clickCommand('lnkAbout');
    const about = await popup;
    await about.waitForLoadState();
    assert.equal(await about.locator('h1').textContent(), '关于知行题苑');
    await about.close();

    // One without a target replaces the page in the frame.
    await app.clickAddress('/menu/help/html/%E5%85%B3%E4%BA%8E.html');
    await app.page.waitForFunction(() => document.querySelector('#WebBrowser1').contentDocument.title === '关于知行题苑');
    assert.equal(await app.boxCount(), 0);
  });
});

describe('a long title', () => {
  const name = '知行题苑·全国计算机技术与软件专业技术资格考试';
  let app;
  before(async () => {
    // The window is 40 pixels taller for such a title.
    app = await openProgram({ viewport: { width: 792, height: 445 }, prepare: (home) => buildBank(home, { AppName: name, AppVersion: '2027版' }) });
  });
  after(() => app.close());

  test('still fits in the window', async () => {
    assert.equal(await app.page.title(), `${name}2027版`);
    assert.equal(await app.page.evaluate(() => document.body.dataset.tall), 'true');
    const frame = await app.mainFrame();
    const fit = await frame.evaluate(() => {
      const h1 = document.querySelector('#SoftName');
      const vh = window.innerHeight;
      const vw = window.innerWidth;
      const boxes = [...document.querySelectorAll('header, .mm-tile, .mm-tools a, footer')].map((e) => e.getBoundingClientRect());
      return {
        h1Whole: h1.scrollWidth <= h1.clientWidth && h1.scrollHeight <= h1.clientHeight + 1,
        inside: boxes.every((r) => r.top >= 0 && r.left >= 0 && r.bottom <= vh + 0.5 && r.right <= vw + 0.5),
        tilesTall: [...document.querySelectorAll('.mm-tile')].every((t) => t.getBoundingClientRect().height >= 44),
      };
    });
    assert.deepEqual(fit, { h1Whole: true, inside: true, tilesTall: true });
    await app.screenshot('long-title');
  });
});

describe('closing', () => {
  test('否 keeps the program running; 是 stops it and locks the bank again', async () => {
    const app = await openProgram();
    const db = `${app.program.home}/Data/Maindb.db`;
    try {
      await app.clickCommand('mnuClose');
      let box = await app.readBox();
      assert.deepEqual([box.caption, box.text], ['提示', '是否要退出系统？']);
      await app.screenshot('close-question');
      await app.answerBox('否');
      assert.equal(app.program.proc.exitCode, null);
      assert.deepEqual(await dbHeader(app.program.home), SQLITE_HEADER);
      assert.equal((await app.api('main.open')).status, 200);
      assert.equal((await sqlite3(db, 'select count(*) from AppInfo;')).out.trim(), '1');

      await app.clickCommand('mnuClose');
      box = await app.readBox();
      await app.answerBox('是');
      assert.equal(await app.program.exited, 0);
      await app.page.locator('#lvStopped').waitFor().catch(() => {}); // the window may be gone already
      assert.notDeepEqual(await dbHeader(app.program.home), SQLITE_HEADER);
      const read = await sqlite3(db, 'select count(*) from AppInfo;');
      assert.notEqual(read.code, 0);
      assert.match(read.out, /not a database/);
    } finally {
      await app.close();
    }
  });
});
