// filter.test.mjs: the filter dialog "试题过滤" — its list of the bank's
// styles, its checks, and the filter it hands back for a range and a style.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { openProgram } from './harness.mjs';

const Viewport = { width: 1000, height: 640 };

const dialog = (app) => app.page.locator('.lv-form[data-form="TfrmFilterTest"]');

// Opens the dialog as the test window does; `result` resolves with what it
// returned once it has closed.
async function openFilter(app) {
  const result = app.page.evaluate(async () => {
    const m = await import('/menu/js/views/frmFilterTest.js');
    return m.openFilterDialog();
  });
  await dialog(app).locator('#lvStyleRange input[type="checkbox"]').first().waitFor();
  return { result };
}

describe('test filter dialog', () => {
  let app;
  before(async () => {
    app = await openProgram({ viewport: Viewport });
  });
  after(() => app.close());

  test('lists every style checked under "全部试题", and Cancel gives no filter', async () => {
    const { result } = await openFilter(app);
    const dlg = dialog(app);
    assert.equal(await dlg.locator('.lv-caption').first().textContent(), '试题过滤');
    assert.deepEqual(await dlg.locator('#rgTestRange label').allTextContents(),
      ['全部试题', '练习新题', '错题重做', '星级试题', '精华试题']);
    assert.equal(await dlg.locator('#rgTestRange0').isChecked(), true);
    assert.equal(await dlg.locator('#lvStyleRange .ft-list-head').textContent(), '选择题型');
    const styles = await dlg.locator('#lvStyleRange li').allTextContents();
    assert.ok(styles.length >= 7, styles.join(','));
    assert.equal(styles[0], '基础单选题');
    assert.equal(await dlg.locator('#lvStyleRange input:not(:checked)').count(), 0);
    await app.screenshot('filter-dialog');
    await dlg.locator('#btnCancel').click();
    assert.equal(await result, null);
  });

  test('one style of the wrong ones gives range 2 and switches 9; none checked is refused', async () => {
    const { result } = await openFilter(app);
    const dlg = dialog(app);
    const boxes = dlg.locator('#lvStyleRange input[type="checkbox"]');
    const count = await boxes.count();
    for (let i = 0; i < count; i++) await boxes.nth(i).uncheck();

    await dlg.locator('#btnOK').click();
    assert.deepEqual(await app.readBox(), { kind: 'info', caption: '提示', text: '请选择题型' });
    await app.answerBox('确定');
    assert.equal(await dlg.count(), 1);

    await dlg.locator('label', { hasText: '错题重做' }).click();
    await dlg.locator('#lvStyleRange li', { hasText: '多项选择题' }).locator('input').check();
    await dlg.locator('#btnOK').click();
    const filter = await result;
    assert.equal(filter.TestRang, 2);
    assert.equal(filter.Options, 9);
    assert.deepEqual(filter.Styles.map((s) => s.Style), ['多项选择题']);
    assert.equal(await dlg.count(), 0);
  });

  test('every style of the favourites gives range 4 and switches 1', async () => {
    const { result } = await openFilter(app);
    const dlg = dialog(app);
    const listed = await dlg.locator('#lvStyleRange li').count();
    await dlg.locator('label', { hasText: '精华试题' }).click();
    await dlg.locator('#btnOK').click();
    const filter = await result;
    assert.deepEqual({ range: filter.TestRang, options: filter.Options, styles: filter.Styles.length },
      { range: 4, options: 1, styles: listed });
  });
});
