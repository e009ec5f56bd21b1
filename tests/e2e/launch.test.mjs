// Opening the window: the program starts Chromium from the PATH in app mode
// (without its sandbox only as root) on an address whose key opens once, so
// the run's secret never stands on a command line; when nothing opens it says
// why and prints the learner's address. The Chromium here is the test's headless one behind a
// wrapper named chromium, so the window the program opened is driven and
// closed like a learner's.
import assert from 'node:assert/strict';
import { chmod, mkdtemp, readFile, rm, writeFile } from 'node:fs/promises';
import net from 'node:net';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { describe, test } from 'node:test';
import { chromium } from 'playwright-core';
import { CHROMIUM, WINDOWS_BUILD, copyHome, rawGet, startProgram } from './harness.mjs';

function freePort() {
  return new Promise((resolve) => {
    const s = net.createServer().listen(0, '127.0.0.1', () => {
      const { port } = s.address();
      s.close(() => resolve(port));
    });
  });
}

async function fakeBin(files) {
  const dir = await mkdtemp(path.join(tmpdir(), 'lorvane-bin-'));
  for (const [name, body] of Object.entries(files)) {
    await writeFile(path.join(dir, name), `#!/bin/sh\n${body}\n`);
    await chmod(path.join(dir, name), 0o755);
  }
  return dir;
}

async function waitFor(check) {
  for (;;) {
    const v = await check();
    if (v) return v;
    await new Promise((r) => setTimeout(r, 100));
  }
}

describe('opening the window', {
  skip: WINDOWS_BUILD && 'the Linux program opens the PATH\'s Chromium; the Windows one opens Edge, Chrome or the default browser',
}, () => {
  test('Chromium from the PATH opens a one-time address as an app window; closing it ends the program', async () => {
    const cdp = await freePort();
    const profile = await mkdtemp(path.join(tmpdir(), 'lorvane-chromium-'));
    const argsFile = path.join(profile, 'args');
    const pidFile = path.join(profile, 'pid');
    const bin = await fakeBin({
      chromium: `printf '%s\\n' "$@" > '${argsFile}'; echo $$ > '${pidFile}'
for a in "$@"; do case "$a" in --app=*) url="\${a#--app=}";; esac; done
exec '${CHROMIUM}' --headless --no-sandbox --disable-gpu --no-first-run --disable-background-networking \\
  --disable-component-update --disable-sync --user-data-dir='${profile}' --remote-debugging-port=${cdp} "$url"`,
    });
    const home = await copyHome();
    const program = await startProgram({
      bare: true,
      args: ['--home', home, '--port', '0'],
      env: { DISPLAY: ':77', PATH: `${bin}:${process.env.PATH}` },
    });
    let browser;
    try {
      const args = (await waitFor(() => readFile(argsFile, 'utf8').catch(() => ''))).trim().split('\n');
      const start = args[0].match(/^--app=http:\/\/127\.0\.0\.1:(\d+)\/\?key=(\w+)$/);
      assert.ok(start, args[0]);
      assert.equal(Number(start[1]), program.port);
      assert.doesNotMatch(args.join(' '), new RegExp(program.key), 'the secret is on no command line');
      assert.equal(args[1], '--window-size=820,500');
      assert.equal(args.includes('--no-sandbox'), process.getuid() === 0);

      browser = await waitFor(() => chromium.connectOverCDP(`http://127.0.0.1:${cdp}`).catch(() => null));
      const page = await waitFor(() => browser.contexts()[0]?.pages().find((p) => p.url().startsWith(program.origin)));
      const frame = await (await page.waitForSelector('iframe#WebBrowser1')).contentFrame();
      await frame.waitForSelector('#SoftName');
      assert.equal(new URL(page.url()).search, '', 'the key left the address bar');
      // The window has used the start key: read from the command line by
      // anyone now, it opens nothing.
      assert.equal((await rawGet(program.port, `/?key=${start[2]}`)).status, 403);
      await page.close({ runBeforeUnload: true });
      assert.equal(await program.exited, 0);
      assert.doesNotMatch(program.output(), /无法打开程序窗口/);
    } finally {
      await browser?.close().catch(() => {});
      await program.stop();
      // The program started it in a session of its own: end that whole group.
      const pid = Number(await readFile(pidFile, 'utf8').catch(() => '0'));
      if (pid) try { process.kill(-pid, 'SIGKILL'); } catch { /* already gone */ }
      await rm(profile, { recursive: true, force: true });
      await rm(bin, { recursive: true, force: true });
      await rm(home, { recursive: true, force: true });
    }
  });

  test('when no browser opens, the reasons and the address are printed and the program keeps serving', async () => {
    const bin = await fakeBin({
      chromium: 'echo "[1:1:ERROR:zygote_host_impl_linux.cc(100)] Running as root without --no-sandbox is not supported." >&2; exit 1',
      'xdg-open': 'echo "xdg-open: no method available for opening the address" >&2; exit 3',
    });
    const home = await copyHome();
    const cases = [
      [{ DISPLAY: ':77', PATH: `${bin}:/usr/bin:/bin` }, [
        /chromium 退出，代码 1：\[1:1:ERROR:zygote_host_impl_linux\.cc\(100\)\] Running as root without --no-sandbox is not supported\./,
        /xdg-open 退出，代码 3：xdg-open: no method available/]],
      [{ DISPLAY: ':77', PATH: '/nonexistent' }, [/没有找到 chromium、chromium-browser、google-chrome 或 xdg-open/]],
      [{ DISPLAY: '', WAYLAND_DISPLAY: '' }, [/没有图形界面/]],
    ];
    try {
      for (const [env, reasons] of cases) {
        const program = await startProgram({ bare: true, args: ['--home', home, '--port', '0'], env: env });
        const out = await waitFor(() => /请在浏览器中打开：(\S+)/.test(program.output()) && program.output());
        for (const r of reasons) assert.match(out, r);
        assert.equal(out.match(/请在浏览器中打开：(\S+)/)[1], program.url);
        assert.equal(program.proc.exitCode, null, 'still serving');
        await program.stop();
      }
    } finally {
      await rm(bin, { recursive: true, force: true });
      await rm(home, { recursive: true, force: true });
    }
  });
});
