// frmTest_Result.js: the result window "测试结果" of a marked test — the result
// page in the frame WebBrowser1; "关闭" is the default button, and "错题重做"
// is offered beside it when questions were answered wrong.

import { createFrame, el } from '../host.js';

export default async function render(form, args) {
  form.body.classList.add('tw-result-body');
  const frame = createFrame(form.body, 'WebBrowser1', {});
  frame.title = '测试结果';
  frame.classList.add('tw-result-frame');
  if (form.btnOK) form.btnOK.hidden = args.btnOKVisible === false;
  if (form.btnCancel) {
    form.btnCancel.textContent = args.btnCancelCaption || '关闭';
    if (args.btnCancelIsDefault) {
      form.btnOK.classList.remove('lv-default');
      form.btnCancel.classList.add('lv-default');
      form.btnCancel.focus();
    }
  }
  // "错题重做": the window closes, the save question follows, then the
  // questions answered wrong come back as a new test.
  if (args.btnRetakeWrong && args.btnRetakeWrong.visible && form.btnCancel) {
    const btn = el('button', { id: 'btnRetakeWrong', class: 'lv-btn', type: 'button' }, args.btnRetakeWrong.caption);
    btn.addEventListener('click', () => form.close('retake'));
    form.btnCancel.before(btn);
  }
  // A result of many styles would put its total row ("合计") below the
  // window's edge: the window grows to show the whole result, as far as the
  // screen allows, and scrolls only beyond that.
  frame.addEventListener('load', () => {
    const doc = frame.contentDocument;
    if (!doc || !doc.documentElement) return;
    const missing = doc.documentElement.scrollHeight - frame.clientHeight;
    if (missing <= 0) return;
    const room = window.innerHeight - 16 - form.el.getBoundingClientRect().height;
    const grow = Math.min(missing, Math.max(0, room));
    if (grow > 0) form.body.style.height = `${form.body.getBoundingClientRect().height + grow}px`;
  });
  // Enter, like the default button, closes the window.
  form.onOK = async () => {
    form.cancel();
    return false;
  };
}
