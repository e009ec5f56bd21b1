// frmBackData.js: the dialog "数据备份" / "数据还原" — the backup file's path
// (edtFileName) with "..." (btnSetFile), and the browser's own way of moving
// a file: a download of the backup, or an upload of a backup to restore.
// The program checks every name and does the work.
import { askYesNo, call, el, showInfo } from '../host.js';
import { bytesToBase64 } from './common/bytes.js';
import { useStyleSheet } from './common/stylesheet.js';

function base64ToBlob(data) {
  const text = atob(data);
  const bytes = new Uint8Array(text.length);
  for (let i = 0; i < text.length; i += 1) bytes[i] = text.charCodeAt(i);
  return new Blob([bytes], { type: 'application/octet-stream' });
}

function saveAs(blob, fileName) {
  const url = URL.createObjectURL(blob);
  const a = el('a', { href: url, download: fileName });
  a.hidden = true;
  document.body.append(a);
  a.click();
  a.remove();
  setTimeout(() => URL.revokeObjectURL(url), 60000);
}

export default async function render(form, args) {
  await useStyleSheet('backdata.css');
  const backup = args.mode === 'backup';

  const edt = el('input', { id: 'edtFileName', type: 'text', spellcheck: 'false', autocomplete: 'off',
    'aria-labelledby': 'Label1', placeholder: backup ? '例如 ~/学习资料/' : '例如 ~/学习资料/数据备份.bib' });
  edt.value = args.edtFileName || '';
  const btnSetFile = el('button', { id: 'btnSetFile', class: 'lv-btn bd-small', type: 'button', title: args.btnSetFile.hint },
    args.btnSetFile.caption);

  // The upload the field shows, until the learner types another name.
  let uploaded = false;
  const setUploaded = (on) => {
    uploaded = on;
    edt.classList.toggle('bd-uploaded', on);
    lblSource.textContent = on ? '将从上传的文件还原。' : '';
  };
  const lblSource = el('div', { id: 'lblSource', class: 'bd-source', 'aria-live': 'polite' });
  edt.addEventListener('input', () => { if (uploaded) setUploaded(false); });

  // A question of the program (overwrite?) is asked here, between requests.
  async function answer(question) {
    if (!question) return null;
    const yes = await askYesNo(question);
    const r = await call('backdata.overwrite', { window: form.id, yes });
    if (r) edt.value = r.edtFileName;
    return yes;
  }

  btnSetFile.addEventListener('click', async () => {
    const r = await call('backdata.setfile', { window: form.id, edtFileName: edt.value });
    if (!r) return;
    setUploaded(false);
    edt.value = r.edtFileName;
    await answer(r.question);
    edt.focus();
  });

  const other = [];
  if (backup) {
    const btnDownload = el('button', { id: 'btnDownload', class: 'lv-btn', type: 'button', title: '把备份文件下载到浏览器的下载文件夹' },
      '下载备份文件');
    btnDownload.addEventListener('click', async () => {
      const r = await call('backdata.download', { window: form.id });
      if (!r) return;
      saveAs(base64ToBlob(r.data), r.fileName);
      form.close('ok', { silent: true });
      await showInfo(r.message);
    });
    other.push(btnDownload);
  } else {
    const file = el('input', { id: 'fileUpload', type: 'file', accept: '.bib' });
    file.hidden = true;
    const btnUpload = el('button', { id: 'btnUpload', class: 'lv-btn', type: 'button', title: '从这台电脑选择备份文件上传' },
      '上传备份文件...');
    btnUpload.addEventListener('click', () => file.click());
    file.addEventListener('change', async () => {
      const chosen = file.files && file.files[0];
      file.value = '';
      if (!chosen) return;
      const data = bytesToBase64(await chosen.arrayBuffer());
      const r = await call('backdata.upload', { window: form.id, name: chosen.name, data });
      if (!r) return;
      edt.value = r.edtFileName;
      setUploaded(true);
    });
    other.push(btnUpload, file);
  }

  // Restore mode: the automatic backups, one click (after a question)
  // restores one.
  let autoList = null;
  if (!backup && args.autoBackups) {
    const ab = args.autoBackups;
    const rows = ab.items.map((item) => {
      const row = el('button', { class: 'bd-auto-row', type: 'button', 'data-name': item.name, title: '用这份自动备份还原' },
        el('span', { class: 'bd-auto-moment', text: item.moment }),
        el('span', { class: 'bd-auto-size', text: `${Math.max(1, Math.round(item.size / 1024))} KB` }));
      row.addEventListener('click', async () => {
        if (!(await askYesNo(item.question))) return;
        const r = await call('backdata.autorestore', { window: form.id, name: item.name });
        if (!r) return;
        form.close('ok', { silent: true });
        await showInfo(r.message);
      });
      return row;
    });
    autoList = el('div', { class: 'bd-auto' },
      el('div', { id: 'lblAutoBackups', class: 'bd-label', text: ab.caption }),
      el('div', { id: 'lvAutoBackups', class: 'bd-auto-list', role: 'list', 'aria-labelledby': 'lblAutoBackups' },
        ...(rows.length ? rows : [el('div', { class: 'bd-auto-empty', text: ab.empty })])));
  }

  const tab = el('div', { id: 'TabSheet1', class: 'bd-sheet', role: 'tabpanel', 'aria-labelledby': 'TabSheet1Tab' },
    el('label', { id: 'Label1', class: 'bd-label', for: 'edtFileName', text: args.Label1 }),
    el('div', { class: 'bd-row' }, edt, btnSetFile),
    el('div', { class: 'bd-row bd-transfer' }, el('span', { class: 'bd-or', text: '或者' }), ...other),
    backup ? null : lblSource,
    autoList,
    el('div', { id: 'Label2', class: 'bd-note' }, ...args.Label2.map((line) => el('div', { text: line }))));
  form.body.append(el('div', { id: 'PageControl1', class: 'bd-pages' },
    el('div', { class: 'bd-tabs', role: 'tablist' },
      el('span', { id: 'TabSheet1Tab', class: 'bd-tab', role: 'tab', 'aria-selected': 'true', text: args.caption })),
    tab));

  form.onOK = async () => {
    for (;;) {
      const r = await call('backdata.ok', { window: form.id, edtFileName: edt.value, upload: uploaded });
      if (!r) return false;
      edt.value = r.edtFileName;
      if (r.ModalResult === 1) {
        form.close('ok', { silent: true });
        await showInfo(r.message);
        return true;
      }
      // Overwrite? 是 lets this OK replace the old file once the new backup
      // is whole (nothing is deleted before); 否 stays here.
      if (!r.question || !(await answer(r.question))) {
        edt.focus();
        return false;
      }
    }
  };

  edt.focus();
}
