// testpad.js: answering a test page from the keyboard, and its answer sheet.
//
// A test page holds one reply field group per question: the fields named
// "..._Reply" (option buttons, check boxes, a drop-down, a text box); the
// question's marker, which marking colours, has the same name ending in
// "_Color". Everything here is read from the page as the program built it;
// nothing of the page's text is changed.
//
// Keys on the page (never inside a text box, where they are typed):
//   A–F or 1–6   pick that option of the current question (a check box
//                toggles; a drop-down takes that letter)
//   T / F        对 / 错 of a true-or-false question (F is option F elsewhere)
//   ↓ / J, ↑ / K the next / previous question
//   Ctrl+Enter   批阅试题 — never a single key, for marking is not undone
//
// The sheet lists the question numbers; answered ones are filled, and after
// marking each shows right (black) or wrong (red) as its marker does. A
// click on a number goes to the question.

import { el } from '../../host.js';

const Letters = ['A', 'B', 'C', 'D', 'E', 'F'];
const WrongColours = new Set(['#ff0000', 'rgb(255, 0, 0)', 'red']);

const isTextField = (t) => !!t && (t.tagName === 'TEXTAREA'
  || (t.tagName === 'INPUT' && !['radio', 'checkbox', 'button', 'submit', 'reset', 'hidden'].includes((t.type || '').toLowerCase())));

// The questions of a page in document order: {name, fields, marker, number}.
function readQuestions(doc) {
  const byName = new Map();
  const list = [];
  for (const f of doc.querySelectorAll('input[name$="_Reply"], select[name$="_Reply"], textarea[name$="_Reply"]')) {
    let q = byName.get(f.name);
    if (!q) {
      q = { name: f.name, fields: [], marker: doc.getElementById(f.name.replace(/_Reply$/, '_Color')) };
      const m = q.marker && /^\s*(\d+)/.exec(q.marker.textContent || '');
      q.number = m ? m[1] : String(list.length + 1);
      byName.set(f.name, q);
      list.push(q);
    }
    q.fields.push(f);
  }
  return { list, byName };
}

function answered(q) {
  return q.fields.some((f) => {
    const type = (f.type || '').toLowerCase();
    if (type === 'radio' || type === 'checkbox') return f.checked;
    return String(f.value || '').trim() !== '';
  });
}

/// The replies entered on a page, as one text the program compares with
/// that of the replies it saved: every answered question's name and values
/// in document order; "" when no reply is entered.
export function replyPrint(doc) {
  if (!doc) return '';
  const entered = [];
  for (const q of readQuestions(doc).list) {
    if (!answered(q)) continue;
    const values = q.fields.map((f) => {
      const type = (f.type || '').toLowerCase();
      if (type === 'radio' || type === 'checkbox') return f.checked ? `+${f.value}` : '';
      return String(f.value || '');
    });
    entered.push([q.name, ...values]);
  }
  return entered.length ? JSON.stringify(entered) : '';
}

// A true-or-false question: two option buttons, A reading 正确/对 and B 错误/错.
function isTrueFalse(q) {
  if (q.fields.length !== 2 || q.fields.some((f) => f.type !== 'radio')) return false;
  const label = (f) => {
    const l = f.labels && f.labels[0];
    return l ? l.textContent : '';
  };
  return /正确|对|√/.test(label(q.fields[0])) && /错误|错|×/.test(label(q.fields[1]));
}

// The state of a marked question as its marker shows it: 'wrong', 'right', or
// '' before marking (the marker has no colour of its own then).
function markOf(q, marked) {
  const c = marked && q.marker ? (q.marker.style.color || '').toLowerCase() : '';
  if (!c) return '';
  return WrongColours.has(c) ? 'wrong' : 'right';
}

/// Attaches the keys and the sheet to a test view: view.frame shows the page,
/// sheetParent receives the sheet, mark() runs 批阅试题. Returns
/// { refresh(marked) } to call after the program changed the page: marked
/// true once it has coloured the markers, false after 重新答题.
/// options.readOnly (a past test reviewed): only the moves between questions
/// and the sheet; no key picks an option or marks.
export function attachTestPad(view, sheetParent, mark, options = {}) {
  const readOnly = !!options.readOnly;
  const sheet = el('nav', { id: 'pnlAnswerSheet', class: 'tw-sheet', 'aria-label': '答题卡' },
    el('div', { class: 'tw-sheet-caption', text: '答题卡' }));
  const grid = el('div', { class: 'tw-sheet-grid' });
  sheet.append(grid);
  sheetParent.append(sheet);

  let doc = null;
  let questions = { list: [], byName: new Map() };
  let items = [];
  let current = -1;
  let marked = false; // 重新答题 colours every marker black: that is no result

  function paintItem(i) {
    const q = questions.list[i];
    const item = items[i];
    if (!q || !item) return;
    const mark = markOf(q, marked);
    item.classList.toggle('tw-answered', answered(q));
    item.classList.toggle('tw-right', mark === 'right');
    item.classList.toggle('tw-wrong', mark === 'wrong');
    item.classList.toggle('tw-current', i === current);
    item.title = `第${q.number}题${answered(q) ? '（已答）' : '（未答）'}${mark === 'wrong' ? '，答错' : mark === 'right' ? '，答对' : ''}`;
  }

  function refresh(isMarked = marked) {
    marked = isMarked;
    items.forEach((_, i) => paintItem(i));
  }

  function rebuild() {
    doc = view.frame.contentDocument;
    questions = doc ? readQuestions(doc) : { list: [], byName: new Map() };
    current = -1;
    marked = false;
    items = questions.list.map((q, i) => el('button', {
      type: 'button', class: 'tw-sheet-item', tabindex: '-1', dataset: { index: String(i) },
      onclick: () => go(i),
    }, q.number));
    grid.replaceChildren(...items);
    sheet.hidden = items.length === 0;
    refresh();
    if (doc) hookPage(doc);
  }

  function setCurrent(i) {
    const before = current;
    current = i;
    paintItem(before);
    paintItem(i);
    const item = items[i];
    if (item) item.scrollIntoView({ block: 'nearest' });
  }

  // Shows question i at the top of the page and puts the focus on its field.
  function go(i) {
    const q = questions.list[i];
    if (!q) return;
    setCurrent(i);
    const target = q.marker || q.fields[0];
    target.scrollIntoView({ block: 'start' });
    const field = q.fields.find((f) => f.checked) || q.fields[0];
    view.frame.focus();
    field.focus({ preventScroll: true });
  }

  function questionOf(node) {
    const q = node && node.name ? questions.byName.get(node.name) : null;
    return q ? questions.list.indexOf(q) : -1;
  }

  function pick(q, letter) {
    const select = q.fields.find((f) => f.tagName === 'SELECT');
    if (select) {
      if (![...select.options].some((o) => o.value === letter)) return false;
      select.value = letter;
      select.dispatchEvent(new Event('change', { bubbles: true }));
      return true;
    }
    const f = q.fields.find((x) => (x.type === 'radio' || x.type === 'checkbox') && x.value === letter);
    if (!f) return false;
    if (f.type === 'radio' && f.checked) return true;
    f.click(); // toggles a check box, checks an option button, with its events
    f.focus({ preventScroll: true });
    return true;
  }

  function onKey(e) {
    if (e.isComposing || e.altKey || e.metaKey) return;
    // The page's own script keeps Enter from submitting the form; Ctrl+Enter
    // still marks.
    if (e.key === 'Enter' && e.ctrlKey) {
      e.preventDefault();
      if (!readOnly) mark();
      return;
    }
    if (e.defaultPrevented || e.ctrlKey || isTextField(e.target)) return;
    if (!questions.list.length) return;
    const focusedAt = questionOf(e.target);
    if (focusedAt >= 0 && focusedAt !== current) setCurrent(focusedAt);
    const key = e.key.length === 1 ? e.key.toUpperCase() : e.key;
    if (key === 'ArrowDown' || key === 'J' || key === 'ArrowUp' || key === 'K') {
      e.preventDefault();
      const step = key === 'ArrowDown' || key === 'J' ? 1 : -1;
      const from = current < 0 ? (step > 0 ? -1 : questions.list.length) : current;
      go(Math.max(0, Math.min(questions.list.length - 1, from + step)));
      return;
    }
    if (readOnly) return;
    const q = questions.list[current < 0 ? 0 : current];
    if (current < 0) setCurrent(0);
    let letter = null;
    if ((key === 'T' || key === 'F') && isTrueFalse(q)) letter = key === 'T' ? 'A' : 'B';
    else if (Letters.includes(key)) letter = key;
    else if (/^[1-6]$/.test(key)) letter = Letters[Number(key) - 1];
    if (!letter) return;
    e.preventDefault();
    if (pick(q, letter)) paintItem(current);
  }

  function hookPage(page) {
    page.addEventListener('keydown', onKey);
    const follow = (e) => {
      const i = questionOf(e.target);
      if (i >= 0) {
        if (i !== current) setCurrent(i);
        paintItem(i);
      }
    };
    page.addEventListener('change', follow);
    page.addEventListener('input', follow);
    page.addEventListener('focusin', follow);
  }

  view.frame.addEventListener('load', rebuild);
  // Ctrl+Enter also from the button bar.
  view.root.addEventListener('keydown', (e) => {
    if (readOnly) return;
    if (e.key === 'Enter' && e.ctrlKey && !e.altKey && !e.metaKey) {
      e.preventDefault();
      e.stopPropagation();
      mark();
    }
  });
  return { refresh };
}
