// frmFilterTest.js: the filter dialog "试题过滤" of a chapter practice — the
// range as radio buttons (rgTestRange) and the styles as a checked list
// (lvStyleRange). The program checks the choice and makes the filter.
//
// For other views:
//   openFilterDialog() -> {Styles, TestRang, Options}, or null on 取消

import { call, el, findForm } from '../host.js';
import { checkListRows } from './common/checklist.js';
import { useStyleSheet } from './common/stylesheet.js';

/// Opens the dialog; resolves to the filter when the learner pressed 确定,
/// else to null.
export async function openFilterDialog() {
  const r = await call('filterTest.open');
  const form = r && findForm(r.window);
  if (!form) return null;
  const result = await form.closed;
  return result === 'ok' ? form.result : null;
}

export default async function render(form, args) {
  await useStyleSheet('dialogs.css');
  const range = args.rgTestRange;
  const list = args.lvStyleRange;

  const group = el('fieldset', { id: 'rgTestRange', class: 'ft-group' }, el('legend', { text: range.caption }));
  const radios = range.items.map((caption, i) => {
    const r = el('input', { type: 'radio', name: 'rgTestRange', id: `rgTestRange${i}`, value: String(i) });
    r.checked = i === range.itemIndex;
    group.append(el('label', { for: r.id }, r, el('span', { text: caption })));
    return r;
  });

  const { rows, boxes } = checkListRows('lvStyleRange',
    list.rows.map((row) => ({ caption: row.Style, checked: row.Checked, dataset: { styleId: String(row.StyleID) } })));
  const column = el('span', { text: list.column });
  column.style.width = `${list.columnWidth}px`;
  const head = el('div', { class: 'ft-list-head' }, column);

  form.body.append(group, el('div', { id: 'lvStyleRange', class: 'ft-list' }, head, rows));

  form.onOK = async () => {
    const chosen = radios.findIndex((r) => r.checked);
    const r = await call('filterTest.ok', {
      window: form.id,
      rgTestRange: chosen,
      lvStyleRange: boxes.map((b) => b.checked),
    });
    if (!r || r.ModalResult !== 1) return false;
    form.result = r.filter;
    return true;
  };

  const first = radios.find((r) => r.checked) || radios[0];
  if (first) first.focus();
}
