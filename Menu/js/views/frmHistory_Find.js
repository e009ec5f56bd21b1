// frmHistory_Find.js: the history search dialog "温故知新查询" — one tab
// "查找" with the keyword (edtCaption) and the date as three editable combo
// boxes (cbbYear, cbbMonth, cbbDay). The program keeps the combo boxes in
// step and checks the input; on 确定 form.result is the search.

import { call, el } from '../host.js';
import { useStyleSheet } from './common/stylesheet.js';

// The combo box whose list is open (at most one).
let openCombo = null;
// Keys for an open list come before the dialog's own Enter and Escape.
window.addEventListener('keydown', (e) => {
  if (openCombo) openCombo.onKey(e);
}, true);
document.addEventListener('mousedown', (e) => {
  if (openCombo && !openCombo.root.contains(e.target)) openCombo.close();
}, true);

// An editable combo box: a text field, a drop button and its item list.
// onChange(text) follows every edit and every item chosen, as OnChange does.
function combo(id, state, onChange) {
  const input = el('input', { id, type: 'text', role: 'combobox', 'aria-expanded': 'false', autocomplete: 'off', spellcheck: 'false' });
  const drop = el('button', { class: 'hf-drop', type: 'button', tabindex: '-1', 'aria-label': '展开' }, '▼');
  const list = el('ul', { class: 'hf-list', role: 'listbox', id: `${id}List` });
  list.hidden = true;
  const root = el('div', { class: 'hf-combo' }, input, drop, list);
  let items = [];
  let active = -1;

  const c = {
    root,
    input,
    setItems(next) {
      items = next;
      list.replaceChildren(...items.map((t, i) => {
        const li = el('li', { role: 'option', text: t, dataset: { index: String(i) } });
        li.addEventListener('mousedown', (e) => {
          e.preventDefault();
          choose(i);
          c.close();
        });
        return li;
      }));
    },
    set text(t) { input.value = t; },
    get text() { return input.value; },
    open() {
      if (openCombo && openCombo !== c) openCombo.close();
      openCombo = c;
      list.hidden = false;
      input.setAttribute('aria-expanded', 'true');
      highlight(items.indexOf(input.value));
      input.focus();
    },
    close() {
      list.hidden = true;
      input.setAttribute('aria-expanded', 'false');
      if (openCombo === c) openCombo = null;
    },
    onKey(e) {
      if (e.target !== input) return;
      if (e.key === 'Escape' || e.key === 'Tab') {
        if (e.key === 'Escape') { e.preventDefault(); e.stopPropagation(); }
        c.close();
      } else if (e.key === 'Enter') {
        e.preventDefault();
        e.stopPropagation();
        if (active >= 0) choose(active);
        c.close();
      } else if (e.key === 'ArrowDown' || e.key === 'ArrowUp') {
        e.preventDefault();
        e.stopPropagation();
        highlight(Math.max(0, Math.min(items.length - 1, active + (e.key === 'ArrowDown' ? 1 : -1))));
      }
    },
  };

  function highlight(i) {
    active = i;
    for (const li of list.children) li.classList.toggle('hf-active', Number(li.dataset.index) === i);
    const li = list.children[i];
    if (li) li.scrollIntoView({ block: 'nearest' });
  }

  function choose(i) {
    if (i < 0 || i >= items.length) return;
    input.value = items[i];
    onChange();
  }

  drop.addEventListener('mousedown', (e) => {
    e.preventDefault();
    if (list.hidden) c.open();
    else c.close();
  });
  input.addEventListener('input', () => onChange());
  input.addEventListener('keydown', (e) => {
    if (!list.hidden) return;
    // A closed combo box steps through its items with the arrow keys and
    // opens with Alt+Down or F4.
    if ((e.key === 'ArrowDown' && e.altKey) || e.key === 'F4') {
      e.preventDefault();
      c.open();
    } else if (e.key === 'ArrowDown' || e.key === 'ArrowUp') {
      e.preventDefault();
      const at = items.indexOf(input.value);
      choose(Math.max(0, Math.min(items.length - 1, at + (e.key === 'ArrowDown' ? 1 : -1))));
    }
  });

  c.setItems(state.items);
  c.text = state.text;
  return c;
}

export default async function render(form, args) {
  await useStyleSheet('history.css');
  const labels = args.labels;

  let queue = Promise.resolve();
  const enqueue = (job) => (queue = queue.then(job, job));

  const edtCaption = el('input', { id: 'edtCaption', class: 'hf-edit', type: 'text', autocomplete: 'off' });
  edtCaption.value = args.edtCaption || '';

  const controls = () => ({
    edtCaption: edtCaption.value, cbbYear: cbbYear.text, cbbMonth: cbbMonth.text, cbbDay: cbbDay.text,
  });
  // The program answers each change with the three combo boxes; the one the
  // learner is typing in keeps what has been typed since.
  // A box edited again while the answer was on its way keeps the new text.
  const changed = (control) => () => enqueue(async () => {
    const sent = controls();
    const r = await call('historyFind.change', { window: form.id, control, ...sent });
    if (!r) return;
    const boxes = { cbbYear, cbbMonth, cbbDay };
    for (const [name, box] of Object.entries(boxes)) {
      box.setItems(r[name].items);
      if (name !== control && box.text === sent[name]) box.text = r[name].text;
    }
  });
  const cbbYear = combo('cbbYear', args.cbbYear, changed('cbbYear'));
  const cbbMonth = combo('cbbMonth', args.cbbMonth, changed('cbbMonth'));
  const cbbDay = combo('cbbDay', args.cbbDay, () => {});

  const sheet = el('div', { class: 'hf-sheet', role: 'tabpanel' },
    el('label', { for: 'edtCaption', text: labels.edtCaption }), edtCaption,
    el('span', { text: labels.date }),
    el('div', { class: 'hf-date' },
      cbbYear.root, el('label', { for: 'cbbYear', text: labels.cbbYear }),
      cbbMonth.root, el('label', { for: 'cbbMonth', text: labels.cbbMonth }),
      cbbDay.root, el('label', { for: 'cbbDay', text: labels.cbbDay })));
  form.body.append(
    el('div', { class: 'hf-tabs', role: 'tablist' }, el('div', { class: 'hf-tab', role: 'tab', 'aria-selected': 'true', text: labels.tab })),
    sheet);

  // 确定, and Enter in the keyword field (the dialog's default button).
  form.onOK = async () => {
    if (openCombo) openCombo.close();
    await queue;
    const r = await call('historyFind.ok', { window: form.id, ...controls() });
    if (!r || r.ModalResult !== 1) return false;
    form.result = r.option;
    return true;
  };

  edtCaption.focus();
}
