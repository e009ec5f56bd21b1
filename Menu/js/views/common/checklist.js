// checklist.js: the rows of a list with check boxes (a list view with
// CheckBoxes and RowSelect), as the test filter and the exam setup show them.

import { el } from '../../host.js';

/// One row a {caption, checked, dataset} of items: a check box with DOM id
/// `${id}${index}` (dataset goes on the box) and its caption. A click on a
/// row selects the whole row, as a list with row select does. ariaLabel names
/// the list for a screen reader. Returns {rows: the <ul>, boxes: the inputs}.
export function checkListRows(id, items, ariaLabel) {
  const rows = el('ul', { class: 'lv-checklist-rows', role: 'listbox', 'aria-multiselectable': 'true' });
  if (ariaLabel) rows.setAttribute('aria-label', ariaLabel);
  const boxes = items.map((item, i) => {
    const box = el('input', { type: 'checkbox', id: `${id}${i}`, dataset: item.dataset || {} });
    box.checked = !!item.checked;
    const li = el('li', { role: 'option' }, el('label', { for: box.id }, box, el('span', { text: item.caption })));
    li.addEventListener('mousedown', () => {
      for (const other of rows.children) other.classList.toggle('lv-selected', other === li);
    });
    rows.append(li);
    return box;
  });
  return { rows, boxes };
}
