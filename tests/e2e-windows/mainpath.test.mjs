// The learner's main path on the Windows build: the installer, run silently,
// puts lorvane.exe into a folder whose name holds Chinese and a space; the
// program, run under Wine for a user whose name does too (so its own folder
// is C:\users\张 三\AppData\Roaming\Lorvane), serves its window to the same
// Chromium as every other browser test. Main page, chapter practice, an
// answer, 批阅试题, saving, and 温故知新 showing the saved test; then 退出.
//
//   LORVANE_WIN_SETUP  the installer (知行题苑-<version>-setup.exe)
//   WINE               the Wine runner (default /usr/lib/wine/wine64)
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { existsSync } from 'node:fs';
import { mkdtemp, readFile, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import { App, launchBrowser, startProgram } from '../e2e/harness.mjs';

const WINE = process.env.WINE || '/usr/lib/wine/wine64';
const SETUP = process.env.LORVANE_WIN_SETUP;
const USER = '张 三';
const INSTALL_DIR = 'C:\\备考 资料\\知行题苑';
const Viewport = { width: 1280, height: 800 };

// Runs a program to its end. Wine's own services inherit the outputs and
// keep them open long after, so the end is the program's exit, not the
// outputs' close.
function run(file, args, env) {
  return new Promise((resolve, reject) => {
    const p = spawn(file, args, { env, stdio: 'ignore' });
    p.on('error', reject);
    p.on('exit', (code) => (code === 0 ? resolve() : reject(new Error(`${file} ${args.join(' ')}: exit ${code}`))));
  });
}

describe('the Windows build under Wine', () => {
  let prefix;
  let env;
  let app;
  before(async () => {
    assert.ok(SETUP && existsSync(SETUP), 'LORVANE_WIN_SETUP must name the installer');
    prefix = await mkdtemp(path.join(tmpdir(), 'lorvane-wine-'));
    env = {
      ...process.env, WINEPREFIX: prefix, USER, WINEDEBUG: '-all', WINEDLLOVERRIDES: 'mscoree,mshtml=',
      DISPLAY: '', WAYLAND_DISPLAY: '',
    };
    await run(WINE, ['wineboot', '-i'], env);
  });
  after(async () => {
    await app?.browser.close();
    await app?.program.stop();
    await run(path.join(path.dirname(WINE), 'wineserver64'), ['-k'], env).catch(() => {});
    if (prefix) await rm(prefix, { recursive: true, force: true });
  });

  test('the installer, run silently, installs into a folder of its choosing', async () => {
    // /D= takes the rest of the command line, spaces included, and must not
    // be quoted: given in pieces at its spaces, it reaches the installer
    // joined by them and unquoted.
    await run(WINE, [SETUP, '/S', ...`/D=${INSTALL_DIR}`.split(' ')], env);
    const dir = path.join(prefix, 'drive_c', '备考 资料', '知行题苑');
    for (const f of ['lorvane.exe', 'lorvane-bank.exe', 'Menu/Model', 'Data/Maindb.db']) {
      assert.ok(existsSync(path.join(dir, f)), f);
    }
  });

  test('main page, chapter practice, 批阅试题, save, and 温故知新 shows the test', async () => {
    const program = await startProgram({
      bare: true, bin: WINE, args: [`${INSTALL_DIR}\\lorvane.exe`, '--no-browser', '--port', '0'], env,
    });
    const browser = await launchBrowser({ viewport: Viewport });
    const page = browser.context.pages()[0] || (await browser.context.newPage());
    app = new App(program, browser, page);
    await page.goto(program.url);
    await app.mainFrame();
    assert.match(await page.title(), /知行题苑/);
    await app.screenshot('windows-main');

    // The learner's own copy of the bank is in the user's folder.
    const learner = path.join(prefix, 'drive_c', 'users', USER, 'AppData', 'Roaming', 'Lorvane');
    assert.ok(existsSync(path.join(learner, 'Data', 'Maindb.db')), learner);

    try {
      await practiseAndSave(page);
    } catch (e) {
      // What the program said is the first thing to read when this fails.
      await app.screenshot('windows-failure');
      e.message += `\n--- lorvane.exe said:\n${program.output()}`;
      throw e;
    }
    await app.screenshot('windows-history');
  });

  // Chapter practice of 数据结构: one question answered right, 批阅试题, saved,
  // and the test listed first in 温故知新.
  async function practiseAndSave(page) {
    await app.clickCommand('mnuChapterTest');
    const win = page.locator('.lv-form[data-form="TfrmChapter"]');
    const node = (text) => win.locator('#TreeView1 .ch-item', { has: page.locator(`> .ch-node .ch-text:text-is("${text}")`) });
    // The first source opens with the window; a click would close it again.
    await node('历年考点精编').and(page.locator('[aria-expanded="true"]')).waitFor();
    await node('程序设计与数据结构').locator('> .ch-node').click();
    await node('程序设计与数据结构').and(page.locator('[aria-expanded="true"]')).waitFor();
    await node('数据结构').locator('> .ch-node').dblclick();
    const frame = await (await win.locator('#Panel3 iframe#WebBrowser1').elementHandle()).contentFrame();
    await frame.waitForSelector('form[name="form1"]');
    // The first single-answer question answered right.
    await frame.evaluate(() => {
      const radio = document.querySelector('input[type="radio"][name$="_Reply"]');
      const answer = document.querySelector(`input[type="hidden"][name="${radio.name.replace(/_Reply$/, '_Answer')}"]`).value;
      document.querySelector(`input[name="${radio.name}"][value="${answer}"]`).click();
    });
    await app.screenshot('windows-test');

    await win.locator('#Panel3 #btnOK').click();
    const result = page.locator('.lv-form[data-form="TfrmTest_Result"]');
    await result.waitFor();
    const resultFrame = await (await result.locator('iframe#WebBrowser1').elementHandle()).contentFrame();
    await resultFrame.waitForSelector('table');
    assert.match(await resultFrame.textContent('body'), /合计/);
    await result.locator('#btnCancel').click();
    assert.equal((await app.readBox()).text, '是否将本次测试结果保存到历史记录中？');
    await app.answerBox('是');
    await page.waitForFunction(() => document.querySelector('.lv-form[data-form="TfrmChapter"] .ch-item[aria-selected="true"]')?.dataset.picture === '4');
    await win.locator('.lv-close').first().click();
    await app.answerBox('是');
    await win.waitFor({ state: 'detached' });

    await app.clickCommand('mnuHistory');
    const history = page.locator('.lv-form[data-form="TfrmHistory"]');
    await history.locator('.hs-row').first().waitFor();
    assert.match(await history.locator('.hs-row').first().textContent(), /数据结构/);
  }

  test('退出 ends the program and locks the bank again', async () => {
    const history = app.page.locator('.lv-form[data-form="TfrmHistory"]');
    await history.locator('.lv-close').first().click();
    await history.waitFor({ state: 'detached' });
    await app.clickCommand('mnuClose');
    assert.equal((await app.readBox()).text, '是否要退出系统？');
    await app.answerBox('是');
    assert.equal(await app.program.exited, 0);
    const bank = path.join(prefix, 'drive_c', 'users', USER, 'AppData', 'Roaming', 'Lorvane', 'Data', 'Maindb.db');
    const header = (await readFile(bank)).subarray(0, 16).toString('latin1');
    assert.notEqual(header, 'SQLite format 3\0');
  });
});
