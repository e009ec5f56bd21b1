// frmWrongBook.js: the notebook window "错题本" — the subject and chapter
// filters (cboSubject, cboChapter), 显示已移出的试题 (chkRemoved), the mastery
// count (edtMastery, btnMastery), the list of entries (lvWrongBook: a heading
// row per subject and chapter, a group's items under its stem, each entry's
// progress toward mastery as a badge whose hint says it in words), and the
// buttons 移出/放回 (btnToggle), 导出CSV, 打印, 今日复习 and 重做 (btnRetake).
// The program decides every state; the view draws it and forwards clicks.
// After a re-take's test window closes, the notebook is read again.

import { call, el, findForm, showInfo } from '../host.js';
import { useStyleSheet } from './common/stylesheet.js';

export default async function render(form, state) {
  await useStyleSheet('wrongbook.css');
  const win = { window: form.id };
  form.el.classList.add('wb-window');
  form.body.classList.add('wb-body');

  const cboSubject = el('select', { id: 'cboSubject', class: 'wb-select', 'aria-label': '科目' });
  const cboChapter = el('select', { id: 'cboChapter', class: 'wb-select', 'aria-label': '章节' });
  const chkRemoved = el('input', { id: 'chkRemoved', type: 'checkbox' });
  const lblRemoved = el('label', { class: 'wb-check' }, chkRemoved, el('span', {}));
  const edtMastery = el('input', { id: 'edtMastery', class: 'wb-count', type: 'text', inputmode: 'numeric', maxlength: '2' });
  const lblMastery = el('span', { class: 'wb-label' });
  const lblMasteryAfter = el('span', { class: 'wb-label' });
  const btnMastery = el('button', { id: 'btnMastery', class: 'lv-btn', type: 'button' });
  const lnkHelp = el('a', { id: 'lnkHelp', class: 'wb-help', target: '_blank', rel: 'noopener' });
  const bar = el('div', { class: 'wb-bar' },
    el('span', { class: 'wb-label', text: '科目' }), cboSubject,
    el('span', { class: 'wb-label', text: '章节' }), cboChapter, lblRemoved,
    el('span', { class: 'wb-gap' }), lblMastery, edtMastery, lblMasteryAfter, btnMastery, lnkHelp);

  const head = el('div', { class: 'wb-head', role: 'row' });
  const rows = el('div', { class: 'wb-rows', role: 'rowgroup' });
  const empty = el('div', { class: 'wb-empty' });
  const list = el('div', { id: 'lvWrongBook', class: 'wb-list', role: 'grid', tabindex: '0', 'aria-label': '错题' }, head, rows, empty);
  // What the progress column counts; with a row selected, that entry's own
  // progress in words (the badge's hint, for those who use the keys).
  const lblProgress = el('p', { id: 'lblProgress', class: 'wb-note', 'aria-live': 'polite' });
  form.body.append(bar, list, lblProgress);

  const btnToggle = el('button', { id: 'btnToggle', class: 'lv-btn', type: 'button' });
  const btnExport = el('button', { id: 'btnExport', class: 'lv-btn', type: 'button' });
  const btnPrint = el('button', { id: 'btnPrint', class: 'lv-btn', type: 'button' });
  const btnReview = el('button', { id: 'btnReview', class: 'lv-btn', type: 'button' });
  const btnRetake = el('button', { id: 'btnRetake', class: 'lv-btn lv-default', type: 'button' });
  const panel = form.el.querySelector('#Panel1');
  panel.classList.add('wb-panel');
  form.btnOK.remove();
  panel.replaceChildren(btnToggle, btnExport, btnPrint, el('span', { class: 'wb-gap' }), btnReview, btnRetake, form.btnCancel);
  form.onOK = async () => {
    if (!btnRetake.disabled) btnRetake.click();
    return false;
  };

  let current = state;
  function apply(s) {
    current = s;
    form.caption = s.caption;
    const fill = (select, c) => {
      select.replaceChildren(...c.items.map((t, i) => el('option', { value: String(i), text: t })));
      select.value = String(c.index);
      // A long subject or chapter name is cut by the box: it shows whole on hover.
      select.title = c.items[c.index] || '';
    };
    fill(cboSubject, s.cboSubject);
    fill(cboChapter, s.cboChapter);
    chkRemoved.checked = s.chkRemoved.checked;
    lblRemoved.lastChild.textContent = s.chkRemoved.caption;
    lblMastery.textContent = s.edtMastery.label;
    lblMasteryAfter.textContent = s.edtMastery.after;
    if (document.activeElement !== edtMastery) edtMastery.value = String(s.edtMastery.value);
    btnMastery.textContent = s.btnMastery.caption;
    lnkHelp.textContent = s.help.caption;
    lnkHelp.href = s.help.url;

    head.replaceChildren(...s.columns.map((c) => el('div', { class: 'wb-th', role: 'columnheader', text: c })));
    const out = [];
    s.lvWrongBook.rows.forEach((r, i) => {
      if (r.heading) out.push(el('div', { class: 'wb-heading', role: 'row', text: r.heading }));
      const title = el('div', { class: 'wb-td wb-title', role: 'gridcell' }, el('div', { class: 'wb-stem', text: r.title, title: r.title }),
        ...r.items.map((t) => el('div', { class: 'wb-item', text: t })));
      const row = el('div', { class: 'wb-row', role: 'row', 'aria-selected': String(i === s.lvWrongBook.itemIndex), dataset: { index: String(i), id: String(r.id) } },
        el('div', { class: 'wb-td wb-no', role: 'gridcell', text: String(r.no) }), title,
        el('div', { class: 'wb-td', role: 'gridcell', text: r.style }),
        el('div', { class: 'wb-td', role: 'gridcell', text: r.wrong }),
        el('div', { class: 'wb-td wb-progress', role: 'gridcell', title: r.progressHint, 'aria-label': `${r.progress}，${r.progressHint}` },
          el('span', { class: 'wb-badge', text: r.progress })),
        el('div', { class: 'wb-td', role: 'gridcell', text: r.last }),
        el('div', { class: `wb-td wb-due${r.due === '今天' || r.due === '已到期' ? ' wb-due-now' : ''}`, role: 'gridcell', text: r.due }));
      row.addEventListener('mousedown', () => { list.focus(); select(i); });
      out.push(row);
    });
    rows.replaceChildren(...out);
    showProgress(s.lvWrongBook.itemIndex);
    empty.textContent = s.lvWrongBook.rows.length ? '' : s.empty;
    empty.hidden = s.lvWrongBook.rows.length > 0;

    for (const [b, d] of [[btnToggle, s.btnToggle], [btnExport, s.btnExport], [btnPrint, s.btnPrint], [btnReview, s.btnReview], [btnRetake, s.btnRetake]]) {
      b.textContent = d.caption;
      b.disabled = !d.enabled;
    }
    form.btnCancel.textContent = s.btnCancel.caption;
  }

  function showProgress(index) {
    const r = current.lvWrongBook.rows[index];
    lblProgress.textContent = r ? `第${r.no}题：${r.progressHint}` : current.progressNote;
  }

  async function run(action) {
    const next = await action();
    if (next) apply(next);
  }
  async function select(index) {
    [...rows.querySelectorAll('.wb-row')].forEach((r, i) => r.setAttribute('aria-selected', String(i === index)));
    showProgress(index);
    await run(() => call('wrongBook.select', { ...win, index }));
  }
  // A test opened from here: the notebook is read again once it closes.
  async function takeTest(op) {
    const r = await call(op, win);
    const test = r && r.test ? findForm(r.test) : null;
    if (test) await test.closed;
    if (findForm(form.id)) await run(() => call('wrongBook.reload', win));
  }

  cboSubject.addEventListener('change', () => run(() => call('wrongBook.subject', { ...win, index: Number(cboSubject.value) })));
  cboChapter.addEventListener('change', () => run(() => call('wrongBook.chapter', { ...win, index: Number(cboChapter.value) })));
  chkRemoved.addEventListener('change', () => run(() => call('wrongBook.removed', { ...win, checked: chkRemoved.checked })));
  btnMastery.addEventListener('click', () => run(() => call('wrongBook.mastery', { ...win, text: edtMastery.value })));
  btnToggle.addEventListener('click', () => run(() => call('wrongBook.toggle', win)));
  btnRetake.addEventListener('click', () => takeTest('wrongBook.retake'));
  btnReview.addEventListener('click', () => takeTest('wrongBook.review'));
  btnExport.addEventListener('click', async () => {
    const r = await call('wrongBook.csv', win);
    if (!r) return;
    const a = el('a', { href: URL.createObjectURL(new Blob([r.text], { type: 'text/csv;charset=utf-8' })), download: r.name });
    a.click();
    setTimeout(() => URL.revokeObjectURL(a.href), 60000);
  });
  btnPrint.addEventListener('click', async () => {
    const r = await call('wrongBook.print', win);
    if (r) window.open(URL.createObjectURL(new Blob([r.html], { type: 'text/html;charset=utf-8' })), '_blank');
  });
  list.addEventListener('keydown', (e) => {
    if (e.key !== 'ArrowDown' && e.key !== 'ArrowUp') return;
    e.preventDefault();
    const n = current.lvWrongBook.rows.length;
    if (!n) return;
    const at = current.lvWrongBook.itemIndex;
    select(at < 0 ? 0 : Math.min(n - 1, Math.max(0, at + (e.key === 'ArrowDown' ? 1 : -1))));
  });

  apply(state);
  list.focus();
}
