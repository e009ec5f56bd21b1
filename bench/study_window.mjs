// study_window.mjs: the server's time of the analysis window and its pages
// beside the line (mastery map, weakest chapters, exam plan with forecast)
// and of the main page's plan line, on a generated bank with 2,000 saved
// tests of 20 questions each over 200 days (40,000 replies). The figures are
// the operations' own Server-Timing, median and worst of several runs. A
// report only: it never fails the build.
//
//   node bench/study_window.mjs          (LORVANE_BIN, LORVANE_HOME)
//   STUDY_QUESTIONS=20000 STUDY_RUNS=7 node bench/study_window.mjs
//   STUDY_KEEP=1 keeps the generated installation and prints where it is.
import { execFile } from 'node:child_process';
import { cp, mkdir, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { launchBrowser, startProgram } from '../tests/e2e/harness.mjs';

const BIN = process.env.LORVANE_BIN;
const HOME = process.env.LORVANE_HOME;
const BANK_TOOL = process.env.LORVANE_BANK || path.join(path.dirname(BIN || '.'), 'lorvane-bank');
const QUESTIONS = Number(process.env.STUDY_QUESTIONS || 20000);
const RUNS = Number(process.env.STUDY_RUNS || 7);
const Tests = 2000;
const PerTest = 20;

function run(cmd, args, input) {
  return new Promise((resolve, reject) => {
    const p = execFile(cmd, args, { maxBuffer: 64 << 20 }, (err, out, errOut) =>
      (err ? reject(new Error(`${cmd}: ${errOut || err.message}`)) : resolve(out)));
    if (input !== undefined) p.stdin.end(input);
  });
}

// 2,000 tests, each of 20 questions taken in the bank's order from a place
// that moves through the bank, about two in three answered right; the marks
// on AllTest as the saving of those tests leaves them.
async function prepareHome() {
  const home = path.join(tmpdir(), `lorvane-study-bench-${process.pid}`);
  await rm(home, { recursive: true, force: true });
  await cp(HOME, home, { recursive: true });
  const db = path.join(home, 'Data', 'Maindb.db');
  await rm(db, { force: true });
  await run(BANK_TOOL, ['synth', '--questions', String(QUESTIONS), db, '--unlocked']);
  await run('sqlite3', [db], `
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<${Tests})
INSERT INTO [History] SELECT i, '章节练习', ${PerTest}, 13,
  date('now', '-' || (200 - i / 10) || ' days') || ' 09:00:00',
  date('now', '-' || (200 - i / 10) || ' days') || ' 09:' || printf('%02d', i % 10 * 5) || ':00',
  -1, -1, 2, ${PerTest}, 13, date('now', '-' || (200 - i / 10) || ' days') FROM n;
WITH RECURSIVE k(j) AS (SELECT 0 UNION ALL SELECT j+1 FROM k WHERE j<${PerTest - 1}),
ids AS (SELECT [AllTestID], ROW_NUMBER() OVER (ORDER BY [AllTestID]) - 1 AS rn FROM [AllTest]),
total AS (SELECT COUNT(*) AS c FROM [AllTest])
INSERT INTO [ReplyLog] SELECT h.[HistoryID] * ${PerTest} + k.j, h.[HistoryID], ids.[AllTestID], 'NoChildTable', 0,
  'A', CASE WHEN (h.[HistoryID] + k.j) % 3 = 0 THEN 'B' ELSE 'A' END, 1,
  CASE WHEN (h.[HistoryID] + k.j) % 3 = 0 THEN 0 ELSE 1 END,
  CASE WHEN (h.[HistoryID] + k.j) % 3 = 0 THEN 'FALSE' ELSE 'TRUE' END
FROM [History] h, k, total JOIN ids ON ids.rn = (h.[HistoryID] * 7 + k.j) % (total.c * 2 / 3);
UPDATE [AllTest] SET [TestedNum] = (SELECT COUNT(*) FROM [ReplyLog] R WHERE R.[AllTestID]=[AllTest].[AllTestID]),
  [IsRight] = COALESCE((SELECT R.[IsRight] FROM [ReplyLog] R WHERE R.[AllTestID]=[AllTest].[AllTestID]
    ORDER BY R.[HistoryID] DESC LIMIT 1), 'FALSE');
`);
  await mkdir(path.join(home, '.runtime'), { recursive: true, mode: 0o700 });
  return home;
}

function stats(xs) {
  const s = [...xs].sort((a, b) => a - b);
  return { median: s[Math.floor((s.length - 1) / 2)], worst: s[s.length - 1] };
}

async function main() {
  if (!BIN || !HOME) throw new Error('set LORVANE_BIN and LORVANE_HOME');
  const home = await prepareHome();
  const counts = (await run('sqlite3', [path.join(home, 'Data', 'Maindb.db'),
    'SELECT (SELECT COUNT(*) FROM History),(SELECT COUNT(*) FROM ReplyLog),(SELECT COUNT(*) FROM AllTest)']))
    .trim().split('|');
  const program = await startProgram({ home });
  const browser = await launchBrowser();
  try {
    const page = browser.context.pages()[0] || (await browser.context.newPage());
    await page.goto(program.url);
    // The main page first: its own operations (the notebook derived from the
    // replies, the plan line) would otherwise hold the lock the first
    // measured operation waits for.
    const frame = await (await page.waitForSelector('iframe#WebBrowser1')).contentFrame();
    await frame.waitForSelector('#lnkTodayPlan');
    await page.waitForTimeout(500);
    // One operation as a view calls it: its answer and its server time.
    const op = (name, args = {}) => page.evaluate(async ([o, a]) => {
      const r = await fetch(`/api/${o}`, { method: 'POST', headers: { 'Content-Type': 'application/json' }, body: JSON.stringify(a) });
      const timing = r.headers.get('Server-Timing') || '';
      const m = timing.match(/dur=([\d.]+)/);
      return { body: await r.json(), ms: m ? Number(m[1]) : null };
    }, [name, args]);
    const exam = new Date(Date.now() + 60 * 86400000).toISOString().slice(0, 10);
    const rows = { open: [], study: [], plan: [], caption: [] };
    for (let i = 0; i < RUNS; i++) {
      const open = await op('OpenAnalysis');
      const window = open.body.result.window;
      rows.open.push(open.ms);
      const study = await op('analyse.study', { window, reload: true });
      rows.study.push(study.ms);
      const plan = await op('analyse.plan', { window, date: exam, target: '70' });
      rows.plan.push(plan.ms);
      // The plan was just stored: the main page's line is read again.
      rows.caption.push((await op('analyse.plancaption')).ms);
      await op('form.close', { window });
    }
    const names = {
      open: 'open the window (line of daily rates)',
      study: 'read the map, weakest chapters and plan',
      plan: 'store the exam date and read the pages again',
      caption: 'main page line after a change',
    };
    console.log(`bank: ${counts[2]} questions, ${counts[0]} saved tests, ${counts[1]} replies; ${RUNS} runs`);
    console.log('server time (Server-Timing), ms     median   worst');
    for (const [k, v] of Object.entries(rows)) {
      const s = stats(v);
      console.log(`${names[k].padEnd(46)} ${String(s.median.toFixed(1)).padStart(7)} ${String(s.worst.toFixed(1)).padStart(7)}`);
    }
    const s = stats(rows.open.map((o, i) => o + rows.study[i]));
    console.log(`${'window with its pages (open + study)'.padEnd(46)} ${String(s.median.toFixed(1)).padStart(7)} ${String(s.worst.toFixed(1)).padStart(7)}`);
  } finally {
    await browser.close();
    await program.stop();
    if (process.env.STUDY_KEEP) console.log(`kept: ${home}`);
    else await rm(home, { recursive: true, force: true });
  }
}

main().catch((e) => {
  console.error(e.message);
  process.exitCode = 0; // a report only
});
