// Loads a built test page in headless Chromium, reports console errors and
// failed loads, checks the form protocol (one _Answer input per answerable
// element, _Reply names), and saves a screenshot.
// usage: node tests/testbuild/render_page.mjs PAGE.html SHOT.png
import { chromium } from '/work/main/node_modules/playwright-core/index.mjs';

const [page_file, shot] = process.argv.slice(2);
const browser = await chromium.launch({
  executablePath: '/usr/bin/chromium',
  args: ['--headless', '--no-sandbox', '--disable-gpu', '--no-first-run', '--disable-background-networking',
         '--disable-component-update', '--disable-sync', '--allow-file-access-from-files'],
});
const page = await browser.newPage({ viewport: { width: 1280, height: 900 } });
const problems = [];
page.on('console', m => { if (m.type() === 'error') problems.push('console: ' + m.text()); });
page.on('pageerror', e => problems.push('pageerror: ' + e.message));
page.on('requestfailed', r => problems.push('failed: ' + r.url()));
await page.goto('file://' + page_file);
await page.waitForLoadState('load');

const report = await page.evaluate(() => {
  const form = document.forms['form1'];
  const names = [...form.elements].map(e => e.name).filter(Boolean);
  const answers = names.filter(n => n.endsWith('_Answer'));
  const replies = new Set(names.filter(n => n.endsWith('_Reply')));
  const bases = new Set(answers.map(n => n.slice(0, -'_Answer'.length)));
  const replyBases = new Set([...replies].map(n => n.slice(0, -'_Reply'.length)));
  const colors = [...document.querySelectorAll('span[id$="_Color"]')].map(s => s.id.slice(0, -'_Color'.length));
  const missing = [...replyBases].filter(b => !bases.has(b));
  const orphan = [...bases].filter(b => !replyBases.has(b));
  const dupAnswers = answers.length - bases.size;
  const malformed = names.filter(n => /_(Reply|Answer)$/.test(n) && !/^ID_\d+_(NoChildTable|A3TESTITEM|BTESTITEM)_\d+_\d+_(Reply|Answer)$/.test(n));
  const images = [...document.images].map(i => ({ src: i.src, ok: i.complete && i.naturalWidth > 0 }));
  return { answers: answers.length, replies: replies.size, colors: colors.length, missing, orphan, dupAnswers, malformed,
           toolbars: document.querySelectorAll('table[id^="ToolBar"]').length, images,
           styleSheets: document.styleSheets.length, bodyFont: getComputedStyle(document.body).fontSize };
});
console.log(JSON.stringify(report, null, 1));
console.log(problems.length ? problems.join('\n') : 'no console errors');
await page.screenshot({ path: shot, fullPage: true });
await browser.close();
