// frmTestStar.js: the star rating dialog "星级评定" — five levels; a click on
// one is the answer (the program stores it and closes the dialog).

import { call, el } from '../host.js';

export default async function render(form, args) {
  form.body.classList.add('tw-star-body');
  const group = el('fieldset', { class: 'tw-star-page' }, el('legend', { text: args.page || '' }));
  for (const level of args.levels || []) {
    const input = el('input', { type: 'radio', id: level.id, name: 'StarLevel', value: String(level.tag) });
    input.checked = args.checked === level.tag;
    input.addEventListener('click', () => call('star.choose', { window: form.id, tag: level.tag }));
    group.append(el('label', { class: 'tw-star-level', for: level.id }, input, el('span', { text: level.caption })));
  }
  form.body.append(group);
  const checked = group.querySelector('input:checked') || group.querySelector('input');
  if (checked) checked.focus();
}
