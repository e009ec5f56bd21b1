// frmTestInfo.js: the exam documents viewer "考试大纲、学习资料" — the tree
// of document titles (TreeView1) with the font and print buttons below it
// (Panel2) on the left, a splitter, and the chosen document's page in the
// frame WebBrowser1 on the right. The program decides what a click on the
// tree or on a link of the page does; this view does the page work it asks
// for (font sizes of the style rules, hiding the tool bar while printing).

import { call, createFrame, el, showError, showInfo } from '../host.js';
import { styleRules } from './common/page.js';
import { makeSplitter } from './common/splitter.js';
import { useStyleSheet } from './common/stylesheet.js';

export default async function render(form, state) {
  await useStyleSheet('history.css');
  form.el.classList.add('lv-maximized');
  form.body.classList.add('ti-body');
  const captions = state.captions;

  const tree = el('div', { id: 'TreeView1', class: 'ti-tree', role: 'tree', tabindex: '0', 'aria-label': form.caption });
  const button = (id) => el('button', { id, class: 'lv-btn', type: 'button' }, captions[id]);
  const btnBig = button('btnBig');
  const btnLittle = button('btnLittle');
  const btnPrint = button('btnPrint');
  const btnClose = button('btnClose');
  const btnFind = button('btnFind');
  btnFind.hidden = true; // not offered yet
  const panel2 = el('div', { id: 'Panel2', class: 'ti-panel2' },
    el('span', { id: 'Label1', text: captions.Label1 }), btnBig, btnLittle, btnPrint, el('span', { class: 'ti-gap' }), btnFind, btnClose);
  panel2.style.height = `${state.panel2Height}px`;
  const panel1 = el('div', { id: 'Panel1', class: 'ti-panel1' }, tree, panel2);
  panel1.style.width = `${state.panel1Width}px`;
  const splitter = el('div', { id: 'Splitter1', class: 'lv-splitter ti-splitter', role: 'separator', 'aria-orientation': 'vertical' });
  const panel3 = el('div', { id: 'Panel3', class: 'ti-panel3' });
  form.body.append(panel1, splitter, panel3);

  let queue = Promise.resolve();
  const enqueue = (job) => (queue = queue.then(job, job));

  const frame = createFrame(panel3, 'WebBrowser1', {
    onBeforeNavigate: (nav) => enqueue(async () => {
      if (nav.kind !== 'link') return;
      const r = await call('testinfo.navigate', { window: form.id, url: nav.url });
      if (r) show(r.state);
    }),
  });

  // --- The tree ------------------------------------------------------------

  const pictures = state.pictures;
  const indent = state.indent;
  let shown = state;

  function nodeItem(node, depth) {
    const expander = el('span', { class: `ti-expander${node.hasChildren ? (node.expanded ? ' ti-open' : ' ti-has') : ''}`, dataset: { toggle: String(node.id) } });
    const row = el('div', { class: 'ti-node', dataset: { id: String(node.id) } },
      expander,
      el('img', { class: 'ti-picture', src: pictures[node.picture] || '', alt: '', width: '20', height: '17', draggable: 'false' }),
      el('span', { class: 'ti-text', text: node.text }));
    row.style.paddingLeft = `${depth * indent + 2}px`;
    const item = el('div', {
      class: 'ti-item',
      role: 'treeitem',
      'aria-level': String(depth + 1),
      'aria-selected': String(node.id === shown.selected),
      dataset: { picture: String(node.picture) },
    }, row);
    if (node.hasChildren) item.setAttribute('aria-expanded', String(!!node.expanded));
    if (node.id === shown.selected) row.classList.add('ti-selected');
    if (node.children && node.children.length) {
      item.append(el('div', { role: 'group' }, ...node.children.map((c) => nodeItem(c, depth + 1))));
    }
    return item;
  }

  function show(s) {
    if (!s) return;
    shown = s;
    const scroll = tree.scrollTop;
    tree.replaceChildren(...s.tree.map((n) => nodeItem(n, 0)));
    tree.scrollTop = scroll;
    btnPrint.disabled = !s.btnPrintEnabled;
    const sel = tree.querySelector('.ti-selected');
    if (sel) sel.scrollIntoView({ block: 'nearest' });
  }
  show(state);

  tree.addEventListener('mousedown', (e) => {
    if (e.button !== 0) return;
    const toggle = e.target.closest('[data-toggle]');
    if (toggle && toggle.classList.length > 1) {
      e.preventDefault();
      tree.focus();
      const node = Number(toggle.dataset.toggle);
      enqueue(async () => show(await call('testinfo.toggle', { window: form.id, node })));
      return;
    }
    const row = e.target.closest('.ti-node');
    if (!row) return;
    const node = Number(row.dataset.id);
    enqueue(async () => show(await call('testinfo.select', { window: form.id, node })));
  });
  tree.addEventListener('dblclick', (e) => {
    const row = e.target.closest('.ti-node');
    if (!row || e.target.closest('[data-toggle]')) return;
    const node = Number(row.dataset.id);
    enqueue(async () => show(await call('testinfo.toggle', { window: form.id, node })));
  });

  // Arrow keys walk the visible nodes; left and right close and open.
  tree.addEventListener('keydown', (e) => {
    const rows = [...tree.querySelectorAll('.ti-node')];
    const at = rows.findIndex((r) => r.classList.contains('ti-selected'));
    const current = at >= 0 ? Number(rows[at].dataset.id) : null;
    let op = null;
    let node = null;
    if (e.key === 'ArrowDown' || e.key === 'ArrowUp') {
      const next = rows[Math.max(0, Math.min(rows.length - 1, at + (e.key === 'ArrowDown' ? 1 : -1)))];
      if (next) { op = 'testinfo.select'; node = Number(next.dataset.id); }
    } else if ((e.key === 'ArrowRight' || e.key === 'ArrowLeft') && current !== null) {
      const item = rows[at].parentElement;
      const expanded = item.getAttribute('aria-expanded');
      if (expanded === (e.key === 'ArrowRight' ? 'false' : 'true')) { op = 'testinfo.toggle'; node = current; }
    }
    if (!op) return;
    e.preventDefault();
    if (op === 'testinfo.select' && node === current) return;
    enqueue(async () => show(await call(op, { window: form.id, node })));
  });

  makeSplitter(splitter, panel1, form.body);

  // --- Font, print, close ----------------------------------------------------

  const changeFont = (direction) => enqueue(async () => {
    const doc = frame.contentDocument;
    if (!doc) return;
    const rules = styleRules(doc);
    const r = await call('testinfo.font', { window: form.id, direction, sizes: rules.map((x) => x.style.fontSize || '') });
    if (!r) return;
    r.sizes.forEach((size, i) => {
      if (rules[i] && size !== (rules[i].style.fontSize || '')) rules[i].style.fontSize = size;
    });
  });
  btnBig.addEventListener('click', () => changeFont('+'));
  btnLittle.addEventListener('click', () => changeFont('-'));

  btnPrint.addEventListener('click', () => enqueue(async () => {
    const r = await call('testinfo.print', { window: form.id });
    if (!r) return;
    const doc = frame.contentDocument;
    const toolBar = doc && doc.getElementById(r.toolBar);
    try {
      if (toolBar) toolBar.style.display = 'none';
      frame.contentWindow.print();
    } catch {
      await showInfo(r.failMessage);
    } finally {
      if (toolBar) toolBar.style.display = '';
    }
  }));

  const closeWindow = async () => {
    await enqueue(() => call('testinfo.close', { window: form.id }));
    return false; // the program closes the window
  };
  btnClose.addEventListener('click', closeWindow);
  form.onCancel = closeWindow;

  tree.focus();
  if (state.error) showError(state.error);
}
