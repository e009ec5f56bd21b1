// frmBankLibrary.js: the window "题库管理" — the learner's banks (lvBanks:
// 名称, 题目数, 科目, 最近使用, the one in use marked 当前使用) and the buttons
// 打开 (btnOpen), 重命名… (btnRename), 删除 (btnDelete), 已删除的题库…
// (btnRemoved), 新建题库… (btnNew: the import window, aimed at a new bank) and 关闭.
// Keys: ↑/↓, Home/End choose a bank, Enter opens it, F2 renames, Delete
// deletes, Esc closes. The program decides every state; the view draws it.
// Opening another bank reloads the main window, which then shows that bank.

import { askYesNo, call, el, openForm, showInfo } from '../host.js';
import { useStyleSheet } from './common/stylesheet.js';

// A small dialog of the view's own (no operation of its own on the server):
// a caption, a text field and 确定/取消; onOK decides whether it closes.
async function promptDialog({ id, caption, label, value, onOK }) {
  const dlg = await openForm({ form: id, caption, modal: true });
  const edt = el('input', { id: 'edtName', class: 'bl-edit', type: 'text', spellcheck: 'false', autocomplete: 'off', 'aria-labelledby': 'lblName' });
  edt.value = value || '';
  const fault = el('div', { id: 'lblFault', class: 'bl-fault', role: 'alert' });
  dlg.body.classList.add('bl-prompt');
  dlg.body.append(el('label', { id: 'lblName', class: 'bl-label', for: 'edtName', text: label }), edt, fault);
  dlg.onOK = async () => {
    const problem = await onOK(edt.value);
    if (problem) {
      fault.textContent = problem;
      edt.focus();
      return false;
    }
    return true;
  };
  edt.addEventListener('input', () => { fault.textContent = ''; });
  edt.focus();
  edt.select();
  return dlg;
}

export default async function render(form, state) {
  await useStyleSheet('banklibrary.css');
  const win = { window: form.id };
  form.el.classList.add('bl-window');
  form.body.classList.add('bl-body');

  const note = el('div', { id: 'lblNote', class: 'bl-note', role: 'note' });
  const head = el('div', { class: 'bl-head', role: 'row' });
  const rows = el('div', { class: 'bl-rows', role: 'rowgroup' });
  const list = el('div', { id: 'lvBanks', class: 'bl-list', role: 'grid', tabindex: '0', 'aria-label': '题库' }, head, rows);
  const hint = el('div', { class: 'bl-keys', text: '↑↓ 选择题库　Enter 打开　F2 重命名　Delete 删除　Esc 关闭' });
  form.body.append(note, list, hint);

  const btnOpen = el('button', { id: 'btnOpen', class: 'lv-btn lv-default', type: 'button' });
  const btnRename = el('button', { id: 'btnRename', class: 'lv-btn', type: 'button' });
  const btnDelete = el('button', { id: 'btnDelete', class: 'lv-btn', type: 'button' });
  const btnRemoved = el('button', { id: 'btnRemoved', class: 'lv-btn', type: 'button' });
  const btnNew = el('button', { id: 'btnNew', class: 'lv-btn', type: 'button' });
  const panel = form.el.querySelector('#Panel1');
  panel.classList.add('bl-panel');
  form.btnOK.remove();
  panel.replaceChildren(btnOpen, btnRename, btnDelete, btnRemoved, el('span', { class: 'bl-gap' }), btnNew, form.btnCancel);

  let current = state;
  function apply(s) {
    current = s;
    form.caption = s.caption;
    note.textContent = s.note || '';
    note.hidden = !s.note;
    head.replaceChildren(el('div', { class: 'bl-th', role: 'columnheader', text: '' }),
      ...s.columns.map((c) => el('div', { class: 'bl-th', role: 'columnheader', text: c })));
    rows.replaceChildren(...s.rows.map((r, i) => {
      const name = el('div', { class: 'bl-td bl-name', role: 'gridcell' }, el('span', { class: 'bl-title', text: r.name, title: r.name }));
      if (r.demo) name.append(el('span', { class: 'bl-tag', text: '示例' }));
      const row = el('div', {
        class: `bl-row${r.inUse ? ' bl-inuse' : ''}`, role: 'row', title: r.hint,
        'aria-selected': String(i === s.itemIndex), dataset: { index: String(i) },
      },
      el('div', { class: 'bl-td bl-mark', role: 'gridcell', text: r.inUse ? '●' : '' }),
      name,
      el('div', { class: 'bl-td bl-num', role: 'gridcell', text: r.questions }),
      el('div', { class: 'bl-td bl-subjects', role: 'gridcell', text: r.subjects, title: r.subjects }),
      el('div', { class: 'bl-td bl-used', role: 'gridcell' }, el('span', { text: r.lastUsed || '—' }),
        r.state ? el('span', { class: `bl-state${r.inUse ? ' bl-state-inuse' : ' bl-state-bad'}`, text: r.state }) : ''));
      row.addEventListener('mousedown', () => { list.focus(); select(i); });
      row.addEventListener('dblclick', () => { if (!btnOpen.disabled) btnOpen.click(); });
      return row;
    }));
    const sel = rows.children[s.itemIndex];
    if (sel) sel.scrollIntoView({ block: 'nearest' });
    for (const [b, d] of [[btnOpen, s.btnOpen], [btnRename, s.btnRename], [btnDelete, s.btnDelete], [btnRemoved, s.btnRemoved], [btnNew, s.btnNew]]) {
      b.textContent = d.caption;
      b.disabled = !d.enabled;
      b.hidden = d.visible === false;
    }
    form.btnCancel.textContent = s.btnClose.caption;
  }

  // One request at a time: a key held down must not overtake itself.
  let busy = Promise.resolve();
  function enqueue(job) {
    busy = busy.then(job, job);
    return busy;
  }
  function select(index) {
    [...rows.children].forEach((r, i) => r.setAttribute('aria-selected', String(i === index)));
    return enqueue(async () => {
      const next = await call('bankLibrary.select', { ...win, index });
      if (next) apply(next);
    });
  }

  btnOpen.addEventListener('click', () => enqueue(async () => {
    if (btnOpen.disabled) return;
    const r = await call('bankLibrary.open', win);
    if (!r) return;
    apply(r.state);
    form.close('ok', { silent: true });
    await showInfo(r.message);
    // The main window shows the bank in use: its name, its counts, its page.
    if (r.reload) window.location.reload();
  }));

  btnRename.addEventListener('click', () => enqueue(async () => {
    if (btnRename.disabled) return;
    const dlg = await promptDialog({
      id: 'TfrmBankRename', caption: '重命名题库', label: current.renamePrompt, value: current.renameValue,
      async onOK(name) {
        const check = await call('bankLibrary.renamecheck', { ...win, name });
        if (!check) return '';
        if (check.fault) return check.fault;
        const next = await call('bankLibrary.rename', { ...win, name });
        if (next) apply(next);
        return '';
      },
    });
    await dlg.closed;
    list.focus();
  }));

  btnDelete.addEventListener('click', () => enqueue(async () => {
    if (btnDelete.disabled || !current.deleteQuestion) return;
    if (!(await askYesNo(current.deleteQuestion))) { list.focus(); return; }
    const r = await call('bankLibrary.delete', win);
    if (r) {
      apply(r.state);
      await showInfo(r.message);
    }
    list.focus();
  }));

  btnRemoved.addEventListener('click', () => enqueue(async () => {
    const r = await call('bankLibrary.removed', win);
    if (!r) return;
    const dlg = await openForm({ form: 'TfrmBankRemoved', caption: r.caption, modal: true });
    dlg.body.classList.add('bl-removed');
    dlg.btnOK.textContent = '恢复';
    dlg.btnCancel.textContent = '关闭';
    let chosen = r.items.length ? 0 : -1;
    const items = r.items.map((item, i) => {
      const b = el('button', { class: 'bl-removed-row', type: 'button', role: 'option', dataset: { index: String(i) }, title: '恢复这个题库' },
        el('span', { class: 'bl-removed-name', text: item.name }),
        el('span', { class: 'bl-removed-moment', text: `删除于 ${item.moment}` }));
      b.addEventListener('focus', () => { chosen = i; mark(); });
      b.addEventListener('click', () => { chosen = i; mark(); dlg.ok(); });
      return b;
    });
    function mark() { items.forEach((b, i) => b.setAttribute('aria-selected', String(i === chosen))); }
    const box = el('div', { id: 'lvRemoved', class: 'bl-removed-list', role: 'listbox', 'aria-label': r.caption },
      ...(items.length ? items : [el('div', { class: 'bl-removed-empty', text: r.empty })]));
    box.addEventListener('keydown', (e) => {
      const moves = { ArrowDown: 1, ArrowUp: -1 };
      if (!(e.key in moves) || !items.length) return;
      e.preventDefault();
      items[Math.max(0, Math.min(items.length - 1, chosen + moves[e.key]))].focus();
    });
    dlg.body.append(box);
    dlg.btnOK.disabled = !items.length;
    mark();
    dlg.onOK = async () => {
      if (chosen < 0) return true;
      const done = await call('bankLibrary.restore', { ...win, index: chosen });
      if (!done) return false;
      apply(done.state);
      dlg.close('ok', { silent: true });
      await showInfo(done.message);
      return true;
    };
    if (items.length) items[0].focus();
    else dlg.btnCancel.focus();
    await dlg.closed;
    list.focus();
  }));

  // A new bank is made from the learner's files: the import window takes
  // over, aimed at a new bank, and this window gives way to it.
  btnNew.addEventListener('click', () => enqueue(async () => {
    if (btnNew.disabled) return;
    form.close('cancel');
    await call('OpenImportDialog', { target: 'new' });
  }));

  // Enter opens the chosen bank; the dialog itself never closes on it.
  form.onOK = async () => {
    if (!btnOpen.disabled) btnOpen.click();
    return false;
  };

  list.addEventListener('keydown', (e) => {
    const n = current.rows.length;
    if (e.key === 'F2') { e.preventDefault(); btnRename.click(); return; }
    if (e.key === 'Delete') { e.preventDefault(); btnDelete.click(); return; }
    let next = null;
    const at = current.itemIndex;
    if (e.key === 'ArrowDown') next = at < 0 ? 0 : at + 1;
    else if (e.key === 'ArrowUp') next = at < 0 ? 0 : at - 1;
    else if (e.key === 'Home') next = 0;
    else if (e.key === 'End') next = n - 1;
    if (next === null || !n) return;
    e.preventDefault();
    next = Math.max(0, Math.min(n - 1, next));
    if (next !== at) {
      current = { ...current, itemIndex: next };
      select(next);
    }
  });

  apply(state);
  list.focus();
}
