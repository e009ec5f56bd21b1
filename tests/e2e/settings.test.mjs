// settings.test.mjs: the display settings dialog "考试界面设置" opened from a
// chapter test — the font list, the live preview, OK writing css/main.css
// and restyling the page, the settings kept after a restart, and Cancel
// leaving everything as it was.
import assert from 'node:assert/strict';
import { access, readFile } from 'node:fs/promises';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import { App, launchBrowser, openProgram, startProgram } from './harness.mjs';

const Viewport = { width: 1100, height: 720 };

const chapterWindow = (app) => app.page.locator('.lv-form[data-form="TfrmChapter"]');
const dialog = (app) => app.page.locator('.lv-form[data-form="TfrmSetHTMLSetting"]');
const sheetOf = (home) => readFile(path.join(home, 'Menu', 'css', 'main.css'), 'utf8');

// Opens the first chapter of the first subject in the chapter window; the
// docked test page's frame.
async function openChapterTest(app) {
  const win = chapterWindow(app);
  if (!(await win.count())) await app.clickCommand('mnuChapterTest');
  const chapter = win.locator('.ch-item[data-level="2"] .ch-text').first();
  await win.locator('#TreeView1 .ch-node').first().waitFor();
  if (!(await chapter.count())) await win.locator('.ch-text', { hasText: '计算机系统基础' }).click();
  await chapter.dblclick();
  const handle = await win.locator('#Panel3 iframe#WebBrowser1').elementHandle();
  const frame = await handle.contentFrame();
  await frame.waitForSelector('form[name="form1"]');
  return frame;
}

async function openSettings(app) {
  await chapterWindow(app).locator('#btnHTMLSetting').click();
  const dlg = dialog(app);
  await dlg.locator('#cbbFonts option').first().waitFor({ state: 'attached' });
  const frame = await (await dlg.locator('iframe#WebBrowser1').elementHandle()).contentFrame();
  await frame.waitForSelector('body.TestBody .TestMainTitle');
  return { dlg, preview: frame };
}

const bodyStyle = (frame) => frame.evaluate(() => {
  const s = document.body.style;
  return { fontFamily: s.fontFamily, fontSize: s.fontSize, lineHeight: s.lineHeight, backgroundColor: s.backgroundColor, color: s.color };
});

async function until(fn, what) {
  for (let i = 0; i < 200; i++) {
    if (await fn()) return;
    await new Promise((r) => setTimeout(r, 50));
  }
  assert.fail(`never happened: ${what}`);
}

async function setColour(dlg, id, value) {
  await dlg.locator(`#${id}`).evaluate((input, v) => {
    input.value = v;
    input.dispatchEvent(new Event('input', { bubbles: true }));
  }, value);
}

describe('display settings', () => {
  let app;
  let original;
  before(async () => {
    app = await openProgram({ viewport: Viewport });
    original = await sheetOf(app.program.home);
  });
  after(() => app.close());

  test('Cancel after previewing leaves the style sheet and the test page as they were', async () => {
    const page = await openChapterTest(app);
    const { dlg, preview } = await openSettings(app);
    assert.equal(await dlg.locator('.lv-caption').first().textContent(), '考试界面设置');

    // The defaults of the button, not those of a sheet without values.
    await dlg.locator('#btnSetDefault').click();
    await until(async () => (await bodyStyle(preview)).backgroundColor === 'rgb(248, 252, 255)', 'default preview');
    assert.equal(await dlg.locator('#edtFontSize').inputValue(), '14');
    assert.equal(await dlg.locator('#edtLineHeight').inputValue(), '140');
    assert.equal(await dlg.locator('#shpBackColor').inputValue(), '#f8fcff');
    assert.deepEqual(await bodyStyle(preview), {
      fontFamily: '宋体, serif', fontSize: '14px', lineHeight: '140%', backgroundColor: 'rgb(248, 252, 255)', color: 'rgb(0, 0, 0)',
    });

    await dlg.locator('#btnCancel').click();
    await dlg.waitFor({ state: 'detached' });
    assert.equal(await sheetOf(app.program.home), original);
    assert.equal(await page.evaluate(() => document.body.getAttribute('style')), null);
  });

  test('OK writes the settings into css/main.css, restyles the page, and they hold after a restart', async () => {
    const page = await openChapterTest(app);
    const { dlg, preview } = await openSettings(app);

    // The families come from the system; the Chinese ones come first under
    // their Chinese names, the others follow in order. The sheet's 宋体 is not
    // installed, so no entry is chosen but the box still names it.
    const fonts = await dlg.locator('#cbbFonts option:not([hidden])').allTextContents();
    assert.deepEqual(fonts.slice(0, 2), ['思源黑体', '思源宋体'], fonts.join(','));
    assert.ok(!fonts.includes('Noto Serif CJK SC'), fonts.join(','));
    const upper = fonts.slice(2).map((f) => f.toUpperCase());
    assert.deepEqual(upper, [...upper].sort());
    assert.equal(await dlg.locator('#cbbFonts option:checked').textContent(), '宋体');
    assert.equal(await dlg.locator('#edtFontSize').inputValue(), '16');

    // Letters typed into a size are discarded; Enter previews.
    await dlg.locator('#edtFontSize').fill('');
    await dlg.locator('#edtFontSize').pressSequentially('2x0');
    assert.equal(await dlg.locator('#edtFontSize').inputValue(), '20');
    await dlg.locator('#edtFontSize').press('Enter');
    await until(async () => (await bodyStyle(preview)).fontSize === '20px', 'the size previewed');
    assert.equal(await dialog(app).count(), 1, 'Enter in a size field does not close the dialog');

    await dlg.locator('#cbbFonts').selectOption({ label: '思源宋体' });
    await setColour(dlg, 'shpBackColor', '#fff3d6');
    await setColour(dlg, 'shpFontColor', '#1a2b3c');
    await until(async () => (await bodyStyle(preview)).color === 'rgb(26, 43, 60)', 'the colours previewed');
    assert.equal((await bodyStyle(preview)).fontFamily, '"Noto Serif CJK SC", serif');
    await app.screenshot('settings-preview');

    await dlg.locator('#btnOK').click();
    await dlg.waitFor({ state: 'detached' });
    assert.deepEqual(await bodyStyle(page), {
      fontFamily: '"Noto Serif CJK SC", serif', fontSize: '20px', lineHeight: '160%',
      backgroundColor: 'rgb(255, 243, 214)', color: 'rgb(26, 43, 60)',
    });

    const sheet = await sheetOf(app.program.home);
    assert.ok(sheet.startsWith('/*考试界面*/\r\n.TestBody\r\n{\r\n  background-color:#FFF3D6;\r\n  color:#1A2B3C;\r\n'
      + '  font-size:20px;\r\n  font-family:Noto Serif CJK SC,serif;\r\n  line-height:160%;\r\n}\r\n'), sheet.slice(0, 300));
    // The installation's other rules are all still there.
    for (const rule of ['.TestCaption', '.TestToolBar a', '.HideAnswer', '.ResultBody']) {
      assert.ok(sheet.includes(`\r\n${rule}\r\n{\r\n`), rule);
    }

    // A new start: new test pages take the look from the sheet, and the
    // dialog shows what was saved.
    const home = app.program.home;
    await app.browser.close();
    await app.program.stop();
    const program = await startProgram({ home });
    const browser = await launchBrowser({ viewport: Viewport });
    const next = new App(program, browser, browser.context.pages()[0] || (await browser.context.newPage()));
    app = next;
    await next.page.goto(program.url);
    await next.mainFrame();
    const page2 = await openChapterTest(next);
    const look = await page2.evaluate(() => {
      const s = getComputedStyle(document.body);
      return { inline: document.body.getAttribute('style'), size: s.fontSize, back: s.backgroundColor, family: s.fontFamily };
    });
    assert.deepEqual(look, { inline: null, size: '20px', back: 'rgb(255, 243, 214)', family: '"Noto Serif CJK SC", serif' });
    const again = await openSettings(next);
    assert.equal(await again.dlg.locator('#cbbFonts option:checked').textContent(), '思源宋体');
    assert.equal(await again.dlg.locator('#edtFontSize').inputValue(), '20');
    assert.equal(await again.dlg.locator('#shpFontColor').inputValue(), '#1a2b3c');
    await app.screenshot('settings-reopened');
    await again.dlg.locator('#btnCancel').click();
    await assert.rejects(access(path.join(home, 'Menu', 'css', 'main.css.tmp')), 'the new text was moved into place');
  });
});
