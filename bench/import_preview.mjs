// import_preview.mjs: how long a learner waits for the preview of a large
// Word file dropped into 导入题目 — from the drop to the last row of the
// preview drawn in Chromium — beside the server's part of it (the
// operation's Server-Timing: saving, reading and checking the file) and the
// bare reading of the same file by `lorvane-bank import docx` into a new
// bank. A report only: it never fails the build.
//
//   node bench/import_preview.mjs              (LORVANE_BIN, LORVANE_HOME)
//   IMPORT_QUESTIONS=5000 IMPORT_RUNS=3 node bench/import_preview.mjs
import { execFile } from 'node:child_process';
import { mkdtemp, readFile, rm, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { pathToFileURL } from 'node:url';
import { deflateRawSync } from 'node:zlib';
import { openProgram } from '../tests/e2e/harness.mjs';

const BIN = process.env.LORVANE_BIN;
const BANK_TOOL = process.env.LORVANE_BANK || path.join(path.dirname(BIN || '.'), 'lorvane-bank');
const QUESTIONS = Number(process.env.IMPORT_QUESTIONS || 5000);
const RUNS = Number(process.env.IMPORT_RUNS || 3);

const CrcTable = Array.from({ length: 256 }, (_, n) => {
  let c = n;
  for (let k = 0; k < 8; k += 1) c = c & 1 ? 0xEDB88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});
function crc32(buf) {
  let c = 0xFFFFFFFF;
  for (const b of buf) c = CrcTable[(c ^ b) & 0xFF] ^ (c >>> 8);
  return (c ^ 0xFFFFFFFF) >>> 0;
}

// A zip of deflated members, as office programs write them.
function zip(members) {
  const locals = [];
  const centrals = [];
  let offset = 0;
  for (const [name, text] of members) {
    const data = Buffer.from(text);
    const packed = deflateRawSync(data);
    const n = Buffer.from(name);
    const head = Buffer.alloc(30);
    head.writeUInt32LE(0x04034b50, 0); head.writeUInt16LE(20, 4); head.writeUInt16LE(0x0800, 6);
    head.writeUInt16LE(8, 8); head.writeUInt32LE(crc32(data), 14);
    head.writeUInt32LE(packed.length, 18); head.writeUInt32LE(data.length, 22); head.writeUInt16LE(n.length, 26);
    const central = Buffer.alloc(46);
    central.writeUInt32LE(0x02014b50, 0); central.writeUInt16LE(20, 4); central.writeUInt16LE(20, 6);
    central.writeUInt16LE(0x0800, 8); central.writeUInt16LE(8, 10); central.writeUInt32LE(crc32(data), 16);
    central.writeUInt32LE(packed.length, 20); central.writeUInt32LE(data.length, 24);
    central.writeUInt16LE(n.length, 28); central.writeUInt32LE(offset, 42);
    locals.push(head, n, packed);
    centrals.push(central, n);
    offset += head.length + n.length + packed.length;
  }
  const dir = Buffer.concat(centrals);
  const end = Buffer.alloc(22);
  end.writeUInt32LE(0x06054b50, 0); end.writeUInt16LE(members.length, 8); end.writeUInt16LE(members.length, 10);
  end.writeUInt32LE(dir.length, 12); end.writeUInt32LE(offset, 16);
  return Buffer.concat([...locals, dir, end]);
}

// QUESTIONS single choices in the usual layout: "1." numbering, "A." options,
// 【正确答案】 and 【解析】 lines, a heading every 500 questions.
export function wordFile() {
  const p = (t) => `<w:p><w:r><w:t xml:space="preserve">${t}</w:t></w:r></w:p>`;
  const body = [];
  for (let i = 1; i <= QUESTIONS; i += 1) {
    if (i % 500 === 1) body.push(p(`${'一二三四五六七八九十'[Math.floor(i / 500) % 10]}、单选题`));
    body.push(p(`${i}.第${i}题：下列关于第${i % 97}号知识点的说法，正确的是`));
    for (const l of 'ABCD') body.push(p(`${l}.选项${l}的内容，编号${i}`));
    body.push(p(`【正确答案】${'ABCD'[i % 4]}`), p(`【解析】第${i}题的解析。`));
  }
  const doc = '<?xml version="1.0" encoding="UTF-8" standalone="yes"?><w:document xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main"'
    + ` xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><w:body>${body.join('')}</w:body></w:document>`;
  return zip([
    ['[Content_Types].xml', '<?xml version="1.0" encoding="UTF-8"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
      + '<Default Extension="xml" ContentType="application/xml"/><Override PartName="/word/document.xml" '
      + 'ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"/></Types>'],
    ['word/document.xml', doc],
  ]);
}

function run(cmd, args) {
  return new Promise((resolve, reject) => execFile(cmd, args, { maxBuffer: 64 << 20 }, (err, out, errOut) =>
    (err ? reject(new Error(`${cmd}: ${errOut || err.message}`)) : resolve(out))));
}

const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

async function main() {
  const dir = await mkdtemp(path.join(tmpdir(), 'lorvane-import-bench-'));
  const file = path.join(dir, '大题库.docx');
  await writeFile(file, wordFile());
  const bytes = await readFile(file);

  const bare = [];
  for (let r = 0; r < RUNS; r += 1) {
    const out = path.join(dir, `bare${r}.db`);
    const t0 = performance.now();
    await run(BANK_TOOL, ['import', 'docx', file, out, '--unlocked']);
    bare.push(performance.now() - t0);
  }

  const app = await openProgram({ viewport: { width: 1280, height: 800 } });
  const total = [];
  const server = [];
  try {
    for (let r = 0; r < RUNS; r += 1) {
      await app.clickCommand('mnuImportTest');
      const win = app.page.locator('.lv-form[data-form="TfrmImportTest"]');
      await win.locator('#pnlDrop').waitFor();
      const timing = app.page.waitForResponse((res) => res.url().endsWith('/api/import.add'));
      const transfer = await app.page.evaluateHandle(([b, n]) => {
        const dt = new DataTransfer();
        dt.items.add(new File([new Uint8Array(b)], n));
        return dt;
      }, [[...bytes], path.basename(file)]);
      const t0 = await app.page.evaluate(() => performance.now());
      await win.locator('#pnlDrop').dispatchEvent('drop', { dataTransfer: transfer });
      await win.locator(`#itRow${QUESTIONS - 1}`).waitFor({ timeout: 120000 });
      const t1 = await app.page.evaluate(() => new Promise((res) => requestAnimationFrame(() => res(performance.now()))));
      total.push(t1 - t0);
      const header = (await timing).headers()['server-timing'] || '';
      const dur = /dur=([\d.]+)/.exec(header);
      if (dur) server.push(Number(dur[1]));
      await win.locator('#btnCancel').click();
      await win.waitFor({ state: 'detached' });
    }
  } finally {
    await app.close();
    await rm(dir, { recursive: true, force: true });
  }
  const m = median(total);
  console.log(`import preview of ${QUESTIONS} questions in a Word file (${(bytes.length / 1024).toFixed(0)} KB), median of ${RUNS}:`);
  console.log(`  drop to last row drawn   ${m.toFixed(0)} ms`);
  if (server.length) console.log(`  server's part            ${median(server).toFixed(0)} ms (${(median(server) / m * 100).toFixed(0)}% of it)`);
  console.log(`  bare import (new bank)   ${median(bare).toFixed(0)} ms (${(median(bare) / m).toFixed(2)}x the preview)`);
}

if (process.argv[1] && import.meta.url === pathToFileURL(process.argv[1]).href) {
  main().catch((e) => {
    console.error(`import_preview: ${e.message}`);
    process.exitCode = 0;
  });
}
