// frmReportTestError.js: the error report list "错误反馈" — every stored
// report in lvReportTestError over the button bar ("反馈", "全部反馈",
// "导出", "修改", "删除", "关闭"), the save dialog of the export (a path
// field), and the entry dialog when a row is edited. The program decides
// everything; this view draws the rows it returns and keeps the selection.

import { askYesNo, call, el, findForm, openForm } from '../host.js';
import { useStyleSheet } from './common/stylesheet.js';
import renderEntryDialog from './frmGetTestError.js';

// A row edited from the list opens the entry dialog "错误反馈"; its OK
// writes the row back through the list's own operation.
async function renderEdit(form, args) {
  await renderEntryDialog(form, args);
  const right = form.body.querySelector('#mmoRightAnswer');
  const other = form.body.querySelector('#mmoOtherError');
  form.onOK = async () => {
    await call('reportTestError.editok', { window: form.id, mmoRightAnswer: right.value, mmoOtherError: other.value });
    return false; // the program closes the dialog once the row is written
  };
}

// SaveDialog1: the name of the export file, checked by the program.
async function askExportFile(listForm, state, fileName) {
  const dialog = await openForm({ form: 'TSaveDialog', caption: state.captions.SaveDialog1, modal: true, width: 460 });
  dialog.el.classList.add('rp-save');
  const edt = el('input', { id: 'edtFileName', class: 'rp-path', type: 'text', spellcheck: 'false', 'aria-labelledby': 'lblFileName' });
  edt.value = fileName;
  dialog.body.append(
    el('label', { id: 'lblFileName', class: 'rp-label', for: 'edtFileName', text: state.captions.SaveDialogLabel }),
    edt,
    el('p', { class: 'rp-hint', text: '文本文件 (*.txt)' }));
  dialog.onOK = async () => {
    const r = await call('reportTestError.exportTo', { window: listForm.id, FileName: edt.value });
    return r !== null; // a refused path keeps the dialog open
  };
  edt.focus();
  edt.setSelectionRange(edt.value.length, edt.value.length);
  return dialog.closed;
}

export default async function render(form, state) {
  if (form.formClass === 'TfrmGetTestError') return renderEdit(form, state);
  await useStyleSheet('reports.css');
  form.el.classList.add('rp-window');
  form.body.classList.add('rp-body');

  const columns = state.columns;
  const template = columns.map((c, i) => (i === columns.length - 1 ? `minmax(${c.width}px, 1fr)` : `${c.width}px`)).join(' ');
  const head = el('div', { class: 'lv-grid-head rp-head', role: 'row' },
    ...columns.map((c) => el('div', { class: 'lv-grid-th rp-th', role: 'columnheader', text: c.caption })));
  head.style.gridTemplateColumns = template;
  const rowsBox = el('div', { class: 'rp-rows', role: 'rowgroup' });
  const list = el('div', { id: 'lvReportTestError', class: 'lv-grid rp-list', role: 'grid', tabindex: '0', 'aria-label': state.caption },
    head, rowsBox);
  form.body.append(list);

  // The buttons go into the dialog's bar, before "关闭"; btnOK is not used.
  const button = (id) => el('button', { id, class: 'lv-btn', type: 'button' }, state.captions[id]);
  const btnReportOneData = button('btnReportOneData');
  const btnReportAllData = button('btnReportAllData');
  const btnExport = button('btnExport');
  const BitBtn5 = button('BitBtn5');
  const BitBtn4 = button('BitBtn4');
  form.btnOK.hidden = true;
  form.btnCancel.textContent = state.captions.btnCancel;
  form.btnOK.before(btnReportOneData, btnReportAllData, btnExport, BitBtn5, BitBtn4);
  form.btnOK.parentElement.classList.add('rp-panel');
  // Enter in the list edits, not "OK".
  form.onOK = async () => false;

  let shown = state;
  let itemIndex = state.itemIndex;

  function select(i, scroll = true) {
    itemIndex = i;
    rowsBox.querySelectorAll('.rp-row').forEach((r, k) => {
      r.classList.toggle('rp-selected', k === i);
      r.setAttribute('aria-selected', String(k === i));
    });
    const sel = rowsBox.children[i];
    if (sel && scroll) sel.scrollIntoView({ block: 'nearest' });
  }

  function show(s) {
    if (!s) return;
    shown = s;
    form.caption = s.caption;
    rowsBox.replaceChildren(...s.rows.map((cells, i) => {
      const row = el('div', { class: 'lv-grid-row rp-row', role: 'row', dataset: { index: String(i) } },
        ...cells.map((t, k) => el('div', { class: `lv-grid-td rp-td rp-col${k}`, role: 'gridcell', text: String(t).replace(/\s+$/, ''),
          title: k === 1 && s.questionHints ? s.questionHints[i] : String(t) })));
      row.style.gridTemplateColumns = template;
      return row;
    }));
    if (!s.rows.length) rowsBox.append(el('div', { class: 'lv-grid-empty rp-empty', text: '没有错误反馈' }));
    select(itemIndex >= 0 && itemIndex < s.rows.length ? itemIndex : -1, false);
  }
  show(state);

  const args = (extra = {}) => ({ window: form.id, row: itemIndex, ...extra });
  const refresh = async () => show(await call('reportTestError.state', args()));

  // A sending can take a while: its button stays disabled until it is over.
  async function busy(btn, job) {
    btn.disabled = true;
    try {
      await job();
    } finally {
      btn.disabled = false;
    }
  }

  async function edit() {
    const r = await call('reportTestError.edit', args());
    const dialog = r && findForm(r.window);
    if (dialog) await dialog.closed;
    await refresh();
  }

  rowsBox.addEventListener('mousedown', (e) => {
    const row = e.target.closest('.rp-row');
    select(row ? Number(row.dataset.index) : -1);
    if (e.detail > 1) e.preventDefault();
  });
  rowsBox.addEventListener('dblclick', (e) => {
    if (e.target.closest('.rp-row') && itemIndex >= 0) edit();
  });
  list.addEventListener('keydown', (e) => {
    const n = shown.rows.length;
    if (!n) return;
    if (e.key === 'ArrowDown') select(Math.min(n - 1, itemIndex + 1));
    else if (e.key === 'ArrowUp') select(Math.max(0, itemIndex < 0 ? 0 : itemIndex - 1));
    else if (e.key === 'Home') select(0);
    else if (e.key === 'End') select(n - 1);
    else if (e.key === 'Enter' && itemIndex >= 0) edit();
    else return;
    e.preventDefault();
  });

  btnReportOneData.addEventListener('click', () => busy(btnReportOneData, async () => {
    let r = await call('reportTestError.reportOne', args());
    if (r && r.ask) r = await call('reportTestError.reportOneSend', args({ send: await askYesNo(r.ask) }));
    if (r && r.state) show(r.state);
  }));
  btnReportAllData.addEventListener('click', () => busy(btnReportAllData, async () => {
    await call('reportTestError.reportAll', args());
    await refresh();
  }));
  BitBtn4.addEventListener('click', async () => {
    await call('reportTestError.delete', args());
    await refresh();
  });
  BitBtn5.addEventListener('click', edit);
  btnExport.addEventListener('click', async () => {
    const r = await call('reportTestError.export', args());
    if (r) await askExportFile(form, shown, r.FileName);
  });

  list.focus();
}
