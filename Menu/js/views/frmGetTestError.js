// frmGetTestError.js: the error entry dialog "错误反馈" — the bank's answer
// (read-only), the right answer and other errors. OK has the program check
// and store the report; it then closes the dialog and says so.
//
// For other views:
//   reportErrorFromTest(allTestId, answer) -> resolves when the dialog closed

import { call, el, findForm } from '../host.js';
import { useStyleSheet } from './common/stylesheet.js';

/// The "错误反馈" link of a test page: opens the entry dialog for the
/// question (with its earlier report, if any); resolves once it closed.
export async function reportErrorFromTest(allTestId, answer) {
  const r = await call('getTestError.report', { AllTestID: Number(allTestId), Answer: String(answer ?? '') });
  const form = r && findForm(r.window);
  if (!form) return null;
  return form.closed;
}

// A memo's text as the program keeps it ends each line with a line break;
// the box shows the lines without the last one.
const shown = (text) => String(text || '').replace(/\r\n/g, '\n').replace(/\n$/, '');

export default async function render(form, args) {
  await useStyleSheet('dialogs.css');
  const memo = (id, label, text, readOnly) => {
    const m = el('textarea', { id, class: 'ge-memo', 'aria-labelledby': label, spellcheck: 'false' });
    m.value = shown(text);
    m.readOnly = !!readOnly;
    return m;
  };
  const mmoAnswer = memo('mmoAnswer', 'Label2', args.mmoAnswer, true);
  const mmoRightAnswer = memo('mmoRightAnswer', 'Label3', args.mmoRightAnswer, false);
  const mmoOtherError = memo('mmoOtherError', 'Label4', args.mmoOtherError, false);

  form.body.append(
    el('p', { id: 'Label1', class: 'ge-notice', text: args.Label1 }),
    el('label', { id: 'Label2', class: 'ge-label', for: 'mmoAnswer', text: '原答案' }), mmoAnswer,
    el('label', { id: 'Label3', class: 'ge-label', for: 'mmoRightAnswer', text: '正确答案' }), mmoRightAnswer,
    el('label', { id: 'Label4', class: 'ge-label', for: 'mmoOtherError', text: '其它错误' }), mmoOtherError);

  form.onOK = async () => {
    // The program closes the dialog itself once the report is stored.
    await call('getTestError.ok', {
      window: form.id,
      mmoRightAnswer: mmoRightAnswer.value,
      mmoOtherError: mmoOtherError.value,
    });
    return false;
  };

  mmoRightAnswer.focus();
}
