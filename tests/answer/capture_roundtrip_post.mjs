// Captures the form body Chromium posts for the round-trip test page: loads
// the page (its scripts and style sheet are not served, so the form posts the
// browser's own way), answers it as a learner would, submits it, and writes
// the posted bytes unchanged.
//
//   node tests/answer/capture_roundtrip_post.mjs PAGE.html OUT.bin
import { readFileSync, writeFileSync } from 'node:fs';
import { chromium } from '/work/main/node_modules/playwright-core/index.mjs';

const [pageFile, outFile] = process.argv.slice(2);
if (!pageFile || !outFile) {
  console.error('usage: capture_roundtrip_post.mjs PAGE.html OUT.bin');
  process.exit(2);
}
const html = readFileSync(pageFile);
const url = 'http://lorvane.test/test.html';

const browser = await chromium.launch({
  executablePath: '/usr/bin/chromium',
  args: ['--headless', '--no-sandbox', '--disable-gpu', '--no-first-run',
         '--disable-background-networking', '--disable-component-update', '--disable-sync'],
});
try {
  const page = await browser.newPage();
  let posted = null;
  let gotPost;
  const postArrived = new Promise((resolve) => { gotPost = resolve; });
  await page.route('**/*', async (route) => {
    const req = route.request();
    if (req.url() !== url) return route.abort();
    if (req.method() === 'POST') {
      posted = req.postDataBuffer();
      gotPost();
      return route.fulfill({ status: 200, contentType: 'text/plain', body: 'ok' });
    }
    return route.fulfill({ status: 200, contentType: 'text/html; charset=utf-8', body: html });
  });
  await page.goto(url);

  const reply = (id) => `[name="${id}_Reply"]`;
  const option = (id, letter) => `${reply(id)}[value="${letter}"]`;
  await page.check(option('ID_1_NoChildTable_0_1', 'B'));
  // ID_2 (single answer) is left unanswered.
  for (const l of ['A', 'C', 'D']) await page.check(option('ID_3_NoChildTable_0_2', l));
  await page.check(option('ID_4_NoChildTable_0_3', 'B'));
  await page.fill(reply('ID_5_NoChildTable_0_4'), '心输出量=每搏输出量×心率');
  await page.fill(reply('ID_6_NoChildTable_0_5'), 'A&B 两项');
  // ID_7 (fill-in) is left empty.
  await page.check(option('ID_8_A3TESTITEM_1_6', 'B'));
  await page.check(option('ID_8_A3TESTITEM_2_6', 'A'));
  await page.check(option('ID_8_A3TESTITEM_3_6', 'D'));
  await page.selectOption(reply('ID_9_BTESTITEM_1_10'), 'A');
  // ID_9 item 2 stays at its empty choice "答案".

  await page.evaluate(() => document.forms.form1.submit());
  await postArrived;
  if (!posted) throw new Error('nothing was posted');
  writeFileSync(outFile, posted);
  console.log(`${posted.length} bytes written to ${outFile}`);
} finally {
  await browser.close();
}
