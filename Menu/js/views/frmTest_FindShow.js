// frmTest_FindShow.js: the search results "试题查找结果" — the list of the
// favourites view (TestListView of frmTest_Fav.js) with 试题查找... in place of
// the unmark button; it is the default button and starts a new search shown
// in this same window.

import { call, el, findForm, showInfo } from '../host.js';
import { TestListView } from './frmTest_Fav.js';
import { useStyleSheet } from './common/stylesheet.js';

export default async function render(form, state) {
  await useStyleSheet('lists.css');
  const win = { window: form.id };
  const btnFind = el('button', { id: 'btnFind', class: 'lv-btn tl-find', type: 'button' }, state.btnFind.caption);
  const view = new TestListView(form, state, {
    tab: (index) => call('findShow.tab', { ...win, index }),
    page: (tag) => call('findShow.page', { ...win, tag }),
    select: null,
    ok: async () => { await call('findShow.ok', win); return null; },
    extra: [btnFind],
    defaultButton: btnFind,
  });
  btnFind.addEventListener('click', () => view.run(async () => {
    const r = await call('findShow.find', win);
    const dialog = r && findForm(r.window);
    if (!dialog) return null;
    if ((await dialog.closed) !== 'ok' || !dialog.result) return null;
    return call('findShow.search', { ...win, option: dialog.result });
  }));
  view.list.focus();
  for (const m of state.notices || []) await showInfo(m);
}
