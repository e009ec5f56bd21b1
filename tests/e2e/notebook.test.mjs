// notebook.test.mjs: the notebook of mistakes on the demo bank, the whole way
// — a chapter answered half wrong, the notebook listing exactly the wrong
// questions (a shared-stem group as one entry), re-taking them, answering
// them right in two separate tests, and their leaving the notebook; on the
// way "今日复习" of the main page, taking an entry out and back by hand, each
// entry's progress toward mastery, and the CSV of whole questions.

import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFile } from 'node:fs/promises';
import path from 'node:path';
import { openProgram, sql, until, testFrame } from './harness.mjs';

const SAVE_QUESTION = '是否将本次测试结果保存到历史记录中？';

const testWindow = (app) => app.page.locator('.lv-form[data-form="TfrmTest"]');
const bookWindow = (app) => app.page.locator('.lv-form[data-form="TfrmWrongBook"]');

// Answers the choice questions of the page (options and drop-downs; the
// typed answers stay blank): decide(allTestID, itemNo) says right (true) or
// wrong (false). Returns the AllTestIDs answered, and those with a wrong item.
async function answerPage(frame, decide) {
  const keys = await frame.$$eval('input[name$="_Answer"]', (els) => els.map((e) => ({ key: e.name.slice(0, -'_Answer'.length), answer: e.value })));
  const answered = new Set();
  const wrong = new Set();
  const itemNo = new Map();
  for (const { key, answer } of keys) {
    const input = `[name="${key}_Reply"]`;
    const kind = await frame.$eval(input, (e) => (e.tagName === 'SELECT' ? 'select' : e.type)).catch(() => null);
    if (!['radio', 'checkbox', 'select'].includes(kind)) continue;
    const id = Number(key.split('_')[1]);
    const no = (itemNo.get(id) || 0) + 1;
    itemNo.set(id, no);
    const right = decide(id, no);
    const values = await frame.$$eval(kind === 'select' ? `${input} option` : input, (els) => els.map((e) => e.value).filter((v) => v));
    const other = values.find((v) => !answer.includes(v));
    if (kind === 'select') await frame.selectOption(input, right ? answer : other);
    else if (right) for (const l of answer) await frame.check(`#${key}_Reply_${l}`);
    else await frame.check(`#${key}_Reply_${other}`);
    answered.add(id);
    if (!right) wrong.add(id);
  }
  return { answered: [...answered].sort((a, b) => a - b), wrong: [...wrong].sort((a, b) => a - b) };
}

// Marks, closes the result, saves, and leaves the test window.
async function markSaveAndLeave(app, win) {
  await win.locator('#btnOK').click();
  const result = app.page.locator('.lv-form[data-form="TfrmTest_Result"]');
  await result.waitFor();
  await result.locator('#btnCancel').click();
  assert.equal((await app.readBox()).text, SAVE_QUESTION);
  await app.answerBox('是');
  await win.locator('#btnCancel').click();
  const box = await app.readBox();
  // A re-take is a practice, not an exam.
  assert.equal(box.text, '退出此次练习吗？');
  await app.answerBox('是');
  await win.waitFor({ state: 'detached' });
}

// The records of a CSV text (RFC 4180: quoted fields with doubled quotes and
// line breaks inside).
function csvRecords(text) {
  const records = [];
  let record = [];
  let field = '';
  let quoted = false;
  for (let i = 0; i < text.length; i++) {
    const c = text[i];
    if (quoted) {
      if (c === '"' && text[i + 1] === '"') { field += '"'; i++; } else if (c === '"') quoted = false;
      else field += c;
    } else if (c === '"' && field === '') quoted = true;
    else if (c === ',') { record.push(field); field = ''; } else if (c === '\r' && text[i + 1] === '\n') {
      record.push(field);
      records.push(record);
      record = [];
      field = '';
      i++;
    } else field += c;
  }
  if (field !== '' || record.length) records.push([...record, field]);
  return records;
}

// Progress badge and hint of every listed entry.
async function progress(app) {
  return bookWindow(app).locator('.wb-row .wb-progress').evaluateAll((cells) => cells.map((c) => `${c.textContent}|${c.title}`));
}

async function listed(app) {
  const w = bookWindow(app);
  return w.locator('#lvWrongBook').evaluate((l) => [...l.querySelectorAll('.wb-row')].map((r) => Number(r.dataset.id)).sort((a, b) => a - b));
}

test('a chapter half wrong fills the notebook; two right re-takes empty it', async () => {
  const app = await openProgram({ viewport: { width: 1366, height: 768 } });
  try {
    // Chapter 1 of the demo bank holds every question type, groups included.
    await app.page.evaluate(async () => {
      const host = await import('/menu/js/host.js');
      host.call('test.openchapter', { cptid: 1 });
    });
    let win = testWindow(app);
    let frame = await testFrame(win);
    // Every other question wrong; in a wrong group only its first item.
    let n = 0;
    const half = new Map();
    const first = await answerPage(frame, (id, item) => {
      if (!half.has(id)) half.set(id, n++ % 2 === 0);
      return half.get(id) || item > 1;
    });
    assert.ok(first.wrong.length >= 3 && first.answered.length > first.wrong.length);
    // "错题重做" of the result window: the save question first, then the
    // questions answered wrong as a new test, groups whole.
    await win.locator('#btnOK').click();
    const result = app.page.locator('.lv-form[data-form="TfrmTest_Result"]');
    await result.locator('#btnRetakeWrong').waitFor();
    await app.screenshot('notebook-result');
    await result.locator('#btnRetakeWrong').click();
    assert.equal((await app.readBox()).text, SAVE_QUESTION);
    await app.answerBox('是');
    const again = testWindow(app).last();
    await until(async () => (await testWindow(app).count()) === 2, 'a second test window');
    const againFrame = await testFrame(again);
    const againIds = await againFrame.$$eval('input[name$="_Answer"]', (els) => [...new Set(els.map((e) => Number(e.name.split('_')[1])))].sort((x, y) => x - y));
    assert.deepEqual(againIds, first.wrong);
    await again.locator('#btnCancel').click();
    await app.answerBox('是');
    await until(async () => (await testWindow(app).count()) === 1, 'the re-take left');
    await win.locator('#btnCancel').click();
    await app.answerBox('是');
    await win.waitFor({ state: 'detached' });
    const [{ id: historyID }] = [{ id: Number(sql(app, 'SELECT MAX(HistoryID) FROM History')) }];
    assert.equal(historyID, 1);

    // "错题重做" of that test in the history window: its wrong questions, groups whole.
    await app.clickCommand('mnuHistory');
    const hist = app.page.locator('.lv-form[data-form="TfrmHistory"]');
    await hist.locator('.hs-row').first().click();
    assert.equal(await hist.locator('#btnRetakeWrong').textContent(), '错题重做');
    await hist.locator('#btnRetakeWrong:enabled').click();
    win = testWindow(app);
    frame = await testFrame(win);
    const ids = await frame.$$eval('input[name$="_Answer"]', (els) => [...new Set(els.map((e) => Number(e.name.split('_')[1])))].sort((x, y) => x - y));
    assert.deepEqual(ids, first.wrong);
    await win.locator('#btnCancel').click();
    await app.answerBox('是');
    await win.waitFor({ state: 'detached' });
    await hist.locator('#btnCancel').click();
    await hist.waitFor({ state: 'detached' });

    // The notebook lists exactly the questions answered wrong.
    await app.clickCommand('mnuWrongBook');
    const book = bookWindow(app);
    await book.locator('#lvWrongBook').waitFor();
    assert.equal(await book.locator('.lv-caption').first().textContent(), '错题本');
    assert.deepEqual(await listed(app), first.wrong);
    assert.match(await book.locator('.wb-heading').first().textContent(), /计算机组成与体系结构/);
    // A group is one entry with its items under the stem, the wrong one marked.
    const group = book.locator('.wb-row', { has: app.page.locator('.wb-item') }).first();
    assert.ok(await group.count());
    assert.match(await group.locator('.wb-item').first().textContent(), /^（1）.*✗$/);
    assert.equal(await book.locator('#btnRetake').textContent(), `重做全部错题（${first.wrong.length}）`);
    assert.equal(await book.locator('#btnReview').textContent(), '今日复习 0 题');
    assert.ok(await book.locator('#btnReview').isDisabled());

    // Each entry's progress toward mastery: a badge with its meaning as the
    // hint; by keys, the line under the list says it for the selected entry.
    assert.deepEqual(await book.locator('.wb-th').allTextContents(), ['序号', '试题', '题型', '答错', '进度', '最后答错', '下次复习']);
    assert.deepEqual(await progress(app), first.wrong.map(() => '0/2|答错后还没有答对过，连续答对 2 次即掌握'));
    assert.equal(await book.locator('#lblProgress').textContent(), '进度：最近一次答错后连续答对的次数/需要的次数。连续答对 2 次即掌握，移出错题本。');
    await book.locator('#lvWrongBook').focus();
    await app.page.keyboard.press('ArrowDown');
    await until(async () => (await book.locator('#lblProgress').textContent()) === '第1题：答错后还没有答对过，连续答对 2 次即掌握', 'the selected entry\'s progress');

    for (const size of [{ width: 1366, height: 768 }, { width: 1024, height: 640 }]) {
      await app.page.setViewportSize(size);
      await app.screenshot(`notebook-${size.width}x${size.height}`);
    }
    await app.page.setViewportSize({ width: 1366, height: 768 });

    // The CSV export (UTF-8 with its byte order mark) and the printable page.
    const download = app.page.waitForEvent('download');
    await book.locator('#btnExport').click();
    const csv = await readFile(await (await download).path());
    assert.deepEqual([...csv.subarray(0, 3)], [0xEF, 0xBB, 0xBF]);
    const records = csvRecords(csv.toString('utf8').slice(1));
    assert.deepEqual(records[0], ['科目', '章节', '题型', '共用题干', '题干', '选项A', '选项B', '选项C', '选项D', '选项E', '选项F',
      '答案', '我的答案', '答错次数', '掌握进度', '最后答错', '下次复习']);
    const rows = records.slice(1);
    assert.ok(rows.every((r) => r.length === 17 && r[0] === '计算机系统基础' && r[11] !== '' && r[14] === '答错后还没有答对过，连续答对 2 次即掌握'), JSON.stringify(rows[0]));
    // A single question: its stem, options and the learner's wrong reply, as the bank holds them.
    const typeOf = (id) => sql(app, `SELECT Type FROM Style WHERE StyleID=(SELECT StyleID FROM AllTest WHERE AllTestID=${id})`);
    const single = first.wrong.find((id) => typeOf(id) === 'ATEST');
    const [stem, optionA, answer] = sql(app, `SELECT B.MainTitle, B.A, B.Answer FROM AllTest A JOIN ATEST B ON B.ATestID=A.TableID WHERE A.AllTestID=${single}`).split('|');
    const record = rows.find((r) => r[4] === stem.trim());
    assert.ok(record, `the record of question ${single}`);
    // A text a spreadsheet would run as a formula carries the text mark "'".
    const asText = (t) => (/^'*[=+\-@\t\r]/.test(t) && !/^-\d+(\.\d+)?$/.test(t) ? `'${t}` : t);
    assert.deepEqual([record[3], record[5], record[11]], ['', asText(optionA.trim()), asText(answer.trim())]);
    assert.ok(record[12] !== '' && record[12] !== record[11], `a wrong reply: ${record[12]}`);
    // A group: one record per item, each with the group's case text (a B
    // group's heading).
    const wrongGroup = first.wrong.find((id) => ['A3TEST', 'BTEST'].includes(typeOf(id)));
    const [shared, itemCount] = sql(app, typeOf(wrongGroup) === 'A3TEST'
      ? `SELECT B.FrontTitle,(SELECT COUNT(*) FROM A3TestItem I WHERE I.A3TestID=B.A3TestID) FROM AllTest A JOIN A3Test B ON B.A3TestID=A.TableID WHERE A.AllTestID=${wrongGroup}`
      : `SELECT B.MainTitle,(SELECT COUNT(*) FROM BTESTItem I WHERE I.BTESTID=B.BTestID) FROM AllTest A JOIN BTEST B ON B.BTestID=A.TableID WHERE A.AllTestID=${wrongGroup}`).split('|');
    assert.equal(rows.filter((r) => r[3] === shared.trim()).length, Number(itemCount), `the items of group ${wrongGroup}`);
    const popup = app.browser.context.waitForEvent('page');
    await book.locator('#btnPrint').click();
    const printable = await popup;
    await printable.waitForLoadState();
    assert.equal(await printable.locator('h1').textContent(), '错题本');
    assert.equal(await printable.locator('.entry').count(), first.wrong.length);
    await printable.setViewportSize({ width: 1024, height: 640 });
    if (process.env.LORVANE_SHOTS) await printable.screenshot({ path: path.join(process.env.LORVANE_SHOTS, 'notebook-print.png') });
    await printable.close();

    // Taken out by hand, then put back.
    const out = first.wrong[0];
    await book.locator(`.wb-row[data-id="${out}"]`).click();
    assert.equal(await book.locator('#btnToggle').textContent(), '移出错题本');
    await book.locator('#btnToggle').click();
    await until(async () => !(await listed(app)).includes(out), 'the entry leaves');
    await book.locator('#chkRemoved').check();
    await until(async () => (await listed(app)).join() === String(out), 'the taken-out list');
    await book.locator(`.wb-row[data-id="${out}"]`).click();
    assert.equal(await book.locator('#btnToggle').textContent(), '放回错题本');
    await book.locator('#btnToggle').click();
    await until(async () => (await listed(app)).length === 0, 'put back');
    await book.locator('#chkRemoved').uncheck();
    await until(async () => (await listed(app)).join() === first.wrong.join(), 'all listed again');

    // Two re-takes, each answered right: after the first the entries stay
    // (one right answer of two), after the second they leave.
    for (const round of [1, 2]) {
      await book.locator('#btnRetake').click();
      win = testWindow(app);
      frame = await testFrame(win);
      const retake = await answerPage(frame, () => true);
      assert.deepEqual(retake.answered, first.wrong, 'the re-take holds the wrong questions, groups whole');
      await markSaveAndLeave(app, win);
      assert.equal(sql(app, `SELECT TestKind||'|'||Caption FROM History WHERE HistoryID=${round + 1}`), '7|错题重做');
      if (round === 1) {
        await until(async () => (await listed(app)).join() === first.wrong.join(), 'still listed after one right answer');
        await until(async () => (await progress(app)).join() === first.wrong.map(() => '1/2|连续答对 1 次，再答对 1 次即掌握').join(), 'halfway to mastery');
      }
    }
    await until(async () => (await listed(app)).length === 0, 'mastered entries leave');
    assert.equal(await book.locator('.wb-empty').textContent(), '错题本中还没有试题。答错的试题会自动记到这里。');
    await book.locator('#chkRemoved').check();
    await until(async () => (await listed(app)).join() === first.wrong.join(), 'listed as mastered');
    assert.deepEqual(await book.locator('.wb-row .wb-due').allTextContents(), first.wrong.map(() => '已掌握'));

    // Today's review: entries due today open as one test from the main page.
    // One entry is made due by hand; saving the mastery count (a change the
    // program counts) lets the main page read the notebook again.
    sql(app, `UPDATE WrongBook SET RightStreak=0, Box=1, DueDate='2000-01-01' WHERE AllTestID=${first.wrong[0]}`);
    await book.locator('#edtMastery').fill('2');
    await book.locator('#btnMastery').click();
    assert.equal((await app.readBox()).text, '已保存：答对2次后移出错题本。');
    await app.answerBox('确定');
    await book.locator('#btnCancel').click();
    const main = await app.mainFrame();
    await until(async () => (await main.textContent('#lblTodayReview')) === '待复习 1 题', 'the main page counts the due entry');
    await app.clickCommand('lnkTodayReview');
    win = testWindow(app);
    frame = await testFrame(win);
    const review = await answerPage(frame, () => true);
    assert.deepEqual(review.answered, [first.wrong[0]]);
  } finally {
    await app.close();
  }
});
