// frmImportTest.js: the window "导入题目" — files chosen or dropped, where
// their questions go, and the preview the program reads from them: every
// question as it will be stored, what is wrong with it, mended or left out
// here. The program reads, checks and writes; this view only shows it.
import { askYesNo, call, el, showInfo } from '../host.js';
import { bytesToBase64 } from './common/bytes.js';
import { useStyleSheet } from './common/stylesheet.js';

const Letters = ['A', 'B', 'C', 'D', 'E', 'F'];
// Types by their number: 单选 案例 配伍 多选 简答 填空 判断.
const Choice = new Set([0, 3, 6]);
const Group = new Set([1, 2]);

const HtmlEscapes = { '&': '&amp;', '<': '&lt;', '>': '&gt;', '"': '&quot;', "'": '&#39;' };
const escapeHtml = (text) => String(text).replace(/[&<>"']/g, (c) => HtmlEscapes[c]);

// One line of a question for the list: its stem (or case) without breaks.
function headline(row) {
  const text = (row.type === 1 ? row.case : row.stem) || (row.items[0] && row.items[0].stem) || '';
  return text.replace(/\s+/g, ' ').trim() || '（没有题干）';
}

export default async function render(form, args) {
  await useStyleSheet('import.css');
  let preview = { files: [], rows: [], fileFaults: [], notImported: [], summary: '', canImport: false };
  let selected = -1;
  let shownKey = '';

  // --- files ---------------------------------------------------------------
  const fileInput = el('input', { id: 'fileImport', type: 'file', multiple: true,
    accept: '.docx,.xlsx,.txt,.csv,.tsv,.gift,.aiken' });
  fileInput.hidden = true;
  const btnAddFile = el('button', { id: 'btnAddFile', class: 'lv-btn', type: 'button', title: '从这台电脑选择题目文件' },
    '选择文件...');
  const fileList = el('div', { id: 'lvFiles', class: 'it-files', 'aria-label': '要导入的文件' });
  const drop = el('div', { id: 'pnlDrop', class: 'it-drop' },
    el('div', { class: 'it-drop-text', text: '把Word（.docx）、Excel（.xlsx）、文本（.txt）、CSV表格或GIFT/Aiken题目文件拖到这里，或者' }),
    btnAddFile, fileInput, fileList);

  async function addFiles(files) {
    for (const f of files) {
      const data = bytesToBase64(await f.arrayBuffer());
      const r = await call('import.add', { window: form.id, name: f.name, data });
      if (r) show(r);
    }
  }
  btnAddFile.addEventListener('click', () => fileInput.click());
  fileInput.addEventListener('change', async () => {
    const chosen = [...(fileInput.files || [])];
    fileInput.value = '';
    await addFiles(chosen);
  });
  drop.addEventListener('dragover', (e) => { e.preventDefault(); drop.classList.add('it-over'); });
  drop.addEventListener('dragleave', () => drop.classList.remove('it-over'));
  drop.addEventListener('drop', async (e) => {
    e.preventDefault();
    drop.classList.remove('it-over');
    await addFiles([...(e.dataTransfer ? e.dataTransfer.files : [])]);
  });

  // --- where the questions go -------------------------------------------------
  // The bank's own subjects and chapters are offered; any other name makes a new one.
  const lstSubjects = el('datalist', { id: 'lstSubjects' }, ...(args.subjects || []).map((s) => el('option', { value: s })));
  const lstChapters = el('datalist', { id: 'lstChapters' }, ...(args.chapters || []).map((s) => el('option', { value: s })));
  const edtSubject = el('input', { id: 'edtSubject', type: 'text', autocomplete: 'off', spellcheck: 'false', list: 'lstSubjects' });
  edtSubject.value = args.subject || '';
  const edtChapter = el('input', { id: 'edtChapter', type: 'text', autocomplete: 'off', spellcheck: 'false',
    placeholder: '不填：用文件名', list: 'lstChapters' });
  const radio = (id, value, text) => {
    const input = el('input', { id, type: 'radio', name: 'itTarget', value });
    input.checked = (args.target || 'current') === value;
    return [input, el('label', { for: id, text })];
  };
  const [rbCurrent, lblCurrent] = radio('rbCurrentBank', 'current', `当前题库（${args.bank ? args.bank.name : ''}）`);
  const [rbNew, lblNew] = radio('rbNewBank', 'new', '新题库，名称');
  const edtBankName = el('input', { id: 'edtBankName', type: 'text', autocomplete: 'off', spellcheck: 'false',
    'aria-labelledby': 'rbNewBank', placeholder: '例如 计算机网络' });
  const target = () => (rbNew.checked ? 'new' : 'current');
  const syncTarget = () => { edtBankName.disabled = !rbNew.checked; };
  for (const rb of [rbCurrent, rbNew]) {
    rb.addEventListener('change', async () => {
      syncTarget();
      if (rbNew.checked) edtBankName.focus();
      const r = await call('import.target', { window: form.id, target: target() });
      if (r) show(r);
    });
  }
  syncTarget();
  const place = el('div', { class: 'it-place' },
    el('span', { class: 'it-target', text: '导入到' }), rbCurrent, lblCurrent, rbNew, lblNew, edtBankName,
    el('span', { class: 'it-sep' }),
    el('label', { for: 'edtSubject', text: '科目' }), edtSubject,
    el('label', { for: 'edtChapter', text: '章节' }), edtChapter, lstSubjects, lstChapters);
  const placeChanged = async () => {
    const r = await call('import.place', { window: form.id, subject: edtSubject.value, chapter: edtChapter.value });
    if (r) show(r);
  };
  edtSubject.addEventListener('change', placeChanged);
  edtChapter.addEventListener('change', placeChanged);
  // The boxes are narrow: a long subject or chapter name shows whole on hover.
  for (const box of [edtSubject, edtChapter]) {
    const titled = () => { box.title = box.value; };
    titled();
    box.addEventListener('input', titled);
  }

  // --- the preview ------------------------------------------------------------
  const summary = el('div', { id: 'lblSummary', class: 'it-summary', 'aria-live': 'polite' });
  const list = el('div', { id: 'lvQuestions', class: 'it-list', role: 'listbox', tabindex: '0', 'aria-label': '读出的题目' });
  const detail = el('div', { id: 'pnlQuestion', class: 'it-detail' });
  const notes = el('div', { id: 'lblNotes', class: 'it-notes' });

  function show(r) {
    preview = r;
    fileList.replaceChildren(...r.files.map((f, i) => {
      const remove = el('button', { class: 'it-file-remove', type: 'button', title: `不导入${f.name}`, 'aria-label': `移除${f.name}` }, '×');
      remove.addEventListener('click', async () => {
        const a = await call('import.remove', { window: form.id, index: i });
        if (a) show(a);
      });
      return el('span', { class: 'it-file', dataset: { format: f.format } }, el('span', { text: f.name }), remove);
    }));
    summary.textContent = r.summary || (r.files.length ? '' : '还没有选择文件。');
    notes.replaceChildren(...[...r.fileFaults, ...r.notImported, ...(r.notes || [])]
      .map((t) => el('div', { class: 'it-note', text: t })));
    // One string for thousands of rows: far quicker than an element at a time.
    list.innerHTML = r.rows.map((row) => {
      const state = row.leftOut ? '不导入' : row.faults.length ? '有问题' : row.duplicate ? '重复' : row.edited ? '已修改' : '';
      return `<div class="it-row${row.leftOut ? ' it-left-out' : ''}" role="option" id="itRow${row.index}" data-index="${row.index}"`
        + ` aria-selected="${row.index === selected}"><span class="it-no">${row.index + 1}</span>`
        + `<span class="it-type">${escapeHtml(row.typeName)}</span><span class="it-stem" title="${escapeHtml(`${headline(row)}　→ ${row.subject} / ${row.chapter}`)}">${escapeHtml(headline(row))}</span>`
        + `<span class="it-state${row.faults.length && !row.leftOut ? ' it-bad' : ''}">${state}</span></div>`;
    }).join('');
    if (selected >= r.rows.length) selected = r.rows.length - 1;
    if (selected < 0 && r.rows.length) selected = r.rows.findIndex((x) => x.faults.length && !x.leftOut);
    if (selected < 0 && r.rows.length) selected = 0;
    select(selected, false);
    form.btnOK.disabled = !r.canImport;
    form.btnOK.title = r.refusal || '';
  }

  function select(i, scroll = true) {
    selected = i;
    for (const item of list.querySelectorAll('.it-row[aria-selected="true"]')) item.setAttribute('aria-selected', 'false');
    if (list.children[i]) list.children[i].setAttribute('aria-selected', 'true');
    const row = preview.rows[i];
    if (!row) {
      shownKey = '';
      detail.replaceChildren(el('div', { class: 'it-empty', text: '选择文件后，这里显示每道题导入后的样子。' }));
      return;
    }
    if (scroll) list.children[i].scrollIntoView({ block: 'nearest' });
    list.setAttribute('aria-activedescendant', `itRow${i}`);
    // The same question, unchanged but for where it goes or whether it is
    // taken, keeps its fields: the learner may be typing in them.
    const { subject, chapter, leftOut, ...content } = row;
    const key = JSON.stringify(content);
    if (key === shownKey && detail.querySelector('#btnMend')) {
      detail.querySelector('.it-place-of').textContent = placeOf(row);
      detail.querySelector('#chkLeaveOut').checked = leftOut;
      return;
    }
    shownKey = key;
    renderDetail(row);
  }

  const placeOf = (row) => `第${row.index + 1}题　${row.place}　→ ${row.subject} / ${row.chapter}`;

  list.addEventListener('click', (e) => {
    const item = e.target.closest('.it-row');
    if (item) select(Number(item.dataset.index));
  });

  list.addEventListener('keydown', (e) => {
    if (!preview.rows.length) return;
    const step = { ArrowDown: 1, ArrowUp: -1, PageDown: 10, PageUp: -10 }[e.key];
    if (step) {
      e.preventDefault();
      select(Math.max(0, Math.min(preview.rows.length - 1, selected + step)));
    } else if (e.key === 'Home' || e.key === 'End') {
      e.preventDefault();
      select(e.key === 'Home' ? 0 : preview.rows.length - 1);
    } else if (e.key === ' ') {
      e.preventDefault();
      leaveOut(preview.rows[selected], !preview.rows[selected].leftOut);
    }
  });

  async function leaveOut(row, out) {
    const r = await call('import.leaveout', { window: form.id, index: row.index, out });
    if (r) show(r);
  }

  // The question as it will be stored, in fields the learner may change.
  function renderDetail(row) {
    const field = (id, label, value, multi = false) => {
      const input = multi ? el('textarea', { id, rows: 3, spellcheck: 'false' }) : el('input', { id, type: 'text', spellcheck: 'false', autocomplete: 'off' });
      input.value = value || '';
      return [el('label', { for: id, text: label }), input];
    };
    const type = el('select', { id: 'cmbType' }, ...args.types.map((t, k) => el('option', { value: String(k), text: t })));
    type.value = String(row.type);
    const parts = [el('label', { for: 'cmbType', text: '题型' }), type];
    if (row.type === 1) parts.push(...field('edtCase', '共用题干', row.case, true));
    if (!Group.has(row.type) || row.stem) parts.push(...field('edtStem', row.type === 2 ? '标题' : '题干', row.stem, true));
    if (Choice.has(row.type) || row.type === 2) {
      Letters.forEach((l, k) => { if (k < 5 || row.options[k]) parts.push(...field(`edtOption${l}`, `选项${l}`, row.options[k])); });
    }
    if (!Group.has(row.type)) parts.push(...field('edtAnswer', '答案', row.answer));
    parts.push(...field('edtExplain', '解析', row.explain, true));
    if (row.pictures && row.pictures.length) {
      parts.push(el('span', { class: 'it-label', text: '图片' }), el('span', { id: 'lblPictures', text: row.pictures.join('、') }));
    }
    const items = row.items.map((it, k) => {
      const f = [...field(`edtItem${k}Stem`, `第${k + 1}小题`, it.stem), ...field(`edtItem${k}Answer`, '答案', it.answer)];
      if (row.type === 1) Letters.forEach((l, j) => { if (j < 5 || it.options[j]) f.push(...field(`edtItem${k}Option${l}`, `选项${l}`, it.options[j])); });
      return el('div', { class: 'it-item' }, ...f);
    });
    const faults = row.faults.length || row.duplicate
      ? el('ul', { id: 'lstFaults', class: 'it-faults' }, ...[...row.faults, row.duplicate].filter(Boolean).map((t) => el('li', { text: t })))
      : el('div', { class: 'it-ok', text: '这道题没有发现问题。' });
    const btnMend = el('button', { id: 'btnMend', class: 'lv-btn', type: 'button', title: '按上面的内容修改这道题' }, '保存修改');
    const chkOut = el('input', { id: 'chkLeaveOut', type: 'checkbox' });
    chkOut.checked = row.leftOut;
    chkOut.addEventListener('change', () => leaveOut(row, chkOut.checked));
    btnMend.addEventListener('click', async () => {
      const val = (id) => { const x = detail.querySelector(`#${id}`); return x ? x.value : ''; };
      const question = {
        type: Number(type.value), stem: val('edtStem'), case: val('edtCase'), answer: val('edtAnswer'), explain: val('edtExplain'),
        options: Letters.map((l) => val(`edtOption${l}`)),
        items: row.items.map((it, k) => ({ stem: val(`edtItem${k}Stem`), answer: val(`edtItem${k}Answer`), explain: it.explain,
          options: Letters.map((l) => val(`edtItem${k}Option${l}`)) })),
      };
      const r = await call('import.mend', { window: form.id, index: row.index, question });
      if (r) show(r);
    });
    detail.replaceChildren(
      el('div', { class: 'it-detail-head' },
        el('span', { class: 'it-place-of', text: placeOf(row) })),
      faults,
      el('div', { class: 'it-fields' }, ...parts),
      ...(items.length ? [el('div', { class: 'it-items' }, ...items)] : []),
      el('div', { class: 'it-actions' }, btnMend,
        el('label', { class: 'it-check' }, chkOut, el('span', { text: '不导入这道题' }))));
  }

  form.body.append(el('div', { class: 'it-window' },
    drop, place, summary,
    el('div', { class: 'it-main' }, list, detail),
    notes));
  form.btnOK.textContent = '导入';
  form.btnOK.disabled = true;
  show(preview);

  form.onOK = async () => {
    if (!preview.canImport) {
      if (preview.refusal) await showInfo(preview.refusal);
      return false;
    }
    const intoNew = target() === 'new';
    const confirm = intoNew ? `${preview.summary}是否导入到新题库？`
      : `${preview.summary}导入之前会先自动备份现在的题目和学习数据，用“数据还原”可以撤销这次导入。是否导入？`;
    if (!(await askYesNo(confirm))) return false;
    const request = { window: form.id, target: target(), bankName: edtBankName.value };
    let r = await call('import.ok', request);
    if (r && r.question) {
      if (!(await askYesNo(r.question))) return false;
      r = await call('import.ok', { ...request, ownDemo: true });
    }
    if (!r) {
      if (intoNew) edtBankName.focus();
      return false;
    }
    form.close('ok', { silent: true });
    await showInfo(r.message);
    if (r.openQuestion && (await askYesNo(r.openQuestion))) {
      const o = await call('import.opennewbank', { name: r.newBank });
      if (o && o.message) await showInfo(o.message);
      if (o && o.reload) window.location.reload();
    }
    return true;
  };
  if (target() === 'new') edtBankName.focus();
  else btnAddFile.focus();
}
