// frmChapter.js: the chapter practice window "专业题库" — the tree of sources,
// subjects and chapters on the left (TreeView1) with "练习" below it, a
// splitter, and Panel3 on the right, into which the test of a chapter docks.
// Every click goes to the program, which answers with the tree to show.

import { askYesNo, call, el } from '../host.js';
import { quiet } from './common/quiet.js';
import { makeSplitter } from './common/splitter.js';
import { useStyleSheet } from './common/stylesheet.js';
// The test of a chapter docks into Panel3 through the test window's view.
import { dockedReplies } from './frmTest.js';

export default async function render(form, state) {
  await useStyleSheet('chapter.css');
  form.el.classList.add('lv-maximized');
  form.body.classList.add('ch-body');

  let pictures = state.pictures || [];
  let indent = state.indent || 23;

  const tree = el('div', { id: 'TreeView1', class: 'ch-tree', role: 'tree', tabindex: '0', 'aria-label': '章节' });
  const btnOK = el('button', { id: 'btnOK', class: 'lv-btn lv-default', type: 'button' }, state.btnOKCaption);
  const panel1 = el('div', { id: 'Panel1', class: 'ch-panel1' }, btnOK);
  const panel2 = el('div', { id: 'Panel2', class: 'ch-panel2' }, tree, panel1);
  panel2.style.width = `${state.panel2Width}px`;
  const splitter = el('div', { id: 'Splitter1', class: 'lv-splitter ch-splitter', role: 'separator', 'aria-orientation': 'vertical' });
  const panel3 = el('div', { id: 'Panel3', class: 'ch-panel3' },
    el('div', { class: 'ch-panel3-caption', text: state.panel3Caption }));
  form.body.append(panel2, splitter, panel3);

  // --- The tree ------------------------------------------------------------

  function nodeItem(node, depth) {
    const row = el('div', { class: 'ch-node', dataset: { id: String(node.id) } },
      el('img', { class: 'ch-picture', src: pictures[node.picture] || '', alt: '', width: '20', height: '17', draggable: 'false' }),
      // The tree is narrow: a long name shows whole on hover.
      el('span', { class: 'ch-text', text: node.text, title: node.text }));
    row.style.paddingLeft = `${depth * indent + 3}px`;
    const item = el('div', {
      class: 'ch-item',
      id: `chNode${node.id}`,
      role: 'treeitem',
      'aria-level': String(depth + 1),
      'aria-selected': String(node.id === shown.selected),
      dataset: { level: String(node.level), picture: String(node.picture) },
    }, row);
    if (node.hasChildren) item.setAttribute('aria-expanded', String(!!node.expanded));
    if (node.id === shown.selected) row.classList.add('ch-selected');
    if (node.children && node.children.length) {
      item.append(el('div', { class: 'ch-group', role: 'group' }, ...node.children.map((c) => nodeItem(c, depth + 1))));
    }
    return item;
  }

  let shown = state;
  let shownShape = null;
  function show(s) {
    if (!s || s.handled === false) return;
    shown = s;
    if (s.pictures) pictures = s.pictures;
    if (s.indent) indent = s.indent;
    form.caption = s.caption;
    // A click that only moves the selection keeps the tree's elements: a
    // double click whose first press is answered between its own press and
    // release must still find the element it started on.
    const shape = JSON.stringify([s.tree, pictures, indent]);
    if (shape === shownShape) {
      for (const row of tree.querySelectorAll('.ch-selected')) row.classList.remove('ch-selected');
      for (const item of tree.querySelectorAll('.ch-item')) {
        const selected = item.id === `chNode${s.selected}`;
        item.setAttribute('aria-selected', String(selected));
        if (selected) item.querySelector(':scope > .ch-node').classList.add('ch-selected');
      }
    } else {
      shownShape = shape;
      const scroll = tree.scrollTop;
      tree.replaceChildren(...s.tree.map((n) => nodeItem(n, 0)));
      tree.scrollTop = scroll;
    }
    // The tree keeps its selection in view. Its name, not its row: a row is
    // as wide as the longest name, and bringing all of it into view would
    // scroll the tree sideways, cutting the start of every name.
    const sel = tree.querySelector('.ch-selected .ch-text');
    if (sel) sel.scrollIntoView({ block: 'nearest', inline: 'nearest' });
    if (s.selected !== null && s.selected !== undefined) tree.setAttribute('aria-activedescendant', `chNode${s.selected}`);
    else tree.removeAttribute('aria-activedescendant');
  }
  show(state);

  let queue = Promise.resolve();
  const enqueue = (job) => (queue = queue.then(job, job));

  // An action that may start a chapter's test goes with the docked test's
  // replies; when starting would lose some, the program answers with its
  // question, and only "是" starts the test.
  async function starting(op, args) {
    const s = await call(op, { window: form.id, ...args, replies: dockedReplies(panel3) });
    show(s);
    if (s && s.question && (await askYesNo(s.question))) show(await call('chapter.start', { window: form.id }));
  }

  // Clicks on the tree go without the busy layer of call(): a double click's
  // second press must reach the tree while the first is answered. They run
  // one after another, in the order the learner made them.
  tree.addEventListener('mousedown', (e) => {
    const row = e.target.closest('.ch-node');
    const node = row ? Number(row.dataset.id) : null;
    if (e.detail > 1) e.preventDefault(); // no text selection on a double click
    const count = Math.max(1, e.detail || 1);
    enqueue(async () => show(await quiet('chapter.mousedown', { window: form.id, node, button: e.button, count })));
  });
  tree.addEventListener('dblclick', () => {
    enqueue(() => starting('chapter.dblclick', {}));
  });
  tree.addEventListener('contextmenu', (e) => e.preventDefault());

  // The keys of the tree: the program moves the selection, opens and closes
  // branches and starts a chapter on Enter. Keys that start a test go with
  // the progress window; moving the selection goes quietly, key after key.
  const TreeKeys = new Set(['ArrowDown', 'ArrowUp', 'ArrowLeft', 'ArrowRight', 'Home', 'End', ' ', 'Enter']);
  tree.addEventListener('keydown', (e) => {
    if (!TreeKeys.has(e.key) || e.altKey || e.ctrlKey || e.metaKey || e.isComposing) return;
    e.preventDefault();
    e.stopPropagation();
    const key = e.key;
    if (key === 'Enter') enqueue(() => starting('chapter.keydown', { key }));
    else enqueue(async () => show(await quiet('chapter.keydown', { window: form.id, key })));
  });

  const practise = () => enqueue(() => starting('chapter.ok', {}));
  btnOK.addEventListener('click', practise);
  // "练习" is the default button of the left side.
  panel2.addEventListener('keydown', (e) => {
    if (e.key === 'Enter' && e.target.tagName !== 'BUTTON') {
      e.preventDefault();
      practise();
    }
  });

  makeSplitter(splitter, panel2, form.body);

  // --- The docked test's events ---------------------------------------------

  panel3.addEventListener('WM_TESTSAVED', () => {
    enqueue(async () => show(await quiet('chapter.testsaved', { window: form.id })));
  });
  panel3.addEventListener('WM_TESTCLOSE', () => {
    enqueue(() => call('chapter.closequery', { window: form.id }));
  });

  // --- Closing and the clock -------------------------------------------------

  form.onCancel = async () => {
    await enqueue(() => call('chapter.closequery', { window: form.id }));
    return false; // chapter.close closes the window once the learner agrees
  };

  let ticking = false;
  const timer = setInterval(async () => {
    if (ticking) return;
    ticking = true;
    try {
      const res = await fetch('/api/chapter.timer', {
        method: 'POST',
        headers: { 'Content-Type': 'application/json' },
        body: JSON.stringify({ window: form.id }),
        credentials: 'same-origin',
      });
      const body = await res.json();
      if (res.ok && body.result) form.caption = body.result.caption;
      else if (res.status === 400) clearInterval(timer); // the window is gone
    } catch {
      clearInterval(timer);
    } finally {
      ticking = false;
    }
  }, 1000);
  const closedBefore = form.onClose;
  form.onClose = (result) => {
    clearInterval(timer);
    if (closedBefore) closedBefore(result);
  };

  tree.focus();
}
