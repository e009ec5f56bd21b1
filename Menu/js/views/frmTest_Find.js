// frmTest_Find.js: the search dialog "试题查找" — the keyword on the tab
// "查找内容" (edtKeyWord) and the subjects to search on "查找范围"
// (lvSubjectRange, with check boxes). The program checks both; on 查找 the
// results window opens, or, when a results window asked for the dialog, that
// window takes the search (it waits for form.result).

import { call, el } from '../host.js';
import { useStyleSheet } from './common/stylesheet.js';

export default async function render(form, args) {
  await useStyleSheet('lists.css');
  form.el.classList.add('tf-window');
  form.btnOK.textContent = args.btnOK;
  form.btnCancel.textContent = args.btnCancel;

  const sheets = [];
  const tabs = el('div', { class: 'tl-tabs tf-tabs', role: 'tablist' });
  const show = (index) => {
    sheets.forEach((s, i) => { s.hidden = i !== index; });
    [...tabs.children].forEach((t, i) => t.setAttribute('aria-selected', String(i === index)));
  };
  args.tabs.forEach((caption, i) => {
    tabs.append(el('button', { id: `tab${i + 1}`, class: 'tl-tab', type: 'button', role: 'tab', onclick: () => show(i) }, caption));
  });

  const edtKeyWord = el('input', { id: 'edtKeyWord', class: 'tf-edit', type: 'text', autocomplete: 'off', spellcheck: 'false' });
  edtKeyWord.style.width = `${args.edtKeyWordWidth}px`;
  const sheet1 = el('div', { id: 'TabSheet1', class: 'tl-sheet tf-sheet', role: 'tabpanel' },
    el('label', { for: 'edtKeyWord', class: 'tf-label', text: args.label }), edtKeyWord);

  const list = args.lvSubjectRange;
  const head = el('div', { class: 'tl-head tf-head', role: 'row' }, el('div', { class: 'tl-th', role: 'columnheader', text: list.column }));
  head.style.gridTemplateColumns = `${list.columnWidth}px`;
  const rows = el('div', { class: 'tl-rows', role: 'rowgroup' });
  const boxes = list.rows.map((r, i) => {
    const box = el('input', { type: 'checkbox', id: `lvSubjectRange${i}`, dataset: { sbjId: String(r.SbjID) } });
    box.checked = !!r.Checked;
    const row = el('label', { class: 'tl-row tf-row', role: 'row', for: box.id }, box, el('span', { text: r.Subject }));
    row.addEventListener('mousedown', () => {
      for (const other of rows.children) other.classList.toggle('tl-selected', other === row);
    });
    rows.append(row);
    return box;
  });
  const sheet2 = el('div', { id: 'TabSheet2', class: 'tl-sheet tf-sheet', role: 'tabpanel' },
    el('div', { id: 'lvSubjectRange', class: 'tl-list', role: 'grid' }, head, rows));

  sheets.push(sheet1, sheet2);
  form.body.append(el('div', { id: 'PageControl1', class: 'tf-pages' }, tabs, sheet1, sheet2));
  show(args.activePage || 0);

  form.onOK = async () => {
    const r = await call('testFind.ok', {
      window: form.id,
      edtKeyWord: edtKeyWord.value,
      lvSubjectRange: boxes.map((b) => b.checked),
    });
    if (!r || r.ModalResult !== 1) return false;
    form.result = r.option;
    return true;
  };
  // From the main page the dialog itself opens the results.
  if (!args.results) {
    form.closed.then((result) => {
      if (result === 'ok' && form.result) call('findShow.open', { option: form.result });
    });
  }

  show(0);
  edtKeyWord.focus();
}
