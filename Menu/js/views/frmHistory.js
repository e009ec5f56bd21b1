// frmHistory.js: the history browser "温故知新" — the list of past tests
// (lvHistory, rows fetched block by block as they scroll into view) above
// the button bar Panel1. The program decides what each button loads; a
// chosen test opens in the test window.

import { call, el, findForm } from '../host.js';
import { quiet } from './common/quiet.js';
import { useStyleSheet } from './common/stylesheet.js';

const RowHeight = 22; // px, as history.css draws a row
const Block = 60;     // rows asked for at a time

export default async function render(form, state) {
  await useStyleSheet('history.css');
  form.el.classList.add('hs-window');
  form.body.classList.add('hs-body');

  const columns = state.columns;
  // The last column takes what is left of the window's width.
  const template = columns.map((c, i) => (i === columns.length - 1 ? `minmax(${c.width}px, 1fr)` : `${c.width}px`)).join(' ');

  const head = el('div', { class: 'lv-grid-head hs-head', role: 'row' },
    ...columns.map((c) => el('div', { class: 'lv-grid-th hs-th', role: 'columnheader', text: c.caption })));
  head.style.gridTemplateColumns = template;
  const spacer = el('div', { class: 'hs-spacer' });
  const empty = el('div', { class: 'lv-grid-empty hs-empty', text: state.emptyText || '' });
  const viewport = el('div', { class: 'hs-viewport', role: 'rowgroup' }, spacer, empty);
  const list = el('div', { id: 'lvHistory', class: 'lv-grid hs-list', role: 'grid', tabindex: '0', 'aria-label': form.caption, 'aria-readonly': 'true' },
    head, viewport);

  const buttons = {};
  for (const id of ['btnAll', 'btnToday', 'btnFind', 'btnRetakeWrong', 'btnReview', 'btnShowTest', 'btnCancel']) {
    buttons[id] = el('button', { id, class: `lv-btn${id === 'btnShowTest' ? ' lv-default' : ''}`, type: 'button' }, state.buttons[id]);
  }
  const panel1 = el('div', { id: 'Panel1', class: 'hs-panel1' },
    buttons.btnAll, buttons.btnToday, buttons.btnFind, el('span', { class: 'hs-gap' }), buttons.btnRetakeWrong, buttons.btnReview, buttons.btnShowTest, buttons.btnCancel);
  panel1.style.height = `${state.panel1Height || 34}px`;
  form.body.append(list, panel1);

  // --- The list (owner data) -----------------------------------------------

  let shown = state;      // count, version, selected, btnShowTestEnabled
  let rows = new Map();   // index -> row of the current version
  const asked = new Set(); // blocks asked for in the current version
  const pictures = state.pictures || [];

  function rowElement(i) {
    const r = rows.get(i);
    const cells = [];
    if (r) {
      cells.push(el('div', { class: 'lv-grid-td hs-td hs-title', role: 'gridcell', title: r.caption },
        el('img', { class: 'hs-picture', src: pictures[r.picture] || '', alt: '', width: '16', height: '16', draggable: 'false' }),
        el('span', { text: r.caption })));
      for (const s of r.subItems) cells.push(el('div', { class: 'lv-grid-td hs-td', role: 'gridcell', text: s }));
    }
    const row = el('div', {
      class: `lv-grid-row hs-row${i === shown.selected ? ' hs-selected' : ''}${r ? '' : ' hs-loading'}`,
      role: 'row',
      'aria-rowindex': String(i + 1),
      'aria-selected': String(i === shown.selected),
      dataset: { index: String(i), historyId: r ? String(r.historyID) : '' },
    }, ...cells);
    row.style.top = `${i * RowHeight}px`;
    row.style.gridTemplateColumns = template;
    return row;
  }

  function paint() {
    spacer.style.height = `${shown.count * RowHeight}px`;
    empty.hidden = shown.count > 0;
    const first = Math.max(0, Math.floor(viewport.scrollTop / RowHeight) - 2);
    const last = Math.min(shown.count, Math.ceil((viewport.scrollTop + viewport.clientHeight) / RowHeight) + 2);
    const items = [];
    for (let i = first; i < last; i++) items.push(rowElement(i));
    for (const old of viewport.querySelectorAll('.hs-row')) old.remove();
    viewport.append(...items);
    fetchMissing(first, last);
  }

  function keep(version, list) {
    if (version !== shown.version) return;
    for (const r of list) rows.set(r.index, r);
  }

  // Rows are asked for while the learner scrolls: no busy layer, and the
  // answers of a list that has been replaced meanwhile are dropped.
  function fetchMissing(first, last) {
    for (let b = Math.floor(first / Block); b * Block < last; b++) {
      if (asked.has(b)) continue;
      let complete = true;
      for (let i = b * Block; i < Math.min(shown.count, (b + 1) * Block); i++) if (!rows.has(i)) { complete = false; break; }
      if (complete) continue;
      asked.add(b);
      const version = shown.version;
      quiet('history.rows', { window: form.id, first: b * Block, count: Block }).then((r) => {
        if (!r || r.version !== version) return;
        keep(version, r.rows);
        paint();
      });
    }
  }

  function load(s) {
    if (!s) return;
    shown = s;
    rows = new Map();
    asked.clear();
    keep(s.version, s.rows || []);
    buttons.btnShowTest.disabled = !s.btnShowTestEnabled;
    buttons.btnRetakeWrong.disabled = !s.btnShowTestEnabled;
    buttons.btnReview.disabled = !s.btnShowTestEnabled;
    viewport.scrollTop = 0;
    paint();
  }

  viewport.addEventListener('scroll', () => {
    head.scrollLeft = viewport.scrollLeft; // the captions follow a sideways scroll
    paint();
  });
  new ResizeObserver(paint).observe(viewport);

  // --- Selection -------------------------------------------------------------

  let queue = Promise.resolve();
  const enqueue = (job) => (queue = queue.then(job, job));

  function select(index) {
    if (index === shown.selected) return;
    shown.selected = index;
    paint();
    enqueue(async () => {
      const r = await quiet('history.change', { window: form.id, selected: index });
      if (!r) return;
      buttons.btnShowTest.disabled = !r.btnShowTestEnabled;
      buttons.btnRetakeWrong.disabled = !r.btnShowTestEnabled;
      buttons.btnReview.disabled = !r.btnShowTestEnabled;
    });
  }

  function scrollIntoView(index) {
    const top = index * RowHeight;
    if (top < viewport.scrollTop) viewport.scrollTop = top;
    else if (top + RowHeight > viewport.scrollTop + viewport.clientHeight) {
      viewport.scrollTop = top + RowHeight - viewport.clientHeight;
    }
  }

  viewport.addEventListener('mousedown', (e) => {
    if (e.button !== 0) return;
    const row = e.target.closest('.hs-row');
    list.focus();
    if (e.detail > 1) e.preventDefault();
    select(row ? Number(row.dataset.index) : -1);
  });

  const showTest = () => enqueue(() => call('history.showtest', { window: form.id }));
  viewport.addEventListener('dblclick', showTest);

  list.addEventListener('keydown', (e) => {
    if (!shown.count) return;
    const page = Math.max(1, Math.floor(viewport.clientHeight / RowHeight) - 1);
    const moves = { ArrowDown: 1, ArrowUp: -1, PageDown: page, PageUp: -page };
    let next = null;
    if (e.key in moves) next = shown.selected < 0 ? 0 : shown.selected + moves[e.key];
    else if (e.key === 'Home') next = 0;
    else if (e.key === 'End') next = shown.count - 1;
    if (next === null) return;
    e.preventDefault();
    next = Math.max(0, Math.min(shown.count - 1, next));
    scrollIntoView(next);
    select(next);
  });

  // --- Buttons -------------------------------------------------------------

  buttons.btnAll.addEventListener('click', () => enqueue(async () => load(await call('history.all', { window: form.id }))));
  buttons.btnToday.addEventListener('click', () => enqueue(async () => load(await call('history.today', { window: form.id }))));
  buttons.btnFind.addEventListener('click', () => enqueue(async () => {
    const r = await call('historyFind.open');
    const dialog = r && findForm(r.window);
    if (!dialog) return;
    if ((await dialog.closed) !== 'ok' || !dialog.result) return;
    load(await call('history.find', { window: form.id, option: dialog.result }));
  }));
  buttons.btnShowTest.addEventListener('click', () => {
    if (!buttons.btnShowTest.disabled) showTest();
  });
  // "错题重做": the selected test's questions still in the notebook.
  buttons.btnRetakeWrong.addEventListener('click', () => {
    if (!buttons.btnRetakeWrong.disabled) call('history.retakewrong', { window: form.id });
  });
  // "查看作答": the selected test as it was answered and marked, read only.
  buttons.btnReview.addEventListener('click', () => {
    if (!buttons.btnReview.disabled) enqueue(() => call('history.review', { window: form.id }));
  });
  buttons.btnCancel.addEventListener('click', () => form.close('cancel'));

  // "显示试题" is the default button: Enter in the list shows the test.
  form.el.addEventListener('keydown', (e) => {
    if (e.key !== 'Enter' || e.target.tagName === 'BUTTON') return;
    e.preventDefault();
    if (!buttons.btnShowTest.disabled) showTest();
  });

  load(state);
  list.focus();
}
