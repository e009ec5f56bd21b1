// frmSimulateExam.js: the simulated exam setup dialog "模拟考试" — the page
// control PageControl1 with the count of each style (pnlStyle1-14), the range
// (rbAllTest ...), the subjects (lvSubjectRange) and the sources
// (lvSourceRange). The program checks the choice; on "开始考试" it closes the
// dialog and opens the exam in the test window.
//
// For the score settings view:
//   pageControl(pages, active)            -> {el, sheets, show(i), active()}
//   styleRows(rows, fontSize)             -> {el, edits: [14 inputs]}
//   editTexts(edits)                      -> the 14 texts for the program

import { call, el, findForm, showError, showInfo } from '../host.js';
import { checkListRows } from './common/checklist.js';
import { useStyleSheet } from './common/stylesheet.js';
// The exam's test window is opened by the program's answer.
import './frmTest.js';

/// A page control: one tab per caption, sheets TabSheet1, TabSheet2, ...
export function pageControl(pages, active = 0) {
  const strip = el('div', { class: 'ex-tabs', role: 'tablist' });
  const sheets = [];
  const tabs = pages.map((caption, i) => {
    const sheet = el('div', { id: `TabSheet${i + 1}`, class: 'ex-sheet', role: 'tabpanel', 'aria-label': caption });
    sheets.push(sheet);
    const tab = el('button', { type: 'button', class: 'ex-tab', role: 'tab', id: `TabSheet${i + 1}Tab`, text: caption });
    tab.addEventListener('click', () => show(i));
    strip.append(tab);
    return tab;
  });
  const box = el('div', { id: 'PageControl1', class: 'ex-pages' }, strip, el('div', { class: 'ex-sheets' }, ...sheets));
  let current = 0;
  function show(i) {
    if (!(i >= 0 && i < sheets.length)) return;
    current = i;
    tabs.forEach((t, k) => {
      t.setAttribute('aria-selected', String(k === i));
      t.tabIndex = k === i ? 0 : -1;
    });
    sheets.forEach((s, k) => { s.hidden = k !== i; });
  }
  // Left and right move between the tabs, as on a desktop page control.
  strip.addEventListener('keydown', (e) => {
    if (e.key !== 'ArrowLeft' && e.key !== 'ArrowRight') return;
    e.preventDefault();
    show((current + (e.key === 'ArrowRight' ? 1 : sheets.length - 1)) % sheets.length);
    tabs[current].focus();
  });
  show(active);
  return { el: box, sheets, show, active: () => current };
}

const px = (n) => `${n}px`;

/// The fourteen style rows, placed where the program laid them out.
export function styleRows(rows, fontSize = 12) {
  const box = el('div', { class: 'ex-rows' });
  box.style.fontSize = px(fontSize);
  let right = 0;
  let bottom = 0;
  const edits = rows.map((r) => {
    const n = r.n;
    const lblF = el('label', { id: `lblStyleF${n}`, class: 'ex-lbl', for: `edtStyle${n}`, text: r.lblStyleF.caption });
    lblF.style.left = px(r.lblStyleF.left);
    lblF.style.top = px(r.lblStyleF.top);
    const edt = el('input', { id: `edtStyle${n}`, class: 'ex-edt', type: 'text', autocomplete: 'off', spellcheck: 'false', maxlength: '10' });
    edt.value = r.edtStyle.text;
    edt.style.left = px(r.edtStyle.left);
    edt.style.width = px(r.edtStyle.width);
    edt.style.height = px(r.edtStyle.height);
    edt.addEventListener('focus', () => edt.select());
    const lblB = el('span', { id: `lblStyleB${n}`, class: 'ex-lbl', text: r.lblStyleB.caption });
    lblB.style.left = px(r.lblStyleB.left);
    lblB.style.top = px(r.lblStyleB.top);
    const pnl = el('div', { id: `pnlStyle${n}`, class: 'ex-row', dataset: { tag: String(r.tag) } }, lblF, edt, lblB);
    pnl.style.left = px(r.left);
    pnl.style.top = px(r.top);
    pnl.style.width = px(r.width);
    pnl.style.height = px(r.height);
    pnl.hidden = !r.visible;
    if (r.visible) {
      right = Math.max(right, r.left + r.width);
      bottom = Math.max(bottom, r.top + r.height);
    }
    box.append(pnl);
    return edt;
  });
  box.style.minWidth = px(right);
  box.style.minHeight = px(bottom + 12);
  return { el: box, edits };
}

/// The texts of the edits; a hidden row's as null (the program ignores it).
export function editTexts(edits) {
  return edits.map((e) => (e.closest('.ex-row').hidden ? null : e.value));
}

function checkList(id, list) {
  const head = el('div', { class: 'ex-list-head', role: 'columnheader', text: list.column });
  head.style.width = px(list.columnWidth);
  const { rows, boxes } = checkListRows(id, list.items, list.column);
  return { el: el('div', { id, class: 'ex-list' }, head, rows), boxes };
}

export default async function render(form, args) {
  await useStyleSheet('exam.css');
  form.el.classList.add('ex-dialog');
  form.btnOK.textContent = args.btnOKCaption;

  const pc = pageControl(args.pages, args.activePage);
  const rows = styleRows(args.rows, args.fontSize);
  pc.sheets[0].append(rows.el);

  const group = el('div', { class: 'ex-radios', role: 'radiogroup', 'aria-label': args.pages[1] });
  const radios = args.ranges.map((r) => {
    const input = el('input', { type: 'radio', name: 'TestRang', id: r.id });
    input.checked = !!r.checked;
    group.append(el('label', { for: r.id }, input, el('span', { text: r.caption })));
    return input;
  });
  pc.sheets[1].append(group);

  const subjects = checkList('lvSubjectRange', args.lvSubjectRange);
  const sources = checkList('lvSourceRange', args.lvSourceRange);
  pc.sheets[2].append(subjects.el);
  pc.sheets[3].append(sources.el);

  form.body.append(pc.el);
  if (args.width) form.body.style.width = px(args.width);

  form.onOK = async () => {
    const r = await call('simulateExam.ok', {
      window: form.id,
      edtStyle: editTexts(rows.edits),
      range: radios.findIndex((b) => b.checked),
      lvSubjectRange: subjects.boxes.map((b) => b.checked),
      lvSourceRange: sources.boxes.map((b) => b.checked),
    });
    // Closed by the program: the exam has started (or found no question).
    if (!findForm(form.id)) return true;
    if (!r) return false;
    if (r.ModalResult !== 1) {
      pc.show(r.activePage);
      for (const m of r.messages || []) await showInfo(m);
      return false;
    }
    return true;
  };

  const first = rows.edits.find((e) => !e.closest('.ex-row').hidden);
  if (first && args.activePage === 0) first.focus();
  if (args.error) showError(args.error);
}
