// frmTest_Result.js: the result window "测试结果" of a marked test — the result
// page in the frame WebBrowser1; only "关闭" is offered, and it is the
// default button.

import { createFrame } from '../host.js';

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
  // Enter, like the default button, closes the window.
  form.onOK = async () => {
    form.cancel();
    return false;
  };
}
