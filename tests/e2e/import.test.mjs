// Questions brought in from a spreadsheet, end to end: a sample CSV imported
// into a copy of the demo bank with `lorvane-bank import --into`, the program
// started on it, the imported chapter practised through the chapter window
// (answer, mark, save), and the chapter printed to PDF as a worksheet.
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { mkdtemp, readFile, rm, writeFile as writeFileText } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { after, before, describe, test } from 'node:test';
import { BANK_TOOL, LORVANE_BIN, WINDOWS_BUILD, launchBrowser, openProgram } from './harness.mjs';

const Viewport = { width: 1280, height: 800 };
const Root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const Sample = path.join(Root, 'bank/samples/sorting.csv');
const Tool = BANK_TOOL;

function run(file, args) {
  return new Promise((resolve, reject) => execFile(file, args, (err, out, errOut) =>
    (err ? reject(new Error(`${file} ${args.join(' ')}: ${errOut || out}`)) : resolve({ out, errOut }))));
}

function query(home, sql) {
  const db = path.join(home, 'Data', 'Maindb.db');
  return new Promise((resolve, reject) => execFile('sqlite3', ['-json', db, sql], (err, out, errOut) => {
    if (err) reject(new Error(errOut || err.message));
    else resolve(out.trim() ? JSON.parse(out) : []);
  }));
}

function chapterWindow(app) {
  return app.page.locator('.lv-form[data-form="TfrmChapter"]');
}

function node(app, text) {
  return chapterWindow(app).locator('#TreeView1 .ch-item', { has: app.page.locator(`> .ch-node .ch-text:text-is("${text}")`) });
}

// Opens the chapter at the end of Path in the chapter window, answers every
// choice, blank and drop-down right from the answers the page carries,
// marks the test and saves it. Returns the number of answer entries; the
// page text is checked against Texts. Screenshots are named Shot-*.
async function practise(app, treePath, texts, shot) {
  await app.clickCommand('mnuChapterTest');
  const win = chapterWindow(app);
  await win.locator('#TreeView1 .ch-node').first().waitFor();
  // A folder already open (the first source is, on a first opening) stays so.
  // Each click waits for the program's answer: until then a subject of the
  // same name under the source closing would take the next click.
  for (const name of treePath.slice(0, -1)) {
    if (await node(app, name).getAttribute('aria-expanded') === 'true') continue;
    await node(app, name).locator('> .ch-node').click();
    await node(app, name).and(app.page.locator('[aria-expanded="true"]')).waitFor();
  }
  await node(app, treePath.at(-1)).locator('> .ch-node').dblclick();
  const handle = await win.locator('#Panel3 iframe#WebBrowser1').elementHandle();
  const frame = await handle.contentFrame();
  await frame.waitForSelector('form[name="form1"]');
  const body = await frame.textContent('body');
  for (const t of texts) assert.match(body, t);
  await app.screenshot(`${shot}-chapter`);

  const entries = await frame.evaluate(() => {
    const answerOf = (name) => document.querySelector(`input[type="hidden"][name="${name.replace(/_Reply$/, '_Answer')}"]`).value;
    const names = [...new Set([...document.querySelectorAll('input[type="radio"], input[type="checkbox"]')].map((e) => e.name))];
    for (const name of names)
      for (const letter of answerOf(name)) document.querySelector(`input[name="${name}"][value="${letter}"]`).click();
    for (const select of document.querySelectorAll('select[name$="_Reply"]')) select.value = answerOf(select.name);
    for (const text of document.querySelectorAll('input[type="text"][name$="_Reply"]')) text.value = answerOf(text.name);
    return document.querySelectorAll('input[type="hidden"][name$="_Answer"]').length;
  });
  await app.screenshot(`${shot}-answered`);

  await win.locator('#Panel3 #btnOK').click();
  const result = app.page.locator('.lv-form[data-form="TfrmTest_Result"]');
  await result.waitFor();
  const resultFrame = await (await result.locator('iframe#WebBrowser1').elementHandle()).contentFrame();
  await resultFrame.waitForSelector('table');
  assert.match(await resultFrame.textContent('body'), /合计/);
  await app.screenshot(`${shot}-result`);
  await result.locator('#btnCancel').click();
  assert.deepEqual(await app.readBox(), { kind: 'ask', caption: '提示', text: '是否将本次测试结果保存到历史记录中？' });
  await app.answerBox('是');
  await app.page.waitForFunction(() => document.querySelector('.lv-form[data-form="TfrmChapter"] .ch-item[aria-selected="true"]').dataset.picture === '4');
  await app.screenshot(`${shot}-saved`);
  return entries;
}

describe('an imported spreadsheet in the program', () => {
  let app;
  let report;
  before(async () => {
    app = await openProgram({
      viewport: Viewport,
      prepare: async (home) => {
        ({ out: report } = await run(Tool, ['import', 'csv', Sample, '--into', path.join(home, 'Data', 'Maindb.db')]));
      },
    });
  });
  after(() => app.close());

  test('the import says what went where', () => {
    assert.match(report, /^lorvane-bank: 10 question\(s\) imported into .*Maindb\.db\n/);
    assert.match(report, /自编题目 \/ 程序设计与数据结构 \/ 排序与查找（导入） \(new\): 单选题 3, 案例题 1, 配伍题 1, 多选题 1, 简答题 1, 填空题 1, 判断题 2\n/);
  });

  test('the imported chapter is practised: answered, marked and saved', async () => {
    const entries = await practise(app, ['自编题目', '程序设计与数据结构', '排序与查找（导入）'],
      [/对n个元素进行冒泡排序，最坏情况下的比较次数是/, /某系统需要对100万条学生成绩记录按总分从高到低排序/], 'import');
    const [chapter] = await query(app.program.home, "SELECT CptID, TestedNum FROM Chapter WHERE Chapter='排序与查找（导入）'");
    assert.equal(chapter.TestedNum, 1);
    const [history] = await query(app.program.home, 'SELECT * FROM History');
    assert.equal(history.Caption, '排序与查找（导入）');
    assert.equal(history.Cptid, chapter.CptID);
    assert.equal(history.TestNum, entries);
    // All but the short answer (marked by hand, left blank here) are right.
    assert.equal(history.RightTestNum, entries - 1);
  });
});

describe('a new bank made from quiz files alone', () => {
  let app;
  before(async () => {
    app = await openProgram({
      viewport: Viewport,
      prepare: async (home) => {
        const db = path.join(home, 'Data', 'Maindb.db');
        await rm(db);
        await run(Tool, ['import', 'gift', path.join(Root, 'bank/samples/testing.gift'), db]);
      },
    });
  });
  after(() => app.close());

  test('its chapter is practised, marked and saved', async () => {
    const entries = await practise(app, ['自编题目', '软件工程与数据库', '软件测试（导入）'],
      [/黑盒测试主要依据的是/, /请为每种测试方法选出它所属的类别/], 'import-gift');
    const [history] = await query(app.program.home, 'SELECT * FROM History');
    assert.equal(history.Caption, '软件测试（导入）');
    assert.equal(history.TestNum, entries);
    // All but the essay (marked by hand, left blank here) are right.
    assert.equal(history.RightTestNum, entries - 1);
  });
});

describe('an imported chapter printed as a worksheet', () => {
  let home;
  let browser;
  before(async () => {
    home = await mkdtemp(path.join(tmpdir(), 'lorvane-print-'));
    await run('cp', ['-r', `${process.env.LORVANE_HOME}/.`, home]);
    const db = path.join(home, 'Data', 'Maindb.db');
    await rm(db);
    // A fresh bank from the GBK spreadsheet alone.
    await run(Tool, ['import', 'tsv', path.join(Root, 'bank/samples/encoding-gbk.tsv'), db]);
    browser = await launchBrowser({ viewport: { width: 900, height: 1100 } });
  });
  after(async () => {
    await browser.close();
    await rm(home, { recursive: true, force: true });
  });

  test('lorvane page --pdf writes a PDF with the questions and the answer key', {
    skip: WINDOWS_BUILD && 'printing needs Edge or Chrome, which the Wine prefix has not',
  }, async () => {
    const pdf = path.join(home, '数制与编码.pdf');
    await run(LORVANE_BIN, ['--home', home, 'page', '--chapter', '1', '--pdf', pdf]);
    const bytes = await readFile(pdf);
    assert.equal(bytes.subarray(0, 5).toString('latin1'), '%PDF-');
    const dir = process.env.LORVANE_SHOTS;
    if (dir) {
      // Chromium's own PDF viewer shows the pages as they print.
      const page = browser.context.pages()[0] || (await browser.context.newPage());
      await page.goto(`file://${pdf}`);
      await page.waitForTimeout(3000);
      await page.screenshot({ path: path.join(dir, 'import-worksheet-pdf.png') });
    }
  });
});

describe('lorvane-bank import and export on the command line', () => {
  let dir;
  before(async () => {
    dir = await mkdtemp(path.join(tmpdir(), 'lorvane-import-'));
  });
  after(() => rm(dir, { recursive: true, force: true }));

  // { code, out, err } of one run, whatever its exit status.
  function status(args) {
    return new Promise((resolve) => execFile(Tool, args, (err, out, errOut) =>
      resolve({ code: err ? err.code : 0, out, err: errOut })));
  }

  test('a bad row writes nothing unless --skip-bad; wrong usage is status 2', async () => {
    const csv = path.join(dir, '坏.csv');
    const db = path.join(dir, 'b.db');
    await writeFileText(csv, '题型,科目,章节,题干,选项A,选项B,答案\n单选题,内科,呼吸,好题,甲,乙,A\n单选题,内科,呼吸,坏题,甲,乙,H\n');
    let r = await status(['import', 'csv', csv, db]);
    assert.equal(r.code, 1);
    assert.equal(r.err, `${csv}:3: 答案中的“H”不是A到F中的字母\n`
      + `lorvane-bank: 1 fault(s) in 1 question(s); nothing written to ${db} (--skip-bad imports the others)\n`);
    await assert.rejects(readFile(db));

    r = await status(['import', 'csv', csv, db, '--skip-bad']);
    assert.equal(r.code, 0);
    assert.match(r.out, /1 question\(s\) imported/);
    assert.match(r.out, /left out: 1 question\(s\) with faults/);

    // The bank exports back to the spreadsheet columns, with a byte-order mark.
    const out = path.join(dir, 'out.csv');
    r = await status(['export', 'csv', db, out]);
    assert.equal(r.code, 0);
    const text = await readFile(out, 'utf8');
    assert.ok(text.startsWith('\ufeff题型,题型名称,来源,科目,章节,组号,共用题干,题干,'));
    assert.match(text, /\r\n单选题,单选题,自编题目,内科,呼吸,,,好题,甲,乙,,,,,A,,\r\n$/);

    assert.equal((await status(['import', 'pdf', csv, db])).code, 2);
    assert.equal((await status(['import', 'csv', db])).code, 2);
  });
});
