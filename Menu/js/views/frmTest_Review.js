// frmTest_Review.js: the review window "查看作答：…" of a saved test — the
// note (questions since removed from the bank), the marking's result page in
// the frame WebBrowser2 (hidden and shown again with btnResult), the test page
// in WebBrowser1 with the answer sheet beside it, and the bar with "退出". The program sends the page operations
// that put the learner's replies back, colour the markers and lock the
// fields; this view runs them once the page has loaded. Nothing here marks
// or saves: Esc and "退出" close the window without a question.

import { createFrame, el } from '../host.js';
import { attachTestPad } from './common/testpad.js';
import { useStyleSheet } from './common/stylesheet.js';
import { applyPageOps } from './frmTest.js';

// The result page takes at most this share of the window's height; the
// learner hides it to read the questions on the whole height.
const ResultShare = 0.6;

export default async function render(form, args) {
  await useStyleSheet('test-window.css');
  form.el.classList.add('lv-maximized');
  form.body.classList.add('tw-body');

  const note = el('div', { id: 'lblNote', class: 'tw-review-note', role: 'status', text: args.note || '' });
  note.hidden = !args.note;
  const result = el('div', { id: 'pnlResult', class: 'tw-review-result' });
  const panel2 = el('div', { id: 'Panel2', class: 'tw-page' });
  const btnCancel = el('button', { id: 'btnCancel', type: 'button', class: 'lv-btn tw-btn tw-btnCancel', text: args.btnCancelCaption });
  const captions = args.btnResult || {};
  const btnResult = el('button', { id: 'btnResult', type: 'button', class: 'lv-btn tw-btn tw-btnResult', 'aria-controls': 'pnlResult', 'aria-expanded': 'true', text: captions.hide });
  const bar = el('div', { id: 'Panel1', class: 'tw-bar' },
    el('span', { id: 'lblLegend', class: 'tw-label tw-review-legend', text: args.legend || '' }), btnResult, btnCancel);
  const root = el('div', { class: 'tw-root tw-review', dataset: { window: form.id } }, note, result, panel2, bar);
  form.body.append(root);

  const resultFrame = createFrame(result, 'WebBrowser2', {});
  resultFrame.title = '测试结果';
  // The whole table, as far as the window allows: the rest is the test's.
  let wanted = 0;
  const fit = () => {
    if (wanted) result.style.height = `${Math.min(wanted, Math.floor(form.body.clientHeight * ResultShare))}px`;
  };
  resultFrame.addEventListener('load', () => {
    const doc = resultFrame.contentDocument;
    if (!doc || !doc.querySelector('table')) return;
    wanted = doc.documentElement.scrollHeight + 2;
    fit();
    root.dataset.result = 'shown';
  });
  new ResizeObserver(fit).observe(form.body);

  const view = { id: form.id, form, root, frame: null };
  // Links and submissions of the page lead nowhere: the test is only read.
  view.frame = createFrame(panel2, 'WebBrowser1', { async onBeforeNavigate() {} });
  view.frame.title = '试题';
  view.pad = attachTestPad(view, panel2, () => {}, { readOnly: true });
  view.frame.addEventListener('load', async () => {
    const doc = view.frame.contentDocument;
    // The blank page a new frame starts with is not the test.
    if (!doc || !doc.forms.length) return;
    await applyPageOps(doc, args.ops || []);
    view.pad.refresh(true);
    root.dataset.reviewed = 'true';
  });

  btnResult.addEventListener('click', () => {
    result.hidden = !result.hidden;
    btnResult.textContent = result.hidden ? captions.show : captions.hide;
    btnResult.setAttribute('aria-expanded', String(!result.hidden));
  });
  btnCancel.addEventListener('click', () => form.cancel());
  btnCancel.focus();
}
