// latency.mjs: how long a learner waits, measured in the real browser on
// generated banks. For each step, from the input event (its own timestamp in
// the page) to the result drawn on screen; beside it the server's part (the
// Server-Timing of the operations and pages the step fetched) and the floor,
// the bare SQL of the same step run by sqlite3 in the same run. A report only:
// it never fails the build.
//
//   node bench/latency.mjs            (LORVANE_BIN, LORVANE_HOME, LORVANE_BANK)
//   LORVANE_BENCH_SIZES=50000 LORVANE_BENCH_RUNS=1 node bench/latency.mjs
import { execFile } from 'node:child_process';
import { cp, mkdir, rm, stat } from 'node:fs/promises';
import http from 'node:http';
import path from 'node:path';
import { launchBrowser, startProgram } from '../tests/e2e/harness.mjs';

const BIN = process.env.LORVANE_BIN;
const HOME = process.env.LORVANE_HOME;
const BANK_TOOL = process.env.LORVANE_BANK || path.join(path.dirname(BIN || '.'), 'lorvane-bank');
const CACHE = process.env.LORVANE_BENCH_CACHE || path.join(path.dirname(BIN || '.'), 'bench-banks');
const SIZES = (process.env.LORVANE_BENCH_SIZES || '50000,200000').split(',').map(Number);
const RUNS = Number(process.env.LORVANE_BENCH_RUNS || 3);
const Viewport = { width: 1280, height: 800 };
const Chapter = 1;            // grown to 300 questions
const ChapterSize = 300;
const SavedTests = 2000;      // in the history, for the analysis window
const Keyword = '数据';
const ExamCounts = [30, 12, 12, 10, 8, 6, 11, 11];  // 100 over all eight styles

function run(cmd, args, input) {
  return new Promise((resolve, reject) => {
    const p = execFile(cmd, args, { maxBuffer: 256 << 20 }, (err, out, errOut) =>
      (err ? reject(new Error(`${cmd}: ${errOut || err.message}`)) : resolve(out)));
    if (input !== undefined) p.stdin.end(input);
  });
}

const sql = (db, script) => run('sqlite3', [db], script);
const median = (xs) => {
  const s = xs.filter((x) => x !== null && x !== undefined).sort((a, b) => a - b);
  return s.length ? s[Math.floor((s.length - 1) / 2)] : null;
};

// ---------------------------------------------------------------------------
// The banks: generated once and kept (build/bench-banks), with chapter 1 grown
// to 300 questions and 2,000 saved tests over 400 days.
// ---------------------------------------------------------------------------

async function prepareBank(questions) {
  await mkdir(CACHE, { recursive: true });
  const db = path.join(CACHE, `synth-${questions}.db`);
  try {
    await stat(db);
    return db;
  } catch { /* not built yet */ }
  const tmp = `${db}.tmp`;
  await rm(tmp, { force: true });
  await run(BANK_TOOL, ['synth', '--questions', String(questions), tmp, '--unlocked']);
  await sql(tmp, `
UPDATE [AllTest] SET [CptID]=${Chapter} WHERE [AllTestID] IN (SELECT [AllTestID] FROM [AllTest]
  WHERE [CptID]=${Chapter + 1} ORDER BY [AllTestID]
  LIMIT (${ChapterSize} - (SELECT COUNT(*) FROM [AllTest] WHERE [CptID]=${Chapter})));
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<${SavedTests})
INSERT INTO [History] SELECT i, '章节练习', 1, 1,
  date('2024-01-01', '+' || (i % 400) || ' days') || ' 09:00:00',
  date('2024-01-01', '+' || (i % 400) || ' days') || ' 09:05:00',
  -1, 1 + i % 4, 1, 20, i % 21, date('2024-01-01', '+' || (i % 400) || ' days') FROM n;
INSERT INTO [ReplyLog] SELECT [HistoryID], [HistoryID],
  (SELECT [AllTestID] FROM [AllTest] WHERE [AllTestID] >= [HistoryID] * 7 ORDER BY [AllTestID] LIMIT 1),
  'NoChildTable', 0, 'A', 'A', 20, [UserScore], 'TRUE' FROM [History];
`);
  await run('mv', [tmp, db]);
  return db;
}

// An installation of its own with the bank in it; reused by every run of
// that size (the program locks the header at its end, unlocks it at start).
async function prepareHome(questions) {
  const home = path.join(CACHE, `home-${questions}`);
  await rm(home, { recursive: true, force: true });
  await cp(HOME, home, { recursive: true });
  await cp(await prepareBank(questions), path.join(home, 'Data', 'Maindb.db'));
  await mkdir(path.join(home, '.runtime'), { recursive: true, mode: 0o700 });
  // One opening before the runs, as on any day after the first: the
  // notebook's tables are derived from the history on a bank's first
  // opening, and the day's automatic backup is made.
  const program = await startProgram({ home });
  const browser = await launchBrowser({ viewport: Viewport });
  try {
    const page = await browser.context.newPage();
    await page.goto(program.url);
    await shownAt(page, menuShown);
  } finally {
    await browser.close();
    await program.stop();
  }
  return home;
}

// ---------------------------------------------------------------------------
// Floors: the bare SQL of a step in sqlite3, its own "Run Time" summed.
// ---------------------------------------------------------------------------

const Tables = {  // Style.Type -> question table, its key, item table and its key
  ATEST: ['ATest', 'ATestID'], A3TEST: ['A3Test', 'A3TestID', 'A3TestItem', 'A3TestID'],
  BTEST: ['BTest', 'BTestID', 'BTestItem', 'BTestID'], XTEST: ['XTest', 'XTestID'],
  JDTEST: ['JDTest', 'JDTestID'], TKTEST: ['TKTest', 'TKTestID'], PDTEST: ['PDTest', 'PDTestID'],
};
// The columns a keyword is looked for in, per type.
const SearchColumns = {
  ATEST: 'B.Maintitle B.A B.B B.C B.D B.E B.F', XTEST: 'B.Maintitle B.A B.B B.C B.D B.E B.F',
  PDTEST: 'B.Maintitle B.A B.B', TKTEST: 'B.Maintitle B.Answer', JDTEST: 'B.Maintitle B.Answer',
  A3TEST: 'B.FrontTitle C.Maintitle C.A C.B C.C C.D C.E C.F',
  BTEST: 'B.Maintitle B.A B.B B.C B.D B.E B.F C.BTitle',
};

async function styles(db) {
  const out = await sql(db, 'SELECT [StyleID], [Type] FROM [Style] ORDER BY [StyleID];');
  return out.trim().split('\n').map((l) => {
    const [id, type] = l.split('|');
    return [Number(id), type.trim().toUpperCase()];
  });
}

async function timed(db, statements) {
  const out = await run('sqlite3', [db], `.timer on\n.output /dev/null\n${statements.join('\n')}\n`);
  let total = 0;
  for (const m of out.matchAll(/Run Time: real ([0-9.]+)/g)) total += Number(m[1]);
  return total * 1000;
}

async function floors(db) {
  const st = await styles(db);
  const chapter = [];
  for (const [id, type] of st) {
    const [table, key, items, itemKey] = Tables[type];
    chapter.push(`SELECT A.*, B.* FROM [AllTest] A INNER JOIN [${table}] B ON A.[TableID]=B.[${key}] WHERE A.[CptID]=${Chapter} AND A.[StyleID]=${id} ORDER BY A.[OrderID];`);
    if (items) chapter.push(`SELECT * FROM [${items}] WHERE [${itemKey}] IN (SELECT [TableID] FROM [AllTest] WHERE [CptID]=${Chapter} AND [StyleID]=${id}) ORDER BY [${itemKey}], [ItemOrder];`);
  }
  // One pass over the bank for every matching question, in paging order.
  const like = `'%${Keyword}%'`;
  const union = st.map(([id, type]) => {
    const [table, key, items, itemKey] = Tables[type];
    const cond = SearchColumns[type].split(' ').map((c) => `${c} LIKE ${like}`).join(' OR ');
    const join = items ? ` INNER JOIN [${items}] C ON B.[${key}]=C.[${itemKey}]` : '';
    return `SELECT A.[AllTestID], A.[StyleID], A.[SbjID] FROM [AllTest] A INNER JOIN [${table}] B ON A.[StyleID]=${id} AND A.[TableID]=B.[${key}]${join} WHERE ${cond}`;
  }).join(' UNION ');
  const search = [`SELECT * FROM (${union}) ORDER BY [StyleID], [AllTestID];`];
  // A uniform draw reads at least the ids of each style, then the rows drawn.
  const exam = [];
  st.forEach(([id, type], i) => {
    const [table, key, items, itemKey] = Tables[type];
    const drawn = `SELECT [TableID] FROM [AllTest] WHERE [StyleID]=${id} AND [AllTestID] % 97 = 0 LIMIT ${ExamCounts[i % 8]}`;
    exam.push(`SELECT [AllTestID] FROM [AllTest] WHERE [StyleID]=${id};`);
    exam.push(`SELECT * FROM [${table}] WHERE [${key}] IN (${drawn});`);
    if (items) exam.push(`SELECT * FROM [${items}] WHERE [${itemKey}] IN (${drawn}) ORDER BY [${itemKey}], [ItemOrder];`);
  });
  const analyse = [
    'SELECT DISTINCT A.[SbjID],A.[Subject] FROM [Subject] A INNER JOIN [AllTest] B ON A.[SbjID]=B.[SbjID] INNER JOIN [ReplyLog] C ON B.[AllTestID]=C.[AllTestID] ORDER BY A.[SbjID];',
    'SELECT 1.00*SUM([UserScore]),1.00*SUM([Score]),[ReplyDate] FROM [History] GROUP BY [ReplyDate];',
  ];
  return {
    chapter: await timed(db, chapter),
    search: await timed(db, search),
    exam: await timed(db, exam),
    analyse: await timed(db, analyse),
  };
}

// ---------------------------------------------------------------------------
// The browser side
// ---------------------------------------------------------------------------

// Every document notes its last input events (their own timestamps, on the
// shared clock) in the top window.
const InputStamps = `
for (const type of ['click', 'dblclick', 'keydown']) {
  addEventListener(type, (e) => {
    try { (top.__lvInput ||= {})[type] = performance.timeOrigin + e.timeStamp; } catch {}
  }, true);
}`;

// Resolves to the time (shared clock) of the animation frame at which test()
// first holds in the top document: that frame then draws it. A frame's
// document counts once parsed (readyState past "loading"); frames share the
// top page's thread, so script still busy with it delays the test too. Each
// test returns that time itself (the page's policy allows no eval to wrap it).
async function shownAt(page, test, arg) {
  const handle = await page.waitForFunction(test, arg, { polling: 'raf', timeout: 120000 });
  const t = await handle.jsonValue();
  await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => r())));
  return t;
}

class Session {
  constructor(program, browser, page) {
    this.program = program;
    this.browser = browser;
    this.page = page;
    this.timings = [];
    this.urls = [];
    browser.context.on('response', (r) => {
      const h = r.headers()['server-timing'];
      if (h) for (const m of h.matchAll(/dur=([0-9.]+)/g)) this.timings.push(Number(m[1]));
      this.urls.push(r.url());
    });
  }

  async reset() {
    await new Promise((r) => setTimeout(r, 100));
    this.timings = [];
    await this.page.evaluate(() => { globalThis.__lvInput = {}; });
  }

  // The Server-Timing of what was fetched since the last reset.
  async serverPart() {
    await new Promise((r) => setTimeout(r, 50));
    return this.timings.reduce((a, b) => a + b, 0);
  }

  // { shown, server } of a step whose input is of kind type.
  async measure(type, act, test, arg) {
    await this.reset();
    await act();
    const end = await shownAt(this.page, test, arg);
    const start = await this.page.evaluate((t) => globalThis.__lvInput[t], type);
    return { shown: end - start, server: await this.serverPart() };
  }

  menu() {
    return this.page.frameLocator('iframe#WebBrowser1');
  }

  form(name) {
    return this.page.locator(`.lv-form[data-form="${name}"]`);
  }
}

const menuShown = () => {
  const f = document.querySelector('iframe#WebBrowser1');
  const el = f && f.contentDocument && f.contentDocument.querySelector('#SoftName');
  return !!(el && el.getBoundingClientRect().height > 0) && performance.timeOrigin + performance.now();
};

async function openMain(program, browser, session) {
  const page = await browser.context.newPage();
  session.page = page;
  session.timings = [];
  await page.goto(program.url);
  const end = await shownAt(page, menuShown);
  const start = await page.evaluate(() => performance.timeOrigin);
  return { page, shown: end - start };
}

// The browser's floor of a step: the same page bytes, with their stylesheets
// and pictures from the same Menu/ folder, in a frame of a bare page served
// by a bare server; what is left above it is the program's part (its
// scripts, its operations, its server). Frames maps a path to the page it
// serves; "/?f=PATH" is the bare page framing it.
const MimeTypes = { '.css': 'text/css', '.js': 'text/javascript', '.svg': 'image/svg+xml', '.png': 'image/png', '.gif': 'image/gif' };

async function startFloor(home, frames) {
  const { readFile } = await import('node:fs/promises');
  const menuDir = path.join(home, 'Menu');
  const server = http.createServer(async (req, res) => {
    const url = new URL(req.url, 'http://127.0.0.1');
    if (url.pathname === '/') {
      res.setHeader('Content-Type', 'text/html; charset=utf-8');
      res.setHeader('Cache-Control', 'no-store');
      res.end('<!DOCTYPE html><html lang="zh-CN"><head><meta charset="utf-8"><link rel="stylesheet" href="/menu/css/app.css"></head>'
        + `<body class="lv-window"><iframe id="WebBrowser1" src="${url.searchParams.get('f')}" style="border:0;width:100vw;height:100vh"></iframe></body></html>`);
      return;
    }
    if (frames[url.pathname] !== undefined) {
      res.setHeader('Content-Type', 'text/html; charset=utf-8');
      res.setHeader('Cache-Control', 'no-store');
      res.end(frames[url.pathname]);
      return;
    }
    const rel = decodeURIComponent(url.pathname.replace(/^\/menu\//, ''));
    if (rel.includes('..')) { res.statusCode = 404; res.end(); return; }
    try {
      const data = await readFile(path.join(menuDir, rel));
      res.setHeader('Content-Type', MimeTypes[path.extname(rel)] || 'application/octet-stream');
      res.setHeader('Cache-Control', 'no-cache');
      res.end(data);
    } catch {
      res.statusCode = 404;
      res.end();
    }
  });
  await new Promise((r) => server.listen(0, '127.0.0.1', r));
  return { url: `http://127.0.0.1:${server.address().port}/`, close: () => new Promise((r) => server.close(r)) };
}

// A page as the program serves it, without the script it puts in.
async function pageBytes(page, url) {
  const html = await page.evaluate(async (u) => (await fetch(u)).text(), url);
  return html.replace(/<script type="module" src="[^"]*\/js\/frame\.js"><\/script>/, '');
}

// { startCold, startWarm, chapter }: the main page in a fresh profile, then
// in a second tab; the chapter page in a third.
async function browserFloors(home, menuHtml, chapterHtml) {
  const floor = await startFloor(home, { '/menu-page': menuHtml, '/chapter-page': chapterHtml });
  const browser = await launchBrowser({ viewport: Viewport });
  const framed = () => {
    const f = document.querySelector('iframe#WebBrowser1');
    const d = f && f.contentDocument;
    const el = d && d.readyState !== 'loading' && d.querySelector('#SoftName, form[name="form1"]');
    return !!(el && el.getBoundingClientRect().height > 0) && performance.timeOrigin + performance.now();
  };
  try {
    const shown = async (frame) => {
      const page = await browser.context.newPage();
      await page.goto(`${floor.url}?f=${frame}`);
      const end = await shownAt(page, framed);
      const start = await page.evaluate(() => performance.timeOrigin);
      await page.close();
      return end - start;
    };
    const startCold = await shown('/menu-page');
    const startWarm = await shown('/menu-page');
    return { startCold, startWarm, chapter: chapterHtml === undefined ? null : await shown('/chapter-page') };
  } finally {
    await browser.close();
    await floor.close();
  }
}

async function chapterPath(db) {
  const out = await sql(db, `SELECT S.[Source], J.[Subject], C.[Chapter] FROM [Chapter] C
    INNER JOIN [Source] S ON S.[SrcID]=C.[SrcID] INNER JOIN [Subject] J ON J.[SbjID]=C.[SbjID] WHERE C.[CptID]=${Chapter};`);
  return out.trim().split('|');
}

async function oneRun(home, names) {
  const r = {};
  const t0 = performance.now();
  const program = await startProgram({ home });
  r.process = performance.now() - t0;
  const browser = await launchBrowser({ viewport: Viewport });
  await browser.context.addInitScript(InputStamps);
  try {
    const s = new Session(program, browser, null);
    const first = await openMain(program, browser, s);
    r.startCold = first.shown;
    r.startColdServer = await s.serverPart();
    await first.page.close();
    const warm = await openMain(program, browser, s);
    r.startWarm = warm.shown;
    r.startWarmServer = await s.serverPart();
    const menuHtml = await pageBytes(warm.page, await warm.page.evaluate(() => document.querySelector('iframe#WebBrowser1').src));

    // Chapter practice: the tree down to the chapter, then the double click.
    const [source, subject, chapter] = names;
    await s.menu().locator('#mnuChapterTest').click();
    const win = s.form('TfrmChapter');
    const item = (scope, text) => scope.locator('.ch-item', { has: s.page.locator(`> .ch-node .ch-text:text-is("${text}")`) }).first();
    await win.locator('#TreeView1 .ch-node').first().waitFor();
    // Each click redraws the tree: open the source, then the subject, each
    // only when it is still closed.
    const src = item(win.locator('#TreeView1'), source);
    if (!(await item(src, subject).isVisible())) await src.locator('> .ch-node').click();
    const sub = item(src, subject);
    await sub.waitFor();
    if (!(await item(sub, chapter).isVisible())) await sub.locator('> .ch-node').click();
    const chap = item(sub, chapter);
    await chap.waitFor();
    // Selected first, so that the double click's own presses redraw nothing
    // under the pointer.
    await chap.locator('> .ch-node').click();
    await item(sub, chapter).and(s.page.locator('[aria-selected="true"]')).waitFor();
    const docked = () => {
      const f = document.querySelector('.lv-form[data-form="TfrmChapter"] #Panel3 iframe#WebBrowser1');
      const d = f && f.contentDocument;
      return !!(d && d.readyState !== 'loading' && d.querySelector('form[name="form1"]')) && performance.timeOrigin + performance.now();
    };
    const c = await s.measure('dblclick', () => chap.locator('> .ch-node').dblclick(), docked);
    r.chapter = c.shown;
    r.chapterServer = c.server;
    r.answers = await s.page.evaluate(() => document.querySelector('.lv-form[data-form="TfrmChapter"] #Panel3 iframe#WebBrowser1')
      .contentDocument.querySelectorAll('input[type="hidden"][name$="_Answer"]').length);
    r.pageURL = s.urls.filter((u) => u.includes('/page/')).pop();
    const chapterHtml = await pageBytes(s.page, r.pageURL);

    // Marking: 批阅试题 to the result window's table.
    const resultShown = () => {
      const f = document.querySelector('.lv-form[data-form="TfrmTest_Result"] iframe#WebBrowser1');
      const d = f && f.contentDocument;
      return !!(d && d.readyState !== 'loading' && d.querySelector('table')) && performance.timeOrigin + performance.now();
    };
    const m = await s.measure('click', () => win.locator('#Panel3 #btnOK').click(), resultShown);
    r.mark = m.shown;
    r.markServer = m.server;
    const result = s.form('TfrmTest_Result');
    await result.locator('#btnCancel').click();
    await s.page.locator('.lv-box .lv-btn', { hasText: '否' }).click();
    await result.waitFor({ state: 'detached' });
    await win.locator('.lv-close').first().click();
    await s.page.locator('.lv-box .lv-btn', { hasText: '是' }).click();
    await win.waitFor({ state: 'detached' });

    // The analysis window with its chart.
    const charted = () => {
      const w = document.querySelector('.lv-form[data-form="TfrmAnalyse"]');
      const canvas = w && w.querySelector('#Chart1');
      const chart = canvas && globalThis.Chart && globalThis.Chart.getChart(canvas);
      return !!(chart && w.querySelector('#lvRightRate tbody tr')) && performance.timeOrigin + performance.now();
    };
    const a = await s.measure('click', () => s.menu().locator('#mnuAnalyse').click(), charted);
    r.analyse = a.shown;
    r.analyseServer = a.server;
    await s.form('TfrmAnalyse').locator('#btnCancel').click();
    await s.form('TfrmAnalyse').waitFor({ state: 'detached' });

    // Search: Enter in the dialog to the first row of the results.
    await s.menu().locator('#mnuFindTest').click();
    const find = s.form('TfrmTest_Find');
    await find.locator('#edtKeyWord:focus').waitFor();
    await find.locator('#edtKeyWord').fill(Keyword);
    const found = () => !!document.querySelector('.lv-form[data-form="TfrmTest_FindShow"] #lvFindTest .tl-row') && performance.timeOrigin + performance.now();
    const f = await s.measure('keydown', () => s.page.keyboard.press('Enter'), found);
    r.search = f.shown;
    r.searchServer = f.server;
    await s.form('TfrmTest_FindShow').locator('.lv-close').first().click();
    await s.form('TfrmTest_FindShow').waitFor({ state: 'detached' });

    // A 100-question exam over all styles.
    await s.menu().locator('#mnuSimulateExam').click();
    const exam = s.form('TfrmSimulateExam');
    await exam.locator('#edtStyle1').waitFor();
    for (let i = 0; i < 8; i++) {
      const box = exam.locator(`#edtStyle${i + 1}`);
      if (await box.count()) await box.fill(String(ExamCounts[i]));
    }
    const examShown = () => {
      const f = document.querySelector('.lv-form[data-form="TfrmTest"] iframe#WebBrowser1');
      const d = f && f.contentDocument;
      return !!(d && d.readyState !== 'loading' && d.querySelector('form#form1')) && performance.timeOrigin + performance.now();
    };
    const e = await s.measure('click', () => exam.locator('#btnOK').click(), examShown);
    r.exam = e.shown;
    r.examServer = e.server;

    r.transport = await transport(program, s, r.pageURL);
    r.floor = await floors(path.join(home, 'Data', 'Maindb.db'));
    r.browserFloor = await browserFloors(home, menuHtml, chapterHtml);
  } finally {
    await browser.close();
    await program.stop();
  }
  return r;
}

// ---------------------------------------------------------------------------
// The same addresses fetched three ways, and once more with the validator.
// ---------------------------------------------------------------------------

function fetchTimed(port, target, headers) {
  return new Promise((resolve, reject) => {
    const t0 = performance.now();
    const req = http.get({ host: '127.0.0.1', port, path: target, headers: { Host: `127.0.0.1:${port}`, ...headers }, agent: false }, (res) => {
      let bytes = 0;
      res.on('data', (d) => { bytes += d.length; });
      res.on('end', () => resolve({ ms: performance.now() - t0, status: res.statusCode, bytes, etag: res.headers.etag }));
    });
    req.on('error', reject);
  });
}

async function transport(program, s, pageURL) {
  const cookies = await s.browser.context.cookies();
  const cookie = cookies.map((c) => `${c.name}=${c.value}`).join('; ');
  const targets = {
    chart: '/menu/js/lib/chart.umd.js',
    page: pageURL && new URL(pageURL).pathname,
  };
  const out = {};
  for (const [name, target] of Object.entries(targets)) {
    if (!target) continue;
    const row = {};
    for (const enc of ['br', 'gzip', 'identity']) {
      const r = await fetchTimed(program.port, target, { Cookie: cookie, 'Accept-Encoding': enc });
      row[enc] = r.ms;
      if (enc === 'identity') row.bytes = r.bytes;
      row.etag = r.etag;
      row.status = r.status;
    }
    row.revalidate = row.etag
      ? (await fetchTimed(program.port, target, { Cookie: cookie, 'If-None-Match': row.etag })).ms
      : null;
    out[name] = row;
  }
  return out;
}

// ---------------------------------------------------------------------------
// The report
// ---------------------------------------------------------------------------

// Padding by display width: a Chinese character takes two columns.
const width = (t) => [...t].reduce((n, c) => n + (c.codePointAt(0) > 0x2e80 ? 2 : 1), 0);
const padEnd = (t, n) => t + ' '.repeat(Math.max(0, n - width(t)));
const fmt = (x) => (x === null || x === undefined || Number.isNaN(x) ? '—' : x >= 100 ? x.toFixed(0) : x.toFixed(1));
const ratio = (a, b) => (a === null || b === null || !b ? '—' : `${(a / b).toFixed(1)}×`);

function report(size, runs) {
  const m = (f) => median(runs.map(f));
  const answers = m((r) => r.answers);
  const rows = [
    ['program started → address printed', m((r) => r.process), null, null],
    ['address opened → main page painted (fresh profile)', m((r) => r.startCold), m((r) => r.startColdServer), null],
    ['address opened → main page painted (second window)', m((r) => r.startWarm), m((r) => r.startWarmServer), null],
    [`double-click a ${ChapterSize}-question chapter → page shown`, m((r) => r.chapter), m((r) => r.chapterServer), m((r) => r.floor.chapter)],
    [`批阅试题 on ${answers} answers → result shown`, m((r) => r.mark), m((r) => r.markServer), null],
    [`analysis window, ${SavedTests} tests → chart shown`, m((r) => r.analyse), m((r) => r.analyseServer), m((r) => r.floor.analyse)],
    [`search "${Keyword}" → results shown`, m((r) => r.search), m((r) => r.searchServer), m((r) => r.floor.search)],
    ['100-question exam → test shown', m((r) => r.exam), m((r) => r.examServer), m((r) => r.floor.exam)],
  ];
  const w = 52;
  console.log(`\nLearner latency on a ${size}-question bank (ms, median of ${runs.length} run${runs.length > 1 ? 's' : ''})`);
  console.log(`${'step'.padEnd(w)} ${'shown'.padStart(8)} ${'server'.padStart(8)} ${'floor'.padStart(8)} ${'shown/floor'.padStart(12)} ${'server/floor'.padStart(13)}`);
  for (const [name, shown, server, floor] of rows) {
    console.log(`${padEnd(name, w)} ${fmt(shown).padStart(8)} ${fmt(server).padStart(8)} ${fmt(floor).padStart(8)} ${ratio(shown, floor).padStart(12)} ${ratio(server, floor).padStart(13)}`);
  }
  console.log(`\nThe browser's own part: the same page bytes framed by a bare page from a bare server`);
  console.log(`${'step'.padEnd(w)} ${'shown'.padStart(8)} ${'bare'.padStart(8)} ${'shown/bare'.padStart(12)}`);
  for (const [name, shown, bare] of [
    ['main page painted (fresh profile)', m((r) => r.startCold), m((r) => r.browserFloor.startCold)],
    ['main page painted (second window)', m((r) => r.startWarm), m((r) => r.browserFloor.startWarm)],
    [`${ChapterSize}-question chapter page shown`, m((r) => r.chapter), m((r) => r.browserFloor.chapter)],
  ]) console.log(`${padEnd(name, w)} ${fmt(shown).padStart(8)} ${fmt(bare).padStart(8)} ${ratio(shown, bare).padStart(12)}`);
  console.log(`\nTransport (ms for one GET by Accept-Encoding; 304: the same with its validator)`);
  console.log(`${'address'.padEnd(w)} ${'br'.padStart(8)} ${'gzip'.padStart(8)} ${'none'.padStart(8)} ${'304'.padStart(8)} ${'KB'.padStart(8)}`);
  for (const name of ['chart', 'page']) {
    const t = (k) => m((r) => r.transport[name] && r.transport[name][k]);
    const label = name === 'chart' ? 'js/lib/chart.umd.js' : `chapter page (${ChapterSize} questions)`;
    console.log(`${padEnd(label, w)} ${fmt(t('br')).padStart(8)} ${fmt(t('gzip')).padStart(8)} ${fmt(t('identity')).padStart(8)} ${fmt(t('revalidate')).padStart(8)} ${fmt(t('bytes') / 1024).padStart(8)}`);
  }
}

async function main() {
  if (!BIN || !HOME) throw new Error('LORVANE_BIN and LORVANE_HOME must be set');
  for (const size of SIZES) {
    // Read before the program's first opening locks the bank's header.
    const names = await chapterPath(await prepareBank(size));
    const home = await prepareHome(size);
    const runs = [];
    for (let i = 0; i < RUNS; i++) {
      try {
        runs.push(await oneRun(home, names));
      } catch (err) {
        console.error(`run ${i + 1} on ${size} questions failed: ${err.stack || err}`);
      }
    }
    if (runs.length) report(size, runs);
    await rm(home, { recursive: true, force: true });
  }
}

main().catch((err) => {
  // A report, not a check: say what went wrong and leave the build alone.
  console.error(`latency report failed: ${err.stack || err}`);
});
