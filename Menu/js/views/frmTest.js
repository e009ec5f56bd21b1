// frmTest.js: the test window "试题测试" — the test page in the frame
// WebBrowser1 (Panel2) above the button bar Panel1. Shown as a maximised
// window of its own, or docked into a control of a host view (the chapter
// window). Every click and every command of the page goes to the program,
// which answers with the operations to run on the page.
//
// A host view that docks the test window imports this module once, so that
// the program's "testdock" answers find it:
//   import './frmTest.js';
// and listens on the control the test is docked into for the bubbling events
//   'WM_TESTSAVED'  the docked test's result was saved to the history;
//   'WM_TESTCLOSE'  the learner pressed "退出" (the test is already hidden).
// event.detail = { window: the test window's id, host: the host's id }.
// Before an action that replaces the docked test, the host sends the
// program dockedReplies(control) with it: the program decides whether to ask.

import { askYesNo, call, createFrame, el, findForm, onAction, showInfo } from '../host.js';
import { styleRules } from './common/page.js';
import { quiet } from './common/quiet.js';
import { attachTestPad, replyPrint } from './common/testpad.js';
import { useStyleSheet } from './common/stylesheet.js';

const TickInterval = 1000;

// The open test views by window id: { id, frame, root, form, docked, container }.
const views = new Map();

// ---------------------------------------------------------------------------
// The page
// ---------------------------------------------------------------------------

// The first element in document order whose id or name is text, letters
// compared without regard to case (the page's command addresses arrive in
// lower case).
function lookup(doc, text) {
  const t = String(text).toLowerCase();
  for (const e of doc.getElementsByTagName('*')) {
    if ((e.id || '').toLowerCase() === t) return e;
    const name = e.getAttribute('name');
    if (name && name.toLowerCase() === t) return e;
  }
  return null;
}

// Every id and name of the page, lower-cased, to the first element in
// document order that carries it: the same answers as lookup() for each of
// them, built in one walk so that a page of many markers is coloured in time
// linear in its size.
function indexByName(doc) {
  const index = new Map();
  for (const e of doc.getElementsByTagName('*')) {
    const id = (e.id || '').toLowerCase();
    if (!index.has(id)) index.set(id, e);
    const name = e.getAttribute('name');
    if (name) {
      const n = name.toLowerCase();
      if (!index.has(n)) index.set(n, e);
    }
  }
  return index;
}

function spans(doc) {
  return [...doc.getElementsByTagName('span')];
}

function toolBars(doc) {
  return [...doc.getElementsByTagName('table')].filter((t) => (t.id || '').includes('ToolBar'));
}

// The self-judgement panels of a marked page (the program's "SelfJudge"):
// each follows its 简答题's text area and holds the reference answer, the
// 对/错 buttons (Tab, then Enter or Space) and the judgement made, all as
// the program sends them; a click only forwards the choice.
function judgementPanels(doc) {
  return [...doc.querySelectorAll('.SelfJudge')];
}

function buildJudgePanel(doc, item, captions, view) {
  const make = (tag, props = {}, text = '') => {
    const e = doc.createElement(tag);
    for (const [k, v] of Object.entries(props)) e.setAttribute(k, v);
    if (text) e.textContent = text;
    return e;
  };
  const panel = make('div', { id: item.panel, class: 'SelfJudge', role: 'group', 'aria-label': captions.prompt });
  const reference = make('div', { class: 'SelfJudgeReference' });
  reference.append(make('span', { class: 'SelfJudgeCaption' }, captions.reference),
    make('span', { class: 'SelfJudgeText', id: `${item.panel}_Reference` }));
  const bar = make('div', { class: 'SelfJudgeBar' });
  const button = (suffix, caption, label, right) => {
    const b = make('button', {
      type: 'button', id: `${item.panel}_${suffix}`, class: `SelfJudgeButton SelfJudge${suffix}`,
      'aria-label': label, 'aria-describedby': `${item.marker} ${item.panel}_Reference`, 'aria-pressed': 'false',
    }, caption);
    b.addEventListener('click', () => call('test.judge', { window: view.id, question: item.question, right }));
    return b;
  };
  bar.append(make('span', { class: 'SelfJudgePrompt' }, captions.prompt),
    button('Right', captions.right, captions.rightLabel, true),
    button('Wrong', captions.wrong, captions.wrongLabel, false),
    make('span', { class: 'SelfJudgeState', id: `${item.panel}_State`, 'aria-live': 'polite' }));
  panel.append(reference, bar);
  return panel;
}

function paintJudgePanel(panel, item) {
  panel.dataset.state = item.state;
  const text = panel.querySelector('.SelfJudgeText');
  if (text) text.textContent = item.reference;
  const state = panel.querySelector('.SelfJudgeState');
  if (state) state.textContent = item.stateText;
  const right = panel.querySelector('.SelfJudgeRight');
  const wrong = panel.querySelector('.SelfJudgeWrong');
  if (right) right.setAttribute('aria-pressed', String(item.state === 'right'));
  if (wrong) wrong.setAttribute('aria-pressed', String(item.state === 'wrong'));
}

const pageOps = {
  ShowAllAnswers(doc, o) {
    for (const s of spans(doc)) {
      if (s.id.includes('Answer')) s.style.display = '';
      else if (s.id.includes('ShowButton')) s.innerText = o.text;
    }
  },
  HideAllAnswers(doc, o) {
    for (const s of spans(doc)) {
      if (s.id.includes('Answer')) s.style.display = 'none';
      else if (s.id.includes('ShowButton')) s.innerText = o.text;
    }
  },
  ShowToolBars(doc) {
    for (const t of toolBars(doc)) t.style.display = '';
  },
  HideToolBars(doc) {
    for (const t of toolBars(doc)) t.style.display = 'none';
  },
  ResetAnswers(doc, o) {
    for (const s of spans(doc)) {
      if (s.id.includes('_Color')) s.style.color = o.color;
      else if (s.id.includes('Answer')) s.style.display = 'none';
      else if (s.id.includes('ShowButton')) s.innerText = o.text;
    }
    for (const i of doc.getElementsByTagName('input')) {
      const type = (i.type || '').toLowerCase();
      if (type.includes('radio') || type.includes('checkbox')) i.checked = false;
      else if (type.includes('text')) i.value = '';
    }
    for (const s of doc.getElementsByTagName('select')) s.value = o.selectValue;
    for (const t of doc.getElementsByTagName('textarea')) t.value = '';
  },
  ToggleAnswer(doc, o) {
    const answer = lookup(doc, o.answer);
    const button = lookup(doc, o.button);
    if (!answer || !button) return;
    if (answer.style.display !== 'none') {
      answer.style.display = 'none';
      button.innerText = o.text;
    } else {
      answer.style.display = '';
      button.innerText = o.shownText;
    }
  },
  ColourMarkers(doc, o) {
    const index = indexByName(doc);
    for (const m of o.markers) {
      const e = index.get(String(m.id).toLowerCase());
      if (e) e.style.color = m.color;
    }
  },
  SubmitForm(doc, o) {
    const form = lookup(doc, o.form);
    // The page's own submit, which the frame host hands back to this view.
    if (form && typeof form.submit === 'function') form.submit();
  },
  ShowMarks(doc, o) {
    const index = indexByName(doc);
    for (const m of o.marks) {
      const bar = index.get(String(m.toolBar).toLowerCase());
      if (!bar) continue;
      for (const link of bar.querySelectorAll('a[href]')) {
        const href = link.getAttribute('href').toLowerCase();
        const state = m.links.find((l) => href.includes(l.command));
        if (!state) continue;
        const label = link.querySelector('span') || link;
        label.textContent = state.caption;
        label.classList.toggle('lv-marked', state.marked);
        if (state.title) link.title = state.title;
        else link.removeAttribute('title');
      }
    }
  },
  // A saved test's replies set back: the fields of each name as the
  // submission left them (check boxes take, in order, the values the reply
  // is made of).
  FillReplies(doc, o) {
    for (const f of o.fills) {
      let rest = String(f.reply);
      for (const field of doc.getElementsByName(f.name)) {
        const type = (field.type || '').toLowerCase();
        if (type === 'radio') field.checked = field.value === f.reply;
        else if (type === 'checkbox') {
          field.checked = field.value !== '' && rest.startsWith(field.value);
          if (field.checked) rest = rest.slice(field.value.length);
        } else if (type !== 'hidden') field.value = f.reply;
      }
    }
  },
  // Read only: choices cannot change, texts can still be read and scrolled.
  LockInputs(doc) {
    for (const field of doc.querySelectorAll('input, select, textarea')) {
      const type = (field.type || '').toLowerCase();
      if (type === 'hidden') continue;
      if (field.tagName === 'TEXTAREA' || (field.tagName === 'INPUT' && !['radio', 'checkbox', 'button', 'submit', 'reset'].includes(type))) field.readOnly = true;
      else field.disabled = true;
    }
  },
  SelfJudge(doc, o, view) {
    if (o.replace) for (const p of judgementPanels(doc)) p.remove();
    for (const item of o.items) {
      let panel = doc.getElementById(item.panel);
      if (!panel) {
        const reply = lookup(doc, item.reply);
        if (!reply) continue;
        panel = buildJudgePanel(doc, item, o.captions, view);
        reply.after(panel);
      }
      paintJudgePanel(panel, item);
    }
  },
  RemoveJudgements(doc) {
    for (const p of judgementPanels(doc)) p.remove();
  },
  async Print(doc, o, view) {
    try {
      view.frame.contentWindow.print();
    } catch {
      await showInfo(o.failMessage);
    }
  },
};

/// Runs the program's page operations on a page of a view other than a test
/// window (a reviewed test): the same operations, in order.
export async function applyPageOps(doc, ops, view = null) {
  for (const o of ops) {
    const fn = pageOps[o.op];
    if (fn) await fn(doc, o, view);
  }
}

async function runPageOps(view, ops) {
  const doc = view.frame.contentDocument;
  if (!doc) return;
  for (const o of ops) {
    const fn = pageOps[o.op];
    if (fn) await fn(doc, o, view);
  }
  if (view.pad && ops.some((o) => o.op === 'ColourMarkers' || o.op === 'ResetAnswers')) {
    view.pad.refresh(ops.some((o) => o.op === 'ColourMarkers'));
  }
}

// The replies entered on the view's page ("" none), for the program to judge
// what closing or replacing the page would lose.
function repliesOf(view) {
  try {
    return replyPrint(view.frame && view.frame.contentDocument);
  } catch {
    return '';
  }
}

/// The replies of the test docked into control ("" when none is docked there).
export function dockedReplies(control) {
  for (const view of views.values()) {
    if (view.container === control) return repliesOf(view);
  }
  return '';
}

// ---------------------------------------------------------------------------
// The window
// ---------------------------------------------------------------------------

async function stepFont(view, direction) {
  const doc = view.frame.contentDocument;
  if (!doc) return;
  const rules = styleRules(doc);
  const r = await call('test.font', { window: view.id, direction, sizes: rules.map((rule) => rule.style.fontSize) });
  if (!r) return;
  r.sizes.forEach((size, i) => {
    if (rules[i] && rules[i].style.fontSize !== size) rules[i].style.fontSize = size;
  });
}

async function editSettings(view) {
  const m = await import('./frmSetHTMLSetting.js');
  const setting = await m.editDisplaySettings();
  if (setting && view.frame.contentDocument) m.applySettingsToPage(setting, view.frame.contentDocument);
}

async function filter(view) {
  const r = await call('test.filter', { window: view.id });
  if (!r) return;
  const m = await import('./frmFilterTest.js');
  const f = await m.openFilterDialog();
  if (!f) return;
  if (await askYesNo(r.question)) await call('test.applyfilter', { window: view.id, filter: f });
}

function buttonBar(view, controls) {
  const handlers = {
    btnBig: () => stepFont(view, '+'),
    btnLittle: () => stepFont(view, '-'),
    btnHTMLSetting: () => editSettings(view),
    btnPrint: () => call('test.print', { window: view.id }),
    btnFilter: () => filter(view),
    btnShowAllAnswer: async (button) => {
      const r = await call('test.showall', { window: view.id });
      if (r) button.textContent = r.btnShowAllAnswer;
    },
    btnReTest: () => call('test.retest', { window: view.id }),
    btnOK: () => call('test.ok', { window: view.id }),
    btnCancel: () => call('test.close', { window: view.id, replies: repliesOf(view) }),
  };
  const bar = el('div', { id: 'Panel1', class: 'tw-bar' });
  for (const c of controls) {
    if (c.id.startsWith('Label')) {
      bar.append(el('span', { id: c.id, class: 'tw-label', text: c.caption }));
      continue;
    }
    const button = el('button', { id: c.id, type: 'button', class: `lv-btn tw-btn tw-${c.id}`, text: c.caption });
    button.addEventListener('click', () => handlers[c.id] && handlers[c.id](button));
    bar.append(button);
  }
  return bar;
}

function startClock(view) {
  let ticking = false;
  view.timer = setInterval(async () => {
    if (ticking) return;
    ticking = true;
    try {
      const res = await fetch('/api/test.tick', {
        method: 'POST',
        headers: { 'Content-Type': 'application/json' },
        body: JSON.stringify({ window: view.id }),
        credentials: 'same-origin',
      });
      if (!res.ok) {
        if (res.status < 500) stopView(view); // the window is gone
        return;
      }
      const body = await res.json();
      if (body.result && view.form) view.form.caption = body.result.caption;
    } catch {
      // the next tick tries again
    } finally {
      ticking = false;
    }
  }, TickInterval);
}

function stopView(view) {
  clearInterval(view.timer);
  views.delete(view.id);
}

async function build(form, args, container) {
  await useStyleSheet('test-window.css');
  const view = { id: form.id, form, docked: !!args.docked, frame: null, root: null, container };
  const panel2 = el('div', { id: 'Panel2', class: 'tw-page' });
  view.root = el('div', { class: `tw-root${view.docked ? ' tw-docked' : ''}`, dataset: { window: form.id } },
    panel2, buttonBar(view, args.controls || []));
  container.append(view.root);
  view.frame = createFrame(panel2, 'WebBrowser1', {
    async onBeforeNavigate(nav) {
      const submit = nav.kind === 'submit';
      await call('test.navigate', {
        window: view.id,
        url: nav.url || '',
        postData: submit ? nav.postData || '' : '',
        // What is marked, to know later whether the page still holds it.
        replies: submit ? repliesOf(view) : '',
      });
    },
  });
  view.frame.title = '试题';
  // Every page loaded (a new test, a filtered one) shows the marks the
  // learner set on its questions, which the page as built does not carry.
  view.frame.addEventListener('load', async () => {
    const doc = view.frame.contentDocument;
    if (!doc) return;
    const ids = toolBars(doc).map((t) => Number(/^ToolBar(\d+)$/.exec(t.id)?.[1])).filter(Number.isInteger);
    if (!ids.length || !views.has(view.id)) return;
    const r = await quiet('test.marks', { window: view.id, ids });
    if (r && r.ops.length && view.frame.contentDocument === doc) await runPageOps(view, r.ops);
  });
  // The keys of the page and its answer sheet; Ctrl+Enter is 批阅试题.
  view.pad = attachTestPad(view, panel2, () => {
    const ok = view.root.querySelector('#btnOK');
    if (ok && !ok.disabled && !ok.hidden) ok.click();
  });
  views.set(view.id, view);
  startClock(view);
  return view;
}

/// The test window as a window of its own (the program's "open" action).
export default async function render(form, args) {
  form.el.classList.add('lv-maximized');
  form.body.classList.add('tw-body');
  form.onCancel = async () => {
    await call('test.close', { window: form.id, replies: repliesOf(views.get(form.id) || {}) });
    return false; // the program closes it once the learner agrees
  };
  const view = await build(form, args, form.body);
  form.closed.then(() => stopView(view));
}

// ---------------------------------------------------------------------------
// The program's answers that concern test windows
// ---------------------------------------------------------------------------

function hostControl(a) {
  const host = findForm(a.host);
  const scope = host ? host.el : document;
  return scope.querySelector(`#${CSS.escape(a.control)}`);
}

onAction('testpage', async (a) => {
  const view = views.get(a.window);
  if (view) await runPageOps(view, a.ops);
});

// Tests whose result window was closed with "错题重做": the re-take follows
// the save question (the action "testretake").
const retakeAsked = new Set();

onAction('testwait', async (a) => {
  const f = findForm(a.window);
  if (f && (await f.closed) === 'retake' && a.test) retakeAsked.add(a.test);
});

onAction('testretake', async (a) => {
  if (!retakeAsked.delete(a.window)) return;
  await call('test.retakewrong', { window: a.window });
});

onAction('testdock', async (a) => {
  const container = hostControl(a);
  if (!container) return;
  const known = views.get(a.window);
  if (known) {
    known.root.hidden = false;
    const bar = known.root.querySelector('#btnShowAllAnswer');
    const c = (a.args.controls || []).find((x) => x.id === 'btnShowAllAnswer');
    if (bar && c) bar.textContent = c.caption;
    return;
  }
  // A docked window has no frame of its own: it fills the host's control.
  const form = { id: a.window, caption: '', el: container, body: container };
  await build(form, a.args, container);
});

onAction('testevent', async (a) => {
  const view = views.get(a.window);
  const target = (view && view.container) || hostControl(a);
  if (a.event === 'WM_TESTCLOSE' && view && !a.keep) view.root.hidden = true;
  if (target) target.dispatchEvent(new CustomEvent(a.event, { bubbles: true, detail: { window: a.window, host: a.host } }));
});
