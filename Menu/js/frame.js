// frame.js: the host inside every page the program builds (put in by the
// server). Applies the host flags the frame was given and hands every link
// with a bracketed command word, and every form submission, to the view
// that holds the frame instead of letting the browser follow it.

const frame = window.frameElement; // null when the page is not in a view's frame
let flags = {};
try {
  flags = JSON.parse((frame && frame.dataset.host) || '{}');
} catch {
  flags = {};
}

const root = document.documentElement;
if (flags.ScrollBarsOn === false) {
  root.style.overflow = 'hidden';
  if (document.body) document.body.style.overflow = 'hidden';
}
if (flags.SelectionOn === false) {
  root.style.userSelect = 'none';
  root.style.webkitUserSelect = 'none';
}

const isField = (el) => el && el.closest && el.closest('input, textarea, select, [contenteditable="true"]');

function forward(type, detail) {
  if (!frame) return;
  frame.dispatchEvent(new CustomEvent(type, { detail }));
}

// An address "carries a command word" when it holds both brackets.
const isCommand = (href) => typeof href === 'string' && href.includes('[') && href.includes(']');

function linkOf(event) {
  const t = event.target;
  return t && t.closest ? t.closest('a[href], area[href]') : null;
}

// An address of another site opens in a new browser tab: followed in the
// frame it would be refused, and with a target it could replace the whole
// program window. A link within the program stays as it is, unless it aims
// at a frame above the page's own.
function leavesTheFrame(a, href) {
  let url;
  try {
    url = new URL(href, document.baseURI);
  } catch {
    return false;
  }
  const target = (a.getAttribute('target') || '').toLowerCase();
  if (url.origin !== location.origin) {
    if (url.protocol === 'http:' || url.protocol === 'https:') window.open(url.href, '_blank', 'noopener,noreferrer');
    return true;
  }
  return target === '_top' || target === '_parent';
}

document.addEventListener('click', (e) => {
  const a = linkOf(e);
  if (!a) return;
  const href = a.getAttribute('href');
  if (!isCommand(href)) {
    if (leavesTheFrame(a, href || '')) e.preventDefault();
    return; // an ordinary link: the browser follows it
  }
  e.preventDefault();
  forward('lorvane-navigate', { kind: 'link', url: href, target: a.getAttribute('target') || '', id: a.id || '' });
}, true);

// A middle click would open the command address in a new tab.
document.addEventListener('auxclick', (e) => {
  const a = linkOf(e);
  if (a && isCommand(a.getAttribute('href'))) e.preventDefault();
}, true);

// The browser's own form encoding: UTF-8, "+" for a space.
function encodeForm(form, submitter) {
  const data = submitter ? new FormData(form, submitter) : new FormData(form);
  const params = new URLSearchParams();
  for (const [name, value] of data) params.append(name, typeof value === 'string' ? value : value.name);
  return params.toString();
}

function submitForm(form, submitter) {
  forward('lorvane-navigate', {
    kind: 'submit',
    url: form.getAttribute('action') || '',
    method: (form.getAttribute('method') || 'get').toLowerCase(),
    formName: form.getAttribute('name') || form.id || '',
    postData: encodeForm(form, submitter),
  });
}

document.addEventListener('submit', (e) => {
  e.preventDefault();
  submitForm(e.target, e.submitter);
}, true);

// form.submit() fires no submit event; it must not slip past the view.
HTMLFormElement.prototype.submit = function submit() {
  submitForm(this, null);
};

document.addEventListener('contextmenu', (e) => {
  if (!flags.OwnPopupMenu) return; // the browser's own menu
  e.preventDefault();
  if (flags.PopupMenu && flags.PopupMenu.length) {
    forward('lorvane-contextmenu', { x: e.clientX, y: e.clientY });
  }
}, true);

document.addEventListener('selectstart', (e) => {
  if (flags.SelectionOn === false && !isField(e.target)) e.preventDefault();
}, true);

// Nothing can be dropped on a page.
for (const type of ['dragover', 'drop']) {
  document.addEventListener(type, (e) => {
    if (!isField(e.target)) {
      e.preventDefault();
      if (e.dataTransfer) e.dataTransfer.dropEffect = 'none';
    }
  }, true);
}

// Keys reach the browser as usual; a click in the page closes an open
// popup menu of the view.
document.addEventListener('mousedown', () => forward('lorvane-pagedown', {}), true);

// The program window's dark look turns every colour of this page round with
// it; the page's pictures are turned back, so that they keep their colours.
function followLook() {
  let host = null;
  try {
    host = frame && frame.ownerDocument.documentElement;
  } catch {
    host = null;
  }
  if (!host) return;
  const style = document.createElement('style');
  style.textContent = 'html.lv-dark-host img, html.lv-dark-host canvas, html.lv-dark-host video'
    + ' { filter: invert(1) hue-rotate(180deg); }';
  (document.head || root).append(style);
  const sync = () => root.classList.toggle('lv-dark-host', host.classList.contains('lv-dark'));
  sync();
  new MutationObserver(sync).observe(host, { attributes: true, attributeFilter: ['class'] });
}
followLook();
