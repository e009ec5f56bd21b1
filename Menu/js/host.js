// host.js: the window chrome every view of the program uses — calls to the
// program's operations and what their answers ask for (message boxes, the
// progress window, pages in frames, new windows, new tabs, questions), the
// modal boxes, the passing notices, the overlay windows of the program's windows and their
// dialogs, and the frames that show built pages.
//
// A view imports this module and only renders what the program returns:
//   const r = await call('chapter.tree', { window: form.id });
// resolves to the operation's result, or to null when it was aborted or
// failed (the box has been shown by then).

const InfoCaption = '提示';
const ErrorCaption = '错误';
const ProgressCaption = '正在执行...';
const ProgressDelay = 300; // ms before a long operation shows progress
const ProgressPoll = 250;

// ---------------------------------------------------------------------------
// Elements
// ---------------------------------------------------------------------------

function el(tag, props = {}, ...children) {
  const e = document.createElement(tag);
  for (const [k, v] of Object.entries(props)) {
    if (k === 'class') e.className = v;
    else if (k === 'text') e.textContent = v;
    else if (k === 'dataset') Object.assign(e.dataset, v);
    else if (k.startsWith('on')) e.addEventListener(k.slice(2), v);
    else e.setAttribute(k, v);
  }
  for (const c of children) if (c) e.append(c);
  return e;
}
export { el };

let zTop = 1000;
const nextZ = () => (zTop += 2);

// The stack of open modal things (boxes and windows), topmost last: keys go
// to the topmost one only.
const modalStack = [];

document.addEventListener('keydown', (e) => {
  const top = modalStack[modalStack.length - 1];
  if (!top) return;
  if (e.key === 'Tab' && !e.altKey && !e.ctrlKey && !e.metaKey) {
    tabDirection = e.shiftKey ? -1 : 1;
    if (top.root && keepTabInside(top.root, document.activeElement, tabDirection)) e.preventDefault();
  }
  if (top.onKey) top.onKey(e);
}, true);

/// True while a window or a box of the program is open: the main menu then
/// starts no second command.
export function anyWindowOpen() {
  return modalStack.length > 0;
}

// --- Focus stays in the topmost window -------------------------------------
//
// Keys belong to the window on top; the page behind it must not take the
// focus, or a key there would start a second command under the open window.

let tabDirection = 1;

function shown(e) {
  return e.getClientRects().length > 0 && !e.closest('[hidden], [inert]');
}

const TabCandidates = 'a[href], area[href], button, input:not([type=hidden]), select, textarea, iframe, [tabindex], [contenteditable="true"]';

// Of a radio group only the checked button (or the first, when none is)
// takes part in Tab, as the browser tabs through a group.
function radioTakesTab(e, root) {
  if (e.type !== 'radio' || !e.name) return true;
  const group = [...root.querySelectorAll(`input[type=radio][name="${CSS.escape(e.name)}"]`)];
  const checked = group.find((o) => o.checked);
  return checked ? checked === e : group[0] === e;
}

function takesTab(e, root) {
  return !e.disabled && e.tabIndex >= 0 && shown(e) && radioTakesTab(e, root);
}

/// What Tab stops at inside root, in document order.
function tabbables(root) {
  return [...root.querySelectorAll(TabCandidates)].filter((e) => takesTab(e, root));
}

// The first (direction < 0: last) stop of root, found from that end: a page
// of many fields is not walked as a whole for every key.
function edgeTabbable(root, direction) {
  const all = root.querySelectorAll(TabCandidates);
  for (let k = 0; k < all.length; k++) {
    const e = all[direction > 0 ? k : all.length - 1 - k];
    if (takesTab(e, root)) return e;
  }
  return null;
}

// Tab from the last stop (Shift+Tab from the first) goes round to the other
// end; returns true when it moved the focus itself.
function keepTabInside(root, active, direction) {
  const list = tabbables(root);
  if (!list.length) return true; // nothing to go to: the focus stays
  const at = list.indexOf(active);
  if (at < 0 && root.contains(active) && active !== root) return false; // e.g. a radio the group skips
  const next = at < 0 ? (direction > 0 ? 0 : list.length - 1)
    : at + direction < 0 ? list.length - 1
      : at + direction >= list.length ? 0 : -1;
  if (next < 0) return false;
  list[next].focus();
  return true;
}

// Whatever way the focus got out (a frame's last field, a click the backdrop
// let through), it comes back into the topmost window.
document.addEventListener('focusin', (e) => {
  const top = modalStack[modalStack.length - 1];
  if (!top || !top.root || top.root.contains(e.target)) return;
  if (e.target.closest && e.target.closest('.lv-popup')) return;
  const list = tabbables(top.root);
  const target = tabDirection > 0 ? list[0] : list[list.length - 1];
  if (target) target.focus();
}, true);

// A box or window that closes gives the keys back to where they were before
// it opened (a field of a page in a frame included), as long as that is
// still there and belongs to the window now on top.
function restoreFocus(before) {
  if (!before || !before.isConnected || before === document.body || typeof before.focus !== 'function') return;
  const top = modalStack[modalStack.length - 1];
  if (top && top.root && !top.root.contains(before)) return;
  before.focus({ preventScroll: true });
}

// Keys pressed inside a frame of the program's pages never reach this
// document: Esc must still close the window on top, and Tab at a page's last
// field must go on to the window's next control rather than out of it.
function hookFrameKeys(frame) {
  let doc = null;
  try {
    doc = frame.contentDocument;
  } catch {
    doc = null;
  }
  if (!doc || doc.lorvaneKeys) return;
  doc.lorvaneKeys = true;
  doc.addEventListener('keydown', (e) => {
    const top = modalStack[modalStack.length - 1];
    if (!top || !top.root) return;
    if (e.key === 'Escape' && !e.defaultPrevented && !e.isComposing) {
      if (top.onKey) top.onKey(e);
      return;
    }
    if (e.key !== 'Tab' || e.altKey || e.ctrlKey || e.metaKey) return;
    tabDirection = e.shiftKey ? -1 : 1;
    if (!top.root.contains(frame)) {
      // A page behind the window still had the focus (the window opened
      // while the learner was on it): the key goes into the window.
      e.preventDefault();
      const target = edgeTabbable(top.root, tabDirection);
      if (target) target.focus();
      return;
    }
    const pageRoot = doc.body || doc.documentElement;
    const edge = edgeTabbable(pageRoot, -tabDirection);
    const active = doc.activeElement;
    if (!edge || active !== edge) return; // the browser moves within the page
    const list = tabbables(top.root);
    const i = list.indexOf(frame);
    if (i < 0) return;
    e.preventDefault();
    list[(i + tabDirection + list.length) % list.length].focus();
  });
}
document.addEventListener('load', (e) => {
  if (e.target && e.target.tagName === 'IFRAME') hookFrameKeys(e.target);
}, true);

function titleBar(caption, onClose) {
  const cap = el('span', { class: 'lv-caption', text: caption });
  const bar = el('div', { class: 'lv-titlebar' }, cap);
  if (onClose) {
    bar.append(el('button', { class: 'lv-close', type: 'button', title: '关闭', 'aria-label': '关闭', onclick: onClose }, '×'));
  }
  return { bar, cap };
}

// A window can be moved by its title bar, inside the viewport.
function makeDraggable(win, bar) {
  bar.addEventListener('pointerdown', (e) => {
    if (e.button !== 0 || e.target.closest('button')) return;
    const r = win.getBoundingClientRect();
    const dx = e.clientX - r.left;
    const dy = e.clientY - r.top;
    bar.setPointerCapture(e.pointerId);
    const move = (m) => {
      const x = Math.min(Math.max(0, m.clientX - dx), window.innerWidth - 60);
      const y = Math.min(Math.max(0, m.clientY - dy), window.innerHeight - 30);
      win.style.left = `${x}px`;
      win.style.top = `${y}px`;
      win.style.margin = '0';
      win.classList.add('lv-moved');
    };
    const up = () => {
      bar.removeEventListener('pointermove', move);
      bar.removeEventListener('pointerup', up);
    };
    bar.addEventListener('pointermove', move);
    bar.addEventListener('pointerup', up);
  });
}

// ---------------------------------------------------------------------------
// Message boxes
// ---------------------------------------------------------------------------

// buttons: [{ caption, value, isDefault, isCancel }]
function messageBox(kind, caption, text, buttons) {
  return new Promise((resolve) => {
    const backdrop = el('div', { class: 'lv-backdrop' });
    backdrop.style.zIndex = nextZ();
    const before = document.activeElement;
    let entry;
    const finish = (value) => {
      const i = modalStack.indexOf(entry);
      if (i >= 0) modalStack.splice(i, 1);
      backdrop.remove();
      restoreFocus(before);
      resolve(value);
    };
    const cancelButton = buttons.find((b) => b.isCancel) || buttons[buttons.length - 1];
    const { bar } = titleBar(caption, () => finish(cancelButton.value));
    const btns = buttons.map((b) =>
      el('button', { class: `lv-btn${b.isDefault ? ' lv-default' : ''}`, type: 'button', onclick: () => finish(b.value) }, b.caption));
    const box = el('div', { class: `lv-dialog lv-box lv-box-${kind}`, role: 'alertdialog', 'aria-modal': 'true', dataset: { box: kind } },
      bar,
      el('div', { class: 'lv-box-body' },
        el('div', { class: `lv-box-icon lv-icon-${kind}`, 'aria-hidden': 'true' }),
        el('div', { class: 'lv-box-text', text: String(text) })),
      el('div', { class: 'lv-box-buttons' }, ...btns));
    backdrop.append(box);
    document.body.append(backdrop);
    makeDraggable(box, bar);
    entry = {
      root: box,
      onKey(e) {
        if (e.key === 'Escape') { e.preventDefault(); finish(cancelButton.value); }
        if (e.key === 'Enter' && !(document.activeElement && document.activeElement.closest('.lv-box-buttons'))) {
          e.preventDefault();
          finish((buttons.find((b) => b.isDefault) || buttons[0]).value);
        }
      },
    };
    modalStack.push(entry);
    const def = btns[buttons.findIndex((b) => b.isDefault)] || btns[0];
    def.focus();
  });
}

/// An information box with "提示" (or Caption) and 确定.
export function showInfo(text, caption = InfoCaption) {
  return messageBox('info', caption, text, [{ caption: '确定', value: true, isDefault: true, isCancel: true }]);
}

/// A question with 是/否; resolves to true for 是.
export function askYesNo(text, caption = InfoCaption) {
  return messageBox('ask', caption, text, [
    { caption: '是', value: true, isDefault: true },
    { caption: '否', value: false, isCancel: true },
  ]);
}

/// The box of a failed request: the program keeps running.
export function showError(text) {
  return messageBox('error', ErrorCaption, text, [{ caption: '确定', value: true, isDefault: true, isCancel: true }]);
}

// ---------------------------------------------------------------------------
// Passing notices
// ---------------------------------------------------------------------------

const NoticeTime = 2000; // ms a notice stays before it fades
let noticeRegion = null;
let noticeTimer = null;

// The region exists before its first notice: a screen reader announces
// changes of a live region it already knows, not a region that appears.
function noticeElement() {
  if (!noticeRegion) {
    noticeRegion = el('div', { id: 'lvNotice', class: 'lv-notice', role: 'status', 'aria-live': 'polite', 'aria-atomic': 'true' });
    document.body.append(noticeRegion);
  }
  return noticeRegion;
}
if (document.body) noticeElement();
else document.addEventListener('DOMContentLoaded', noticeElement, { once: true });

/// Shows text a moment at the foot of the window (the confirmation of
/// something done): no box to dismiss, the focus stays where it is. A new
/// notice replaces the one still shown.
export function showNotice(text) {
  const region = noticeElement();
  clearTimeout(noticeTimer);
  region.textContent = String(text);
  region.style.zIndex = nextZ() + 150000;
  region.classList.add('lv-notice-shown');
  noticeTimer = setTimeout(() => region.classList.remove('lv-notice-shown'), NoticeTime);
}

// ---------------------------------------------------------------------------
// The progress window and the busy state
// ---------------------------------------------------------------------------

let progressWin = null;

/// Shows the progress window at Position of Max with Caption; Position >= Max
/// hides it. Cancelable: the window offers "取消", which asks the program to
/// give up the step it waits for.
export function showProgress(position, max, caption = ProgressCaption, cancelable = false) {
  if (position >= max) {
    if (progressWin) {
      progressWin.hidden = true;
      progressWin.querySelector('#btnProgressCancel').disabled = false;
    }
    return;
  }
  if (!progressWin) {
    const { bar } = titleBar(ProgressCaption, null);
    const cancel = el('button', { id: 'btnProgressCancel', class: 'lv-btn', type: 'button', text: '取消' });
    cancel.addEventListener('click', () => {
      cancel.disabled = true;
      fetch('/api/progress.cancel', {
        method: 'POST', headers: { 'Content-Type': 'application/json' }, body: '{}', credentials: 'same-origin',
      }).catch(() => {});
    });
    progressWin = el('div', { class: 'lv-dialog lv-progress', id: 'frmProgress', role: 'status' },
      bar, el('div', { class: 'lv-progress-body' }, el('progress', { id: 'ProgressBar1', max: '1', value: '0' }),
        el('div', { class: 'lv-progress-buttons' }, cancel)));
    document.body.append(progressWin);
  }
  const cancel = progressWin.querySelector('#btnProgressCancel');
  cancel.parentElement.hidden = !cancelable;
  progressWin.style.zIndex = nextZ() + 100000;
  progressWin.querySelector('.lv-caption').textContent = caption || ProgressCaption;
  const bar = progressWin.querySelector('#ProgressBar1');
  bar.max = Math.max(1, max);
  bar.value = Math.max(0, position);
  progressWin.hidden = false;
}

let busyCount = 0;
let busyLayer = null;
function setBusy(delta) {
  busyCount += delta;
  if (!busyLayer) {
    busyLayer = el('div', { class: 'lv-busy' });
    document.body.append(busyLayer);
  }
  busyLayer.style.zIndex = zTop + 50000;
  busyLayer.hidden = busyCount <= 0;
}

// ---------------------------------------------------------------------------
// Calling the program
// ---------------------------------------------------------------------------

let stopped = false;

async function post(op, args) {
  const res = await fetch(`/api/${op}`, {
    method: 'POST',
    headers: { 'Content-Type': 'application/json' },
    body: JSON.stringify(args || {}),
    credentials: 'same-origin',
  });
  let body = null;
  try {
    body = await res.json();
  } catch {
    body = { error: `${res.status} ${res.statusText}` };
  }
  if (!res.ok && !(body && body.error)) body = { error: `${res.status} ${res.statusText}` };
  return body;
}

/// Runs the operation op with args. Shows the messages of the answer, then
/// does its actions in order; resolves to the result, or null when the
/// operation was aborted or failed (its box has been shown).
export async function call(op, args = {}) {
  if (stopped) return null;
  setBusy(+1);
  let polling = null;
  let active = true;
  const delay = setTimeout(() => {
    const poll = () => pollProgress(() => active);
    polling = setInterval(poll, ProgressPoll);
    poll();
  }, ProgressDelay);
  let body;
  try {
    body = await post(op, args);
  } catch {
    body = { error: '无法连接到程序，它可能已经退出。' };
  } finally {
    active = false;
    clearTimeout(delay);
    if (polling) clearInterval(polling);
    showProgress(1, 0);
    setBusy(-1);
  }
  if (body.error !== undefined) {
    await showError(body.error);
    return null;
  }
  for (const m of body.messages || []) await showInfo(m);
  if (body.info !== undefined) await showInfo(body.info);
  for (const a of body.actions || []) await runAction(a);
  if (body.aborted) return null;
  return body.result === undefined ? null : body.result;
}

// isActive: the call is still waiting (an answer that comes after it must not
// open the window again).
async function pollProgress(isActive) {
  try {
    const res = await fetch('/api/progress', { credentials: 'same-origin' });
    const p = await res.json();
    if (!isActive()) return;
    if (p.visible) showProgress(p.position, p.max, p.caption, p.cancelable);
    else showProgress(1, 0);
  } catch {
    // the answer of the operation itself will tell
  }
}

// Action handlers by kind; a view module may add its own with onAction.
const actionHandlers = {
  async load(a) {
    const frame = findFrame(a.frame, a.window);
    if (frame) loadFrame(frame, a.url, a.host, a.sandbox);
  },
  async open(a) {
    await openForm(a);
  },
  async closeform(a) {
    const f = forms.get(a.window);
    if (f) f.close('closed', { silent: true });
  },
  async newtab(a) {
    window.open(a.url, '_blank', 'noopener');
  },
  async message(a) {
    await showInfo(a.message, a.caption || document.title);
  },
  async notice(a) {
    showNotice(a.message);
  },
  async ask(a) {
    if (await askYesNo(a.message)) await call(a.yes.op, a.yes.args);
  },
  async stopped() {
    stopped = true;
    showStopped();
  },
};

/// Lets a view handle an action kind of its own operations.
export function onAction(kind, handler) {
  actionHandlers[kind] = handler;
}

async function runAction(a) {
  const h = actionHandlers[a.kind];
  if (h) await h(a);
}

function showStopped() {
  for (const f of [...forms.values()]) f.close('closed', { silent: true });
  document.body.replaceChildren(
    el('div', { class: 'lv-stopped', id: 'lvStopped' },
      el('p', { class: 'lv-stopped-title', text: `${document.title} 已退出` }),
      el('p', { text: '可以关闭这个窗口了。' })));
  window.close();
}

// ---------------------------------------------------------------------------
// Frames: a view's browser control
// ---------------------------------------------------------------------------

const frameHandlers = new WeakMap();

function findFrame(id, windowId) {
  const scope = windowId && forms.get(windowId) ? forms.get(windowId).el : document;
  return scope.querySelector(`iframe#${CSS.escape(id)}`);
}

/// Makes an iframe with DOM id `id` inside parent. handlers:
///   onBeforeNavigate({kind:'link', url, target} | {kind:'submit', url, method, postData})
///     for every command link and form submission of its page (already cancelled);
///   onPopupCommand(command) for a command of its own context menu.
export function createFrame(parent, id, handlers = {}) {
  const frame = el('iframe', { id, class: 'lv-frame', title: id });
  parent.append(frame);
  attachFrame(frame, handlers);
  return frame;
}

/// Attaches the view's handlers to an existing iframe.
export function attachFrame(frame, handlers = {}) {
  frameHandlers.set(frame, handlers);
  frame.addEventListener('lorvane-navigate', async (e) => {
    const h = frameHandlers.get(frame);
    if (h && h.onBeforeNavigate) await h.onBeforeNavigate(e.detail);
  });
  frame.addEventListener('lorvane-contextmenu', (e) => showPopupMenu(frame, e.detail.x, e.detail.y));
  frame.addEventListener('lorvane-pagedown', () => closePopupMenu());
}

/// Shows url in the frame with the host flags of its browser. A sandboxed
/// frame shows a document from the bank: no script of its own runs there, so
/// the view watches its links from outside.
export function loadFrame(frame, url, hostInfo = {}, sandbox = false) {
  frame.dataset.host = JSON.stringify(hostInfo || {});
  frame.classList.toggle('lv-border3d', hostInfo.Border3DOn !== false);
  if (sandbox) {
    frame.setAttribute('sandbox', DocumentSandbox);
    guardDocumentFrame(frame);
  } else {
    frame.removeAttribute('sandbox');
  }
  frame.src = url;
}

// Same origin so the view can reach into the page (font sizes, print);
// links may open new tabs; no scripts, no forms, no navigating the program.
const DocumentSandbox = 'allow-same-origin allow-popups allow-popups-to-escape-sandbox allow-modals';
const guardedFrames = new WeakSet();

// What a click on a link of a document does: a command word goes to the
// view, a place in the same page is followed, an address of another site
// opens in a new browser tab, and nothing else leaves the frame.
function guardDocumentFrame(frame) {
  if (guardedFrames.has(frame)) return;
  guardedFrames.add(frame);
  const linkOf = (e) => (e.target && e.target.closest ? e.target.closest('a[href], area[href]') : null);
  const isCommand = (href) => href.includes('[') && href.includes(']');
  frame.addEventListener('load', () => {
    let doc = null;
    try {
      doc = frame.contentDocument;
    } catch {
      doc = null;
    }
    if (!doc) return;
    doc.addEventListener('click', (e) => {
      const a = linkOf(e);
      if (!a) return;
      const href = a.getAttribute('href') || '';
      if (href.startsWith('#') && !isCommand(href)) return;
      e.preventDefault();
      if (isCommand(href)) {
        frame.dispatchEvent(new CustomEvent('lorvane-navigate', {
          detail: { kind: 'link', url: href, target: a.getAttribute('target') || '', id: a.id || '' },
        }));
        return;
      }
      let url = null;
      try {
        url = new URL(href, doc.baseURI);
      } catch {
        return;
      }
      if ((url.protocol === 'http:' || url.protocol === 'https:') && url.origin !== location.origin) {
        window.open(url.href, '_blank', 'noopener,noreferrer');
      }
    }, true);
    doc.addEventListener('auxclick', (e) => {
      const a = linkOf(e);
      if (a) e.preventDefault();
    }, true);
    doc.addEventListener('mousedown', () => closePopupMenu(), true);
  });
}

let popup = null;
function closePopupMenu() {
  if (popup) popup.remove();
  popup = null;
}
document.addEventListener('mousedown', (e) => {
  if (popup && !popup.contains(e.target)) closePopupMenu();
}, true);

function showPopupMenu(frame, x, y) {
  closePopupMenu();
  let items = [];
  try {
    items = JSON.parse(frame.dataset.host || '{}').PopupMenu || [];
  } catch {
    items = [];
  }
  if (!items.length) return;
  const r = frame.getBoundingClientRect();
  popup = el('div', { class: 'lv-popup', role: 'menu' });
  for (const item of items) {
    popup.append(el('button', {
      class: 'lv-popup-item', type: 'button', role: 'menuitem',
      onclick: () => {
        closePopupMenu();
        const doc = frame.contentDocument;
        if (item.command === 'copy') doc.execCommand('copy');
        else if (item.command === 'selectall') doc.execCommand('selectAll');
        else {
          const h = frameHandlers.get(frame);
          if (h && h.onPopupCommand) h.onPopupCommand(item.command);
        }
      },
    }, el('span', { text: item.caption }), el('span', { class: 'lv-shortcut', text: item.shortcut || '' })));
  }
  popup.style.left = `${r.left + x}px`;
  popup.style.top = `${r.top + y}px`;
  popup.style.zIndex = nextZ() + 200000;
  document.body.append(popup);
}

// ---------------------------------------------------------------------------
// Windows: TfrmBaseForm and TfrmBaseModalForm as overlay windows
// ---------------------------------------------------------------------------

const forms = new Map();

class TForm {
  constructor(desc) {
    this.id = desc.window || `local${nextZ()}`;
    this.formClass = desc.form;
    this.modal = !!desc.modal;
    this.onOK = null; // async () => boolean | void: the dialog checks and closes itself
    this.onCancel = null;
    this.onClose = null;
    this.closed = new Promise((resolve) => { this.resolveClosed = resolve; });
    // Settled once the view has built the window (openForm). A window shown
    // while a slow view still builds it may be clicked already: its OK and
    // Cancel wait for the view's own handlers (a question to save, to leave)
    // instead of closing without them.
    this.ready = new Promise((resolve) => { this.resolveReady = resolve; });

    const { bar, cap } = titleBar(desc.caption || '', () => this.cancel());
    this.captionEl = cap;
    this.body = el('div', { class: 'lv-form-body' });
    this.el = el('div', { class: `lv-dialog lv-form${this.modal ? ' lv-modal-form' : ''}${desc.maximized ? ' lv-maximized' : ''}`, id: this.id, role: 'dialog', 'aria-modal': 'true', dataset: { form: desc.form || '' } }, bar, this.body);
    if (desc.width && !desc.maximized) this.body.style.width = `${desc.width}px`;
    if (desc.height && !desc.maximized) this.body.style.height = `${desc.height}px`;
    if (this.modal) {
      this.btnOK = el('button', { id: 'btnOK', class: 'lv-btn lv-default', type: 'button', onclick: () => this.ok() }, '确定');
      this.btnCancel = el('button', { id: 'btnCancel', class: 'lv-btn', type: 'button', onclick: () => this.cancel() }, '取消');
      this.el.append(el('div', { id: 'Panel1', class: 'lv-panel' }, this.btnOK, this.btnCancel));
    }
    this.backdrop = el('div', { class: 'lv-backdrop' }, this.el);
    this.backdrop.style.zIndex = nextZ();
    document.body.append(this.backdrop);
    if (!desc.maximized) makeDraggable(this.el, bar);
    this.before = document.activeElement;
    this.entry = { root: this.el, onKey: (e) => this.onKey(e) };
    modalStack.push(this.entry);
    forms.set(this.id, this);
  }

  get caption() { return this.captionEl.textContent; }
  set caption(v) { this.captionEl.textContent = v; }

  onKey(e) {
    if (e.key === 'Escape') {
      e.preventDefault();
      this.cancel();
    } else if (e.key === 'Enter' && this.modal) {
      const t = document.activeElement;
      if (t && (t.tagName === 'TEXTAREA' || t.tagName === 'BUTTON')) return;
      e.preventDefault();
      this.ok();
    }
  }

  /// btnOK: the view's onOK decides (returning false keeps the dialog open).
  async ok() {
    await this.ready;
    if (!forms.has(this.id)) return;
    if (this.onOK) {
      const keep = (await this.onOK()) === false;
      if (keep) return;
    }
    this.close('ok');
  }

  async cancel() {
    await this.ready;
    if (!forms.has(this.id)) return;
    if (this.onCancel && (await this.onCancel()) === false) return;
    this.close('cancel');
  }

  /// Closes the window with result ('ok', 'cancel', ...).
  close(result, { silent = false } = {}) {
    if (!forms.has(this.id)) return;
    forms.delete(this.id);
    const i = modalStack.indexOf(this.entry);
    if (i >= 0) modalStack.splice(i, 1);
    this.backdrop.remove();
    restoreFocus(this.before);
    if (this.onClose) this.onClose(result);
    // The program forgets the window's state; nothing to show either way.
    if (!silent && !String(this.id).startsWith('local')) post('form.close', { window: this.id }).catch(() => {});
    this.resolveClosed(result);
  }
}

/// Opens a window: desc = {form, window, caption, width, height, modal,
/// maximized, script, args} as the program's "open" action gives it. The view module
/// `script` renders it: `export default async function (form, args)`.
/// Resolves once the view has rendered; form.closed resolves with its result.
// How long a window may stay unseen while its view builds it.
const BuildingTime = 400;

export async function openForm(desc) {
  const form = new TForm(desc);
  if (!desc.script) form.resolveReady();
  if (desc.script) {
    // The window shows and takes clicks once its view has built it, styles
    // and all: a window that grows and moves its buttons while it appears
    // lets a click land beside the button it aimed at. It is only unseen,
    // not hidden, so that the view can give a control the focus. A view that
    // waits on something longer shows its window as it stands after
    // BuildingTime.
    const show = () => {
      form.backdrop.style.opacity = '';
      form.el.style.pointerEvents = '';
    };
    form.backdrop.style.opacity = '0';
    form.el.style.pointerEvents = 'none';
    const late = setTimeout(show, BuildingTime);
    try {
      const mod = await import(desc.script);
      await mod.default(form, desc.args || {});
      form.resolveReady();
      clearTimeout(late);
      show();
      // Keys go to the new window at once, as to a window that opens.
      if (form.el.isConnected && !form.el.contains(document.activeElement)) {
        // A hidden control cannot take the focus, and the keys would stay
        // with the window underneath.
        const shown = (e) => e && e.getClientRects().length > 0 && !e.disabled;
        const fields = [...form.body.querySelectorAll('input:not([type=hidden]), select, textarea')];
        const target = [...fields, form.btnOK, form.btnCancel, form.el.querySelector('.lv-close')].find(shown);
        if (target) target.focus();
      }
    } catch (e) {
      clearTimeout(late);
      form.resolveReady();
      form.close('cancel');
      await showError(`窗口 ${desc.form} 无法打开：${e.message}`);
    }
  }
  return form;
}

/// The open window of that id, if any.
export function findForm(id) {
  return forms.get(id) || null;
}
