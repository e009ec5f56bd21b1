// stress.mjs: kills the real program with SIGKILL in the middle of saving a
// marked test, of restoring a backup and of storing an exam date, and the
// bank tool in the middle of importing questions into the bank, again and
// again. After every kill the program is the first to open the bank again,
// as the learner's next start would: it must start without calling the bank
// damaged; then the learner's data must be either fully stored or not stored
// at all, and the bank (and every automatic backup) must pass PRAGMA
// integrity_check.
//
//   LORVANE_BIN=build/lorvane LORVANE_HOME=build/home node scripts/stress.mjs [RUNS]
//
// The bank is a generated one of 2,000 questions (chapters of 250), so a
// save and a restore last long enough for a kill to land inside them. The
// moment of each kill is drawn at random from a window that starts as the
// time a save or restore takes when it is left alone and then follows the
// runs: shorter after a run that finished, longer after one that had not
// begun, so the kills keep landing inside the work on a busy machine too.
// Exit status 1 when any run left partial data or a failed integrity check.
import { execFile, spawn } from 'node:child_process';
import { rm } from 'node:fs/promises';
import { existsSync, readdirSync, readFileSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { copyHome, startProgram } from '../tests/e2e/harness.mjs';

const RUNS = Number(process.argv[2] || process.env.STRESS_RUNS || 40);
const BANK_TOOL = path.join(path.dirname(process.env.LORVANE_BIN || ''), 'lorvane-bank');

function run(file, args) {
  return new Promise((resolve, reject) => execFile(file, args, { maxBuffer: 64 << 20 }, (err, out, errOut) => {
    if (err) reject(new Error(`${file} ${args.join(' ')}: ${errOut || err.message}`));
    else resolve(out.trim());
  }));
}

// SQL through the sqlite3 shell, used only while the program runs on the
// bank: after a kill the program has opened it first.
const sql = (db, text) => run('sqlite3', [db, text]);

// Every learner value a save or a restore changes, as one text (LastCptID
// is left out: a restore keeps the bank's own).
const LearnerSQL = `
  SELECT 'H', * FROM History ORDER BY HistoryID; SELECT 'R', * FROM ReplyLog ORDER BY ReplyLogID;
  SELECT 'N', * FROM UserNote; SELECT 'E', * FROM ReportError; SELECT 'S', TestBgColor FROM UserSetting;
  SELECT 'A', AllTestID, TestedNum, IsFav, Star, UserNoteID, IsRight FROM AllTest
    WHERE TestedNum>0 OR IsFav='TRUE' OR Star>0 OR IsRight='TRUE' ORDER BY AllTestID;
  SELECT 'C', CptID, TestedNum FROM Chapter ORDER BY CptID; SELECT 'Y', StyleID, Score FROM Style ORDER BY StyleID;`;

// One running program and a session with it (the per-run secret as a cookie).
async function open(home) {
  const program = await startProgram({ home });
  const first = await fetch(program.url, { redirect: 'manual' });
  const cookie = (first.headers.get('set-cookie') || '').split(';')[0];
  if (!cookie) throw new Error('no session cookie');
  const headers = { 'Content-Type': 'application/json', Cookie: cookie, Origin: program.origin };
  return {
    program,
    async api(op, args = {}) {
      const r = await fetch(`${program.origin}/api/${op}`, { method: 'POST', headers, body: JSON.stringify(args) });
      const body = await r.json();
      if (r.status !== 200 || body.error) throw new Error(`${op}: ${r.status} ${JSON.stringify(body).slice(0, 300)}`);
      return body;
    },
    async get(url) {
      const r = await fetch(`${program.origin}${url}`, { headers: { Cookie: cookie } });
      return r.text();
    },
    post(op, args) {
      // Not awaited by the caller: the answer may never come.
      return fetch(`${program.origin}/api/${op}`, { method: 'POST', headers, body: JSON.stringify(args) })
        .then((r) => r.status, () => 'killed');
    },
  };
}

const decode = (s) => s.replace(/&quot;/g, '"').replace(/&lt;/g, '<').replace(/&gt;/g, '>').replace(/&#39;/g, "'")
  .replace(/&amp;/g, '&');

// The form body a learner's browser posts for the page: every question
// answered with its right answer.
function postedBody(html) {
  const parts = [];
  for (const m of html.matchAll(/<input name="([^"]+)_Answer" type="hidden" value="([^"]*)">/g)) {
    const [, id, raw] = m;
    const answer = decode(raw);
    const replies = /^[A-F]+$/.test(answer) ? [...answer] : [answer];
    for (const r of replies) parts.push(`${encodeURIComponent(`${id}_Reply`)}=${encodeURIComponent(r)}`);
    parts.push(`${encodeURIComponent(`${id}_Answer`)}=${encodeURIComponent(answer)}`);
  }
  return parts.join('&');
}

// A chapter practice opened and marked, waiting for its save.
async function markedTest(s, cptid) {
  const r = await s.api('test.openchapter', { cptid });
  const window = r.result.window;
  const load = r.actions.find((a) => a.kind === 'load');
  const html = await s.get(new URL(load.url, s.program.origin).pathname);
  await s.api('test.navigate', { window, url: '', postData: postedBody(html) });
  return window;
}

async function kill(s) {
  s.program.proc.kill('SIGKILL');
  await s.program.exited;
}

// An exam date Days after a month from now, "yyyy-mm-dd".
function examDate(days) {
  const d = new Date(Date.now() + (30 + days) * 86400000);
  return `${d.getFullYear()}-${String(d.getMonth() + 1).padStart(2, '0')}-${String(d.getDate()).padStart(2, '0')}`;
}

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// The bank and every automatic backup pass the integrity check.
async function intact(home) {
  const db = path.join(home, 'Data', 'Maindb.db');
  const files = [db];
  const dir = path.join(home, 'Data', 'Backups');
  try {
    for (const f of readdirSync(dir)) if (/^auto-\d{8}-\d{6}(-import)?\.bib$/.test(f)) files.push(path.join(dir, f));
  } catch { /* no backups yet */ }
  for (const f of files) {
    const r = await sql(f, 'PRAGMA integrity_check;').catch((e) => e.message);
    if (r !== 'ok') {
      console.error(`  integrity: ${f}: ${r.split('\n')[0]}`);
      return false;
    }
  }
  return true;
}

function tally(name) {
  return { name, runs: 0, full: 0, none: 0, partial: 0, broken: 0, refused: 0, journals: 0 };
}

// The program started on the bank a kill left, and its main window opened:
// null (counted as a refused start) when it calls the bank damaged or does
// not start.
async function restart(home, t) {
  // How often the kill left a journal for the start to roll back.
  if (existsSync(path.join(home, 'Data', 'Maindb.db-journal'))) t.journals += 1;
  try {
    const s = await open(home);
    const main = await s.api('main.open');
    if (!main.result.fault) return s;
    console.error(`  start refused: ${main.result.fault.message} ${main.result.fault.cause}`);
    await s.program.stop();
  } catch (e) {
    console.error(`  start failed: ${e.message.split('\n')[0]}`);
  }
  t.refused += 1;
  return null;
}

// The window the kills are drawn from.
function killWindow(ms) {
  let hi = ms * 1.2;
  return {
    draw: () => Math.random() * hi,
    after(finished) { hi = Math.max(5, hi * (finished ? 0.85 : 1.15)); },
  };
}

function report(t) {
  console.log(`kill -9 during ${t.name}: runs ${t.runs}, fully stored ${t.full}, not stored ${t.none}, `
    + `partial ${t.partial}, integrity failures ${t.broken}, starts refused ${t.refused} `
    + `(a journal was left for the start ${t.journals} times)`);
}

async function main() {
  const home = await copyHome(async (h) => {
    const db = path.join(h, 'Data', 'Maindb.db');
    await rm(db, { force: true });
    await run(BANK_TOOL, ['synth', '--questions', '2000', db]);
  });
  const db = path.join(home, 'Data', 'Maindb.db');
  const chapters = 8;
  const saves = tally('save');
  const restores = tally('restore');
  const plans = tally('exam-date write');
  const imports = tally('import');
  const all = [saves, restores, plans, imports];
  let s = null;
  try {
    // How long a save and a restore take when nobody interrupts them, and
    // two backups of different data to restore in turn.
    s = await open(home);
    let t0 = performance.now();
    await s.api('test.save', { window: await markedTest(s, 1) }).then(() => {});
    const saveMs = performance.now() - t0;
    const bib = [path.join(home, 'x.bib'), path.join(home, 'y.bib')];
    for (const [i, file] of bib.entries()) {
      if (i) await s.api('test.save', { window: await markedTest(s, 2) });
      const w = (await s.api('OpenBackupDialog')).result.window;
      await s.api('backdata.ok', { window: w, edtFileName: file });
    }
    const prints = [];
    let restoreMs = 0;
    for (const file of bib) {
      const w = (await s.api('OpenRestoreDialog')).result.window;
      t0 = performance.now();
      await s.api('backdata.ok', { window: w, edtFileName: file });
      restoreMs = Math.max(restoreMs, performance.now() - t0);
      prints.push(await sql(db, LearnerSQL));
    }
    t0 = performance.now();
    const stored = await s.api('analyse.plan', { window: (await s.api('OpenAnalysis')).result.window, date: examDate(0), target: '80' });
    if (stored.aborted) throw new Error(`the exam date was refused: ${stored.info}`);
    const planMs = performance.now() - t0;
    await s.program.stop();
    // A restore right after a start (as every run below does) is slower: it
    // also makes the automatic backup of the start.
    s = await open(home);
    {
      const w = (await s.api('OpenRestoreDialog')).result.window;
      t0 = performance.now();
      await s.api('backdata.ok', { window: w, edtFileName: bib[1] });
      restoreMs = Math.max(restoreMs, performance.now() - t0);
    }
    console.log(`one save takes ${saveMs.toFixed(0)} ms, one restore ${restoreMs.toFixed(0)} ms, `
      + `one exam-date write ${planMs.toFixed(0)} ms; ${RUNS} runs each`);

    const saveKill = killWindow(saveMs);
    for (let i = 0; i < RUNS; i += 1) {
      const cptid = 1 + (i % chapters);
      const window = await markedTest(s, cptid);
      const before = await sql(db, 'SELECT COUNT(*) FROM History; SELECT MAX(HistoryID) FROM History;');
      const answer = s.post('test.save', { window });
      await sleep(saveKill.draw());
      await kill(s);
      await answer;
      saves.runs += 1;
      s = await restart(home, saves);
      if (!s) break;
      if (!(await intact(home))) { saves.broken += 1; continue; }
      const [count, maxID] = before.split('\n').map(Number);
      const after = (await sql(db, 'SELECT COUNT(*) FROM History;')).trim();
      if (Number(after) === count) {
        // Not stored: no reply of a test that does not exist, no mark counted.
        const stray = await sql(db, `SELECT COUNT(*) FROM ReplyLog WHERE HistoryID>${maxID || 0};`);
        if (stray === '0') saves.none += 1;
        else saves.partial += 1;
        saveKill.after(false);
        continue;
      }
      saveKill.after(true);
      // Stored: the history row, one reply per question, and the counts.
      const check = await sql(db, `SELECT h.TestNum = (SELECT COUNT(*) FROM ReplyLog r WHERE r.HistoryID=h.HistoryID)
          AND h.TestNum > 0 FROM History h WHERE h.HistoryID > ${maxID || 0};`);
      if (Number(after) === count + 1 && check === '1') saves.full += 1;
      else saves.partial += 1;
    }
    report(saves);

    const restoreKill = killWindow(restoreMs);
    // The saves above changed the data: back to a known state first.
    s = s || (await restart(home, restores));
    if (s) await s.api('backdata.ok', { window: (await s.api('OpenRestoreDialog')).result.window, edtFileName: bib[0] });
    for (let i = 0; s && i < RUNS; i += 1) {
      const now = await sql(db, LearnerSQL);
      const from = prints.indexOf(now);
      if (from < 0) throw new Error('the learner data are in neither known state before a restore');
      const to = 1 - from;
      const w = (await s.api('OpenRestoreDialog')).result.window;
      const answer = s.post('backdata.ok', { window: w, edtFileName: bib[to] });
      await sleep(restoreKill.draw());
      await kill(s);
      await answer;
      restores.runs += 1;
      s = await restart(home, restores);
      if (!s) break;
      if (!(await intact(home))) {
        restores.broken += 1;
        break;  // the next run has no known state to start from
      }
      const after = await sql(db, LearnerSQL);
      restoreKill.after(after === prints[to]);
      if (after === prints[to]) restores.full += 1;
      else if (after === prints[from]) restores.none += 1;
      else {
        restores.partial += 1;
        break;
      }
    }
    report(restores);

    const planKill = killWindow(planMs);
    s = s || (await restart(home, plans));
    for (let i = 0; s && i < RUNS; i += 1) {
      // The table comes with the first date stored.
      const plan = () => sql(db, 'SELECT ExamDate FROM ExamPlan;').catch(() => '');
      const before = await plan();
      const date = examDate(1 + (i % 300));
      const window = (await s.api('OpenAnalysis')).result.window;
      const answer = s.post('analyse.plan', { window, date, target: '80' });
      await sleep(planKill.draw());
      await kill(s);
      await answer;
      plans.runs += 1;
      s = await restart(home, plans);
      if (!s) break;
      if (!(await intact(home))) { plans.broken += 1; continue; }
      const after = await plan();
      planKill.after(after === date);
      if (after === date && before !== date) plans.full += 1;
      else if (after === before) plans.none += 1;
      else plans.partial += 1;
    }
    report(plans);

    // Imports into the bank while no program works on it.
    if (s) await s.program.stop();
    s = null;
    const csv = path.join(home, 'more.csv');
    const sample = readFileSync(path.join(path.dirname(new URL(import.meta.url).pathname), '..', 'bank', 'samples', 'sorting.csv'), 'utf8');
    const [header, ...rows] = sample.replace(/^\uFEFF/, '').split(/\r?\n/).filter((l) => l);
    writeFileSync(csv, [header, ...Array.from({ length: 40 }, () => rows).flat()].join('\n'));
    const count = async () => {
      const t = await restart(home, imports);
      if (!t) return null;
      const n = Number(await sql(db, 'SELECT COUNT(*) FROM AllTest;'));
      const ok = await intact(home);
      await t.program.stop();
      return ok ? n : -1;
    };
    t0 = performance.now();
    let questions = await count();
    await run(BANK_TOOL, ['import', 'csv', csv, '--into', db]);
    const importMs = performance.now() - t0;
    const added = (await count()) - questions;
    const importKill = killWindow(importMs);
    for (let i = 0; i < RUNS && questions !== null; i += 1) {
      questions = await count();
      if (questions === null || questions < 0) break;
      const tool = spawn(BANK_TOOL, ['import', 'csv', csv, '--into', db], { stdio: 'ignore' });
      const ended = new Promise((resolve) => tool.on('exit', resolve));
      await sleep(importKill.draw());
      tool.kill('SIGKILL');
      await ended;
      imports.runs += 1;
      const after = await count();
      if (after === null) break;
      if (after < 0) { imports.broken += 1; break; }
      importKill.after(after !== questions);
      if (after === questions + added) imports.full += 1;
      else if (after === questions) imports.none += 1;
      else imports.partial += 1;
    }
    const left = readdirSync(path.dirname(db)).filter((f) => /\.tmp-/.test(f));
    if (left.length) console.error(`  temporary copies left beside the bank: ${left.join(', ')}`);
    report(imports);
  } finally {
    if (s) await s.program.stop().catch(() => {});
    await rm(home, { recursive: true, force: true });
  }
  if (all.some((t) => t.partial + t.broken + t.refused > 0)) process.exit(1);
}

await main();
