// The window is the program: closing its last window ends it the way 退出
// does (bank locked again, server stopped); a reload, or closing one of two
// windows, does not.
import assert from 'node:assert/strict';
import { setTimeout as sleep } from 'node:timers/promises';
import { describe, test } from 'node:test';
import { dbHeader, openProgram } from './harness.mjs';

const SQLITE_HEADER = Buffer.from('SQLite format 3\0', 'latin1');
// Longer than the program allows between a page's goodbye and the next
// page's hello.
const PastGrace = 6000;

const running = (app) => app.program.proc.exitCode === null && app.program.proc.signalCode === null;

describe('closing the window', () => {
  test('closing the last window ends the program and locks the bank', async () => {
    const app = await openProgram();
    try {
      assert.ok((await dbHeader(app.program.home)).equals(SQLITE_HEADER));
      await app.page.close({ runBeforeUnload: true });
      assert.equal(await app.program.exited, 0);
      assert.match(app.program.output(), /程序窗口已关闭，程序结束。/);
      assert.ok(!(await dbHeader(app.program.home)).equals(SQLITE_HEADER), 'the header is locked again');
    } finally {
      await app.close();
    }
  });

  test('reloading the window, or closing one of two, keeps it running', async () => {
    const app = await openProgram();
    try {
      for (let i = 0; i < 3; i++) {
        await app.page.reload();
        await app.mainFrame();
      }
      const second = await app.browser.context.newPage();
      await second.goto(`${app.program.origin}/`);
      await second.locator('iframe#WebBrowser1').waitFor();
      await app.page.close({ runBeforeUnload: true });
      await sleep(PastGrace);
      assert.ok(running(app), 'still running with one window open');
      await second.close({ runBeforeUnload: true });
      assert.equal(await app.program.exited, 0);
    } finally {
      await app.close();
    }
  });
});
