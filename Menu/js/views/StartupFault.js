// StartupFault.js: what the main window shows when start-up could not open
// the bank: which file, what is wrong with it, and — when there is one — the
// newest automatic backup to rebuild it from.
import { askYesNo, call, el } from '../host.js';

export function showStartupFault(parent, fault) {
  const rows = [
    el('h1', { class: 'lv-fault-title', text: fault.message || '软件无法启动' }),
    el('p', {}, el('span', { class: 'lv-fault-label', text: '文件：' }), el('span', { id: 'faultFile', text: fault.file })),
    el('p', {}, el('span', { class: 'lv-fault-label', text: '问题：' }), el('span', { id: 'faultCause', text: fault.cause })),
  ];
  const buttons = [];
  if (fault.kind === 'damaged') {
    rows.push(el('p', { text: '这个文件不会被删除：恢复时它会改名保留在同一个文件夹中。' }));
    if (fault.canRecover) {
      rows.push(el('p', { id: 'faultBackup', text: fault.backup ? `最新的自动备份：${fault.moment}（${fault.backup}）` : '没有找到自动备份，将尽量从损坏的题库中找回做题记录。' }));
      const btn = el('button', { class: 'lv-btn lv-default', id: 'btnRecover', type: 'button', text: '恢复题库' });
      btn.addEventListener('click', async () => {
        if (!(await askYesNo(fault.question))) return;
        if (await call('startup.recover')) location.reload();
      });
      buttons.push(btn);
    } else if (fault.backup) {
      rows.push(el('p', { id: 'faultBackup', text: `最新的自动备份：${fault.moment}（${fault.backup}）。找不到随软件安装的题库，无法自动恢复，请重新安装软件后再用“数据还原”还原这个备份。` }));
    } else {
      rows.push(el('p', { id: 'faultBackup', text: '没有找到自动备份。请重新安装软件；如果有自己保存的备份文件，安装后可以用“数据还原”还原。' }));
    }
  }
  const close = el('button', { class: `lv-btn${buttons.length ? '' : ' lv-default'}`, id: 'btnClose', type: 'button', text: '退出' });
  close.addEventListener('click', () => call('main.close'));
  buttons.push(close);
  parent.replaceChildren(el('div', { class: 'lv-fault', id: 'frmStartupFault' }, ...rows,
    el('div', { class: 'lv-fault-buttons' }, ...buttons)));
  buttons[0].focus();
}
