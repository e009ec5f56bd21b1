// harness.mjs: runs the real program for a browser test. Each program gets
// its own temporary copy of the installation folder ($LORVANE_HOME), runs
// with --no-browser on a free port, and is driven by a Chromium of its own
// (fresh profile). Everything is stopped and removed by close().
//
//   const app = await openProgram();            // program + browser + main window
//   await app.clickCommand('mnuChapterTest');    // a link of the main page
//   const box = await app.readBox();             // { kind, caption, text }
//   await app.answerBox('确定');
//   await app.close();

import { execFile, execFileSync, spawn } from 'node:child_process';
import net from 'node:net';
import { cp, mkdir, mkdtemp, readFile, rm, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { chromium } from 'playwright-core';

export const LORVANE_BIN = process.env.LORVANE_BIN;
export const LORVANE_HOME = process.env.LORVANE_HOME;
export const CHROMIUM = process.env.CHROMIUM || '/usr/bin/chromium';
/// Whether the program under test is the Windows build run under Wine.
export const WINDOWS_BUILD = Boolean(process.env.LORVANE_WIN_DIST);
/// The bank tool of this machine, which builds the banks the tests start on.
export const BANK_TOOL = process.env.LORVANE_BANK || path.join(path.dirname(LORVANE_BIN || '.'), 'lorvane-bank');

/// A file of this machine as the program under test names it, for what a
/// test types into a window and reads back in its messages: the path itself,
/// or with LORVANE_PATH_PREFIX before it (Z: for the Windows program under
/// Wine, where the machine's root is that drive).
export function programPath(p) {
  return (process.env.LORVANE_PATH_PREFIX || '') + p;
}

const CHROMIUM_FLAGS = [
  '--no-sandbox', '--disable-gpu', '--no-first-run', '--disable-background-networking',
  '--disable-component-update', '--disable-sync',
];

// Programs still running when the test process ends (a failed test that
// never reached close()) are stopped with it.
const running = new Set();
process.on('exit', () => {
  for (const p of running) p.kill('SIGTERM');
});

/// A temporary copy of the installation folder; prepare(home) may change it
/// before the program starts (e.g. rewrite the bank).
export async function copyHome(prepare) {
  if (!LORVANE_HOME || !LORVANE_BIN) throw new Error('LORVANE_BIN and LORVANE_HOME must be set');
  const home = await mkdtemp(path.join(tmpdir(), 'lorvane-home-'));
  await cp(LORVANE_HOME, home, { recursive: true });
  if (prepare) await prepare(home);
  return home;
}

/// Starts the program on `home` (a fresh copy when omitted). Resolves when it
/// has printed its address: { proc, home, url, origin, port, key, output(),
/// exited (Promise of the exit code), stop() }.
/// bare: no --home of the harness and a runtime folder of its own (`args`
/// and `env` say everything); `bin` another program file; `env` is added to
/// the environment.
export async function startProgram({ home, args = [], prepare, bare = false, bin = LORVANE_BIN, env = {} } = {}) {
  if (!bare) home = home || (await copyHome(prepare));
  // The instance lock lives in the runtime folder: one per installation copy,
  // so programs of other tests (or a learner's own) never count as "another
  // instance", while two programs on the same copy still do.
  const runtime = bare ? await mkdtemp(path.join(tmpdir(), 'lorvane-run-')) : path.join(home, '.runtime');
  await mkdir(runtime, { recursive: true, mode: 0o700 });
  const homeArgs = bare ? [] : ['--home', home, '--no-browser', '--port', '0'];
  const proc = spawn(bin, [...homeArgs, ...args], {
    stdio: ['ignore', 'pipe', 'pipe'],
    env: { ...process.env, DISPLAY: '', WAYLAND_DISPLAY: '', XDG_RUNTIME_DIR: runtime, ...env },
  });
  running.add(proc);
  let out = '';
  proc.stdout.on('data', (d) => { out += d; });
  proc.stderr.on('data', (d) => { out += d; });
  const exited = new Promise((resolve) => proc.on('exit', (code, signal) => {
    running.delete(proc);
    if (bare) rm(runtime, { recursive: true, force: true }).finally(() => resolve(code ?? signal));
    else resolve(code ?? signal);
  }));
  const url = await new Promise((resolve, reject) => {
    const check = () => {
      const m = out.match(/address:\s+(http:\/\/\S+)/);
      if (m) resolve(m[1]);
    };
    proc.stdout.on('data', check);
    exited.then((code) => reject(new Error(`lorvane ended (${code}) before serving:\n${out}`)));
    check();
  });
  const u = new URL(url);
  return {
    proc, home, url, exited,
    origin: u.origin,
    port: Number(u.port),
    key: u.searchParams.get('key'),
    output: () => out,
    async stop() {
      if (proc.exitCode === null && proc.signalCode === null) proc.kill('SIGTERM');
      return exited;
    },
  };
}

/// A Chromium with a fresh profile.
export async function launchBrowser({ viewport = { width: 792, height: 405 } } = {}) {
  const profile = await mkdtemp(path.join(tmpdir(), 'lorvane-chromium-'));
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: CHROMIUM,
    headless: true,
    args: CHROMIUM_FLAGS,
    viewport,
  });
  return {
    context,
    async close() {
      await context.close().catch(() => {});
      await rm(profile, { recursive: true, force: true });
    },
  };
}

/// The program, a browser and its main window, loaded.
export async function openProgram({ viewport, prepare, args } = {}) {
  const program = await startProgram({ prepare, args });
  const browser = await launchBrowser({ viewport });
  const page = browser.context.pages()[0] || (await browser.context.newPage());
  const app = new App(program, browser, page);
  // What went wrong in the page, told when a wait for the window fails.
  page.on('pageerror', (e) => app.remember(`pageerror: ${e.message}`));
  page.on('console', (m) => { if (m.type() === 'error') app.remember(`console: ${m.text()}`); });
  await page.goto(program.url);
  await app.mainFrame();
  return app;
}

export class App {
  constructor(program, browser, page) {
    this.program = program;
    this.browser = browser;
    this.page = page;
    this.troubles = [];
  }

  remember(line) {
    this.troubles.push(line);
    if (this.troubles.length > 20) this.troubles.shift();
  }

  /// The windows and boxes on screen and the page's last errors: what a
  /// failed wait reports, so that a failure seen once can be read afterwards.
  async screenState() {
    const shown = await this.page.evaluate(() => ({
      forms: [...document.querySelectorAll('.lv-form')].map((f) => `${f.dataset.form}#${f.id}${f.closest('.lv-backdrop')?.style.opacity === '0' ? '(unseen)' : ''}`),
      boxes: [...document.querySelectorAll('.lv-box .lv-box-text')].map((b) => b.textContent),
      busy: !document.querySelector('.lv-busy')?.hidden,
    })).catch((e) => ({ unreadable: e.message }));
    return JSON.stringify({ ...shown, troubles: this.troubles });
  }

  /// The topmost box, waited for; a wait that fails says what was shown.
  async topBox() {
    const box = this.page.locator('.lv-box').last();
    try {
      await box.waitFor();
    } catch (e) {
      e.message += `\non screen: ${await this.screenState()}`;
      throw e;
    }
    return box;
  }

  /// The frame WebBrowser1 once the main page is in it.
  async mainFrame() {
    const handle = await this.page.waitForSelector('iframe#WebBrowser1');
    let frame = await handle.contentFrame();
    await frame.waitForSelector('#SoftName');
    return frame;
  }

  /// Clicks the element of that id in the main page.
  async clickCommand(id) {
    const frame = await this.mainFrame();
    await frame.click(`#${id}`);
  }

  /// Adds a link with href to the main page and clicks it (addresses the
  /// page does not carry itself).
  async clickAddress(href, target) {
    const frame = await this.mainFrame();
    await frame.evaluate(([h, t]) => {
      document.querySelector('#lnkTest')?.remove();
      const a = document.createElement('a');
      a.href = h;
      a.id = 'lnkTest';
      a.textContent = h;
      if (t) a.target = t;
      document.body.prepend(a);
    }, [href, target]);
    await frame.click('#lnkTest');
  }

  /// The topmost message box, waiting for it: { kind, caption, text }.
  async readBox() {
    const box = await this.topBox();
    return {
      kind: await box.getAttribute('data-box'),
      caption: await box.locator('.lv-caption').textContent(),
      text: await box.locator('.lv-box-text').textContent(),
    };
  }

  /// Clicks the button with that caption in the topmost box.
  async answerBox(caption) {
    const box = await this.topBox();
    const handle = await box.elementHandle();
    await box.locator('.lv-btn', { hasText: caption }).click();
    // On a heavily loaded machine a click was seen, rarely, not to reach the
    // box's button (the box stayed, nothing was sent): the same box still
    // open two seconds later is answered again. A page that reloads on the
    // answer takes the box with it.
    const stillOpen = () => handle.evaluate((e) => e.isConnected).catch(() => false);
    for (let waited = 0; await stillOpen(); waited += 100) {
      if (waited >= 30000) throw new Error(`the box stayed open after ${caption}`);
      if (waited > 0 && waited % 2000 === 0) {
        const again = await handle.$(`.lv-btn >> text="${caption}"`).catch(() => null);
        if (again) await again.click().catch(() => {});
      }
      await new Promise((r) => setTimeout(r, 100));
    }
  }

  /// No box is open.
  async boxCount() {
    return this.page.locator('.lv-box').count();
  }

  /// Calls an operation from the page, as a view would, returning the raw answer.
  async api(op, args = {}) {
    return this.page.evaluate(async ([o, a]) => {
      const r = await fetch(`/api/${o}`, { method: 'POST', headers: { 'Content-Type': 'application/json' }, body: JSON.stringify(a) });
      return { status: r.status, body: await r.json() };
    }, [op, args]);
  }

  async screenshot(name) {
    const dir = process.env.LORVANE_SHOTS;
    if (dir) await this.page.screenshot({ path: path.join(dir, `${name}.png`), animations: 'disabled' });
  }

  async close() {
    await this.browser.close();
    await this.program.stop();
    await rm(this.program.home, { recursive: true, force: true });
  }
}

/// The first 16 bytes of the installation's database file.
export async function dbHeader(home) {
  const buf = await readFile(path.join(home, 'Data', 'Maindb.db'));
  return buf.subarray(0, 16);
}

/// Replaces the bank of `home` by a small one built by lorvane-bank, with the
/// given application information (AppName, AppVersion, HomePage ...).
export async function buildBank(home, appInfo = {}) {
  const tool = BANK_TOOL;
  const src = await mkdtemp(path.join(tmpdir(), 'lorvane-src-'));
  const info = {
    AppName: '知行题苑', AppEName: 'LorvaneE2E', AppVersion: '2027版', DbVersion: '1.0',
    ErrInfoUrl: 'http://report.lorvane.example/errinfo', Email: 'support@lorvane.example',
    HomePage: 'http://www.lorvane.example/', ...appInfo,
  };
  const ini = ['[AppInfo]', ...Object.entries(info).map(([k, v]) => `${k} = ${v}`), '',
    '[Source 1]', 'Name = 练习题', '', '[Subject 1]', 'Name = 基础知识', '',
    '[Style 1]', 'Name = 单选题', 'Type = ATEST', 'Score = 1', 'Explain = 选择一个最合适的答案。', '',
    '[Chapter 1]', 'Source = 1', 'Subject = 1', 'Name = 第一章', 'File = chapters/01.txt', ''].join('\n');
  const chapter = ['== 1', 'Q: 一加一等于', 'A: 1', 'B: 2', 'Answer: B', ''].join('\n');
  await mkdir(path.join(src, 'chapters'));
  await writeFile(path.join(src, 'bank.ini'), ini);
  await writeFile(path.join(src, 'chapters', '01.txt'), chapter);
  const db = path.join(home, 'Data', 'Maindb.db');
  await rm(db, { force: true });
  await new Promise((resolve, reject) => execFile(tool, ['build', src, db], (err, out, errOut) =>
    (err ? reject(new Error(`${tool}: ${errOut || out}`)) : resolve())));
  await rm(src, { recursive: true, force: true });
}

/// One HTTP/1.1 GET sent exactly as written (no normalising of the path):
/// { status, headers (raw text), body (Buffer) }.
export function rawGet(port, target, headers = {}) {
  return new Promise((resolve, reject) => {
    const sock = net.connect(port, '127.0.0.1');
    const lines = [`GET ${target} HTTP/1.1`];
    const all = { Host: `127.0.0.1:${port}`, Connection: 'close', ...headers };
    for (const [k, v] of Object.entries(all)) if (v !== null) lines.push(`${k}: ${v}`);
    sock.write(`${lines.join('\r\n')}\r\n\r\n`);
    const chunks = [];
    sock.on('data', (d) => chunks.push(d));
    sock.on('error', reject);
    sock.on('end', () => {
      const buf = Buffer.concat(chunks);
      const split = buf.indexOf('\r\n\r\n');
      const head = buf.subarray(0, split).toString('latin1');
      resolve({ status: Number(head.split(' ')[1]), headers: head, body: buf.subarray(split + 4) });
    });
  });
}

export { writeFile };

/// A query on the running program's bank (its header is open while it runs):
/// sqlite3's plain output, trimmed.
export function sql(app, query) {
  return execFileSync('sqlite3', [path.join(app.program.home, 'Data', 'Maindb.db'), query], { encoding: 'utf8' }).trim();
}

/// Waits (up to 10 s) for fn() to hold; a page that is being replaced
/// counts as not yet. Fails naming what never happened.
export async function until(fn, what) {
  for (let i = 0; i < 200; i++) {
    if (await Promise.resolve().then(fn).catch(() => false)) return;
    await new Promise((r) => setTimeout(r, 50));
  }
  throw new Error(`never happened: ${what}`);
}

/// The test page inside a test window's frame, once its form is there.
export async function testFrame(win) {
  await win.waitFor();
  const frame = await (await win.locator('iframe#WebBrowser1').elementHandle()).contentFrame();
  await frame.waitForSelector('form#form1');
  return frame;
}
