// frmTest_Fav.js: the favourites list "精华试题" — subject tabs (tbcSubject)
// over the list of the current page (lvFavTest), and under it the page bar:
// the page label, 首页/上页/下页/尾页, 取消收藏, 显示当页试题 and 关闭. The
// starred list (frmTest_Star.js) is the same view with its own ids, and the
// search results (frmTest_FindShow.js) use the list part (TestListView).
// The program decides every state; the view draws it and forwards clicks.

import { call, el, showInfo } from '../host.js';
import { useStyleSheet } from './common/stylesheet.js';

/// The paged question list of a list window. handlers:
///   tab(index), page(tag), select(index) (null: selection stays in the view),
///   ok() for 显示当页试题; extra: buttons put before 显示当页试题;
///   defaultButton: the button Enter presses (btnOK when omitted).
/// Each handler resolves to the new state (or null: nothing changed).
export class TestListView {
  constructor(form, state, handlers) {
    this.form = form;
    this.handlers = handlers;
    this.state = state;
    this.selected = -1;
    form.el.classList.add('tl-window');
    form.body.classList.add('tl-body');

    this.tabs = el('div', { id: 'tbcSubject', class: 'tl-tabs', role: 'tablist' });
    this.head = el('div', { class: 'tl-head', role: 'row' },
      ...state.columns.map((c) => el('div', { class: 'tl-th', role: 'columnheader', text: c.caption })));
    this.rows = el('div', { class: 'tl-rows', role: 'rowgroup' });
    this.list = el('div', { id: state.list.id, class: 'tl-list', role: 'grid', tabindex: '0', 'aria-label': '试题' },
      this.head, this.rows);
    this.template = state.columns.map((c, i) => (i === 1 ? `minmax(${Math.min(c.width, 200)}px, ${c.width}fr)` : `${c.width}px`)).join(' ');
    this.head.style.gridTemplateColumns = this.template;
    this.sheet = el('div', { class: 'tl-sheet', role: 'tabpanel' }, this.list);
    form.body.append(this.tabs, this.sheet);

    // The page bar replaces the dialog buttons of the base window.
    const panel = form.el.querySelector('#Panel1');
    panel.classList.add('tl-panel1');
    this.label = el('span', { id: 'lblPageInfo', class: 'tl-pageinfo' });
    this.paging = state.paging.map((p) => el('button', {
      id: p.id, class: 'lv-btn tl-paging', type: 'button', dataset: { tag: String(p.tag) },
      onclick: () => this.run(() => handlers.page(p.tag)),
    }, p.caption));
    this.btnOK = el('button', { id: 'btnOK', class: 'lv-btn', type: 'button', onclick: () => this.run(() => handlers.ok()) },
      state.btnOK.caption);
    const extra = handlers.extra || [];
    form.btnOK.replaceWith(this.btnOK);
    form.btnOK = this.btnOK;
    form.btnCancel.textContent = state.btnCancel.caption;
    panel.replaceChildren(this.label, el('span', { class: 'tl-gap' }), ...this.paging, ...extra, this.btnOK, form.btnCancel);
    const def = handlers.defaultButton || this.btnOK;
    def.classList.add('lv-default');
    form.onOK = async () => {
      if (!def.disabled) def.click();
      return false;
    };

    this.list.addEventListener('keydown', (e) => {
      if (e.key !== 'ArrowDown' && e.key !== 'ArrowUp') return;
      e.preventDefault();
      const n = this.state.list.rows.length;
      if (!n) return;
      const at = this.selected < 0 ? (e.key === 'ArrowDown' ? 0 : n - 1)
        : Math.min(n - 1, Math.max(0, this.selected + (e.key === 'ArrowDown' ? 1 : -1)));
      this.choose(at);
    });
    this.apply(state);
  }

  /// Runs a handler with the page bar busy, then draws the state it gave and
  /// the boxes that came with it.
  async run(action) {
    const next = await action();
    if (next) await this.show(next);
  }

  async show(state) {
    this.apply(state);
    for (const m of state.notices || []) await showInfo(m);
  }

  async choose(index) {
    this.select(index);
    if (!this.handlers.select) return;
    const next = await this.handlers.select(index);
    if (next) this.apply(next);
  }

  select(index) {
    this.selected = index;
    [...this.rows.children].forEach((r, i) => {
      r.classList.toggle('tl-selected', i === index);
      r.setAttribute('aria-selected', String(i === index));
    });
    const row = this.rows.children[index];
    if (row) row.scrollIntoView({ block: 'nearest' });
  }

  apply(state) {
    // The same page of the same tab keeps where the list was scrolled to (a
    // selection, an unmarked title); anything else starts at the top.
    const prev = this.state;
    const samePage = prev !== state && prev.tabIndex === state.tabIndex && prev.lblPageInfo === state.lblPageInfo
      && prev.list.rows.map((r) => r.caption).join() === state.list.rows.map((r) => r.caption).join();
    const scroll = this.rows.scrollTop;
    this.state = state;
    this.form.caption = state.caption;

    this.tabs.replaceChildren(...state.tabs.map((name, i) => el('button', {
      class: 'tl-tab', type: 'button', role: 'tab', 'aria-selected': String(i === state.tabIndex), dataset: { index: String(i) }, title: name,
      onclick: () => { if (i !== this.state.tabIndex) this.run(() => this.handlers.tab(i)); },
    }, name)));

    // A text the column cuts short shows whole as the cell's tooltip.
    const cellClass = { caption: 'tl-no', title: 'tl-title', level: 'tl-level' };
    this.rows.replaceChildren(...state.list.rows.map((r, i) => {
      const row = el('div', { class: 'tl-row', role: 'row', 'aria-selected': 'false', dataset: { index: String(i) } },
        ...state.columns.map((c, k) => {
          const field = c.field || ['caption', 'title', 'style'][k];
          const text = r[field] || '';
          const props = { class: `tl-td ${cellClass[field] || ''}`.trim(), role: 'gridcell', text };
          if (field !== 'caption' && text) props.title = text;
          return el('div', props);
        }));
      row.style.gridTemplateColumns = this.template;
      row.addEventListener('mousedown', () => { this.list.focus(); this.choose(i); });
      return row;
    }));
    this.rows.scrollTop = samePage ? scroll : 0;
    const keep = samePage && !this.handlers.select ? this.selected : -1;
    this.select(this.handlers.select ? state.list.itemIndex : keep);
    this.list.classList.toggle('tl-empty', state.list.rows.length === 0);

    this.label.textContent = state.lblPageInfo;
    state.paging.forEach((p, i) => { this.paging[i].disabled = !p.enabled; });
    this.btnOK.disabled = !state.btnOK.enabled;
    if (this.handlers.applyExtra) this.handlers.applyExtra(state);
  }
}

/// The view of a marked-question list (favourites or starred questions).
export default async function render(form, state) {
  await useStyleSheet('lists.css');
  const win = { window: form.id };
  const btnUnmark = el('button', { id: state.unmark.id, class: 'lv-btn tl-unmark', type: 'button' }, state.unmark.caption);
  const view = new TestListView(form, state, {
    tab: (index) => call('favStar.tab', { ...win, index }),
    page: (tag) => call('favStar.page', { ...win, tag }),
    select: (index) => call('favStar.select', { ...win, index }),
    ok: async () => { await call('favStar.ok', win); return null; },
    extra: [btnUnmark],
    applyExtra: (s) => { btnUnmark.disabled = !s.unmark.enabled; },
  });
  // The confirmation and the update come as the answer's question; the list
  // then shows the row's new title.
  btnUnmark.addEventListener('click', () => view.run(async () => {
    await call('favStar.unmark', win);
    return call('favStar.state', win);
  }));
  view.list.focus();
  for (const m of state.notices || []) await showInfo(m);
}
