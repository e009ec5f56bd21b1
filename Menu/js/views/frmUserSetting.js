// frmUserSetting.js: the user settings dialog "用户设置" — the points of each
// question style (pnlStyle1-14, as in the simulated exam setup) and the way
// to the display settings of the question pages. The program checks and
// stores the scores on 确定.

import { call, el, showError } from '../host.js';
import { editTexts, pageControl, styleRows } from './frmSimulateExam.js';
import { editDisplaySettings } from './frmSetHTMLSetting.js';
import { useStyleSheet } from './common/stylesheet.js';

export default async function render(form, args) {
  await useStyleSheet('exam.css');
  form.el.classList.add('ex-dialog', 'us-dialog');

  const pc = pageControl(args.pages, args.activePage);
  const rows = styleRows(args.rows, args.fontSize);
  pc.sheets[0].append(rows.el);

  const btnSetHTML = el('button', { id: 'btnSetHTML', class: 'lv-btn', type: 'button' }, args.btnSetHTMLCaption);
  // The display settings keep their own result; nothing of it comes back here.
  btnSetHTML.addEventListener('click', () => editDisplaySettings());
  pc.sheets[1].append(el('div', { class: 'us-html' }, btnSetHTML));

  form.body.append(pc.el);
  if (args.width) form.body.style.width = `${args.width}px`;

  form.onOK = async () => {
    const r = await call('userSetting.ok', { window: form.id, edtStyle: editTexts(rows.edits) });
    return !!r && r.ModalResult === 1;
  };

  const first = rows.edits.find((e) => !e.closest('.ex-row').hidden);
  if (first) first.focus();
  if (args.error) showError(args.error);
}
