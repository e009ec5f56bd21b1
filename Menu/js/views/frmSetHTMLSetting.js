// frmSetHTMLSetting.js: the display settings dialog "考试界面设置" — the
// preview page WebBrowser1 above a bar with the font, sizes and colours.
// Every change is sent to the program, which answers with the setting to
// show; the preview applies it at once. OK has the program write it to
// css/main.css.
//
// For other views:
//   editDisplaySettings()              -> the saved setting, or null on 取消
//   applySettingsToPage(setting, doc)  -> puts a setting on a shown page

import { call, el, findForm } from '../host.js';
import { applyLook } from './common/look.js';
import { quiet } from './common/quiet.js';
import { useStyleSheet } from './common/stylesheet.js';

const PreviewPage = 'Test_UserSetting.html';

/// Puts a setting ({BackgroundColor, FontFamily, FontSize, FontColor,
/// LineHeight}) on the body of the document shown in a frame.
export function applySettingsToPage(setting, doc) {
  if (!setting || !doc || !doc.body) return;
  const s = doc.body.style;
  s.fontFamily = setting.FontFamily;
  s.fontSize = setting.FontSize;
  s.lineHeight = setting.LineHeight;
  s.backgroundColor = setting.BackgroundColor;
  s.color = setting.FontColor;
}

/// Opens the dialog; resolves to the setting written to css/main.css when
/// the learner pressed 确定, else to null.
export async function editDisplaySettings() {
  const r = await call('setHTMLSetting.open');
  const form = r && findForm(r.window);
  if (!form) return null;
  const result = await form.closed;
  return result === 'ok' ? form.result : null;
}

// The size fields take digits only: the keys 0-9 and the editing keys.
function digitsOnly(input) {
  input.addEventListener('beforeinput', (e) => {
    if (!e.inputType.startsWith('insert')) return;
    const text = e.data ?? (e.dataTransfer ? e.dataTransfer.getData('text/plain') : '');
    if (text && /[^0-9]/.test(text)) e.preventDefault();
  });
}

export default async function render(form, args) {
  await useStyleSheet('dialogs.css');
  form.el.classList.add('hs-dialog');
  // 确定 is not the default button here: Enter in a size field updates the preview.
  form.btnOK.classList.remove('lv-default');

  const frame = el('iframe', { id: 'WebBrowser1', class: 'lv-frame lv-border3d', title: '预览' });
  const cbbFonts = el('select', { id: 'cbbFonts', 'aria-labelledby': 'Label1' });
  const edtFontSize = el('input', { id: 'edtFontSize', type: 'text', inputmode: 'numeric', maxlength: '3', autocomplete: 'off', 'aria-labelledby': 'Label2' });
  const shpFontColor = el('input', { id: 'shpFontColor', type: 'color', title: '选择字体颜色', 'aria-labelledby': 'Label3' });
  const shpBackColor = el('input', { id: 'shpBackColor', type: 'color', title: '选择背景颜色', 'aria-labelledby': 'Label4' });
  const edtLineHeight = el('input', { id: 'edtLineHeight', type: 'text', inputmode: 'numeric', maxlength: '4', autocomplete: 'off', 'aria-labelledby': 'Label5' });
  const btnSetDefault = el('button', { id: 'btnSetDefault', class: 'lv-btn', type: 'button' }, '恢复为默认值');
  const chkDarkTheme = el('input', { id: 'chkDarkTheme', type: 'checkbox' });
  const chkLargeText = el('input', { id: 'chkLargeText', type: 'checkbox' });

  const fonts = args.fonts || [];
  const families = args.families || fonts;
  let unlisted = null; // the entry that shows a family the list does not hold
  for (const [i, name] of fonts.entries()) {
    const o = el('option', { value: String(i), text: name });
    o.style.fontFamily = `"${families[i] || name}"`;
    cbbFonts.append(o);
  }

  const field = (labelId, caption, ...controls) =>
    el('span', { class: 'hs-field' }, el('label', { id: labelId, text: caption, for: controls[0].id }), ...controls);

  form.body.append(
    el('div', { id: 'Panel2', class: 'hs-preview' }, frame),
    el('div', { class: 'hs-bar' },
      field('Label1', '字体', cbbFonts),
      field('Label2', '字体大小', edtFontSize),
      field('Label3', '字体颜色', shpFontColor),
      field('Label4', '背景颜色', shpBackColor),
      field('Label5', '行间距', edtLineHeight, el('span', { id: 'Label6', class: 'hs-unit', text: '%' })),
      btnSetDefault),
    // The look of every window: chosen here once, kept with the settings.
    el('div', { class: 'hs-bar hs-look' },
      el('label', { class: 'hs-check' }, chkDarkTheme, el('span', { text: '深色阅读主题' })),
      el('label', { class: 'hs-check' }, chkLargeText, el('span', { text: '大字号（所有窗口）' }))));

  function showControls(c) {
    if (unlisted) unlisted.remove();
    unlisted = null;
    if (c.cbbFonts >= 0) {
      cbbFonts.value = String(c.cbbFonts);
    } else {
      // No entry is selected: the box still names the family in use.
      unlisted = el('option', { value: '-1', class: 'hs-unlisted', text: c.fontFamily || '' });
      unlisted.hidden = true;
      cbbFonts.prepend(unlisted);
      cbbFonts.value = '-1';
    }
    edtFontSize.value = c.edtFontSize;
    edtLineHeight.value = c.edtLineHeight;
    shpFontColor.value = c.shpFontColor.toLowerCase();
    shpBackColor.value = c.shpBackColor.toLowerCase();
    chkDarkTheme.checked = !!c.chkDarkTheme;
    chkLargeText.checked = !!c.chkLargeText;
  }

  const controls = () => ({
    cbbFonts: Number(cbbFonts.value),
    edtFontSize: edtFontSize.value,
    edtLineHeight: edtLineHeight.value,
    shpFontColor: shpFontColor.value,
    shpBackColor: shpBackColor.value,
    chkDarkTheme: chkDarkTheme.checked,
    chkLargeText: chkLargeText.checked,
  });

  const preview = (setting) => applySettingsToPage(setting, frame.contentDocument);

  // One request at a time; changes made meanwhile are sent once it returns.
  // The preview follows the controls without the busy layer of call(): the
  // click on 确定 that ends the editing of a size field must reach its button
  // while that field's last change is still being answered. Answers for a
  // dialog that has closed meanwhile are dropped.
  let busy = false;
  let again = false;
  async function updatePreview() {
    if (busy) {
      again = true;
      return;
    }
    busy = true;
    try {
      do {
        again = false;
        const r = await quiet('setHTMLSetting.preview', { window: form.id, controls: controls() }, { form });
        if (r) preview(r.setting);
      } while (again);
    } finally {
      busy = false;
    }
  }

  cbbFonts.addEventListener('change', () => {
    if (unlisted && cbbFonts.value !== '-1') {
      unlisted.remove();
      unlisted = null;
    }
    updatePreview();
  });
  for (const edit of [edtFontSize, edtLineHeight]) {
    digitsOnly(edit);
    edit.addEventListener('change', updatePreview);
  }
  shpFontColor.addEventListener('input', updatePreview);
  shpBackColor.addEventListener('input', updatePreview);

  btnSetDefault.addEventListener('click', async () => {
    const r = await call('setHTMLSetting.default', { window: form.id });
    if (!r) return;
    showControls(r.controls);
    preview(r.setting);
  });

  const baseKey = form.onKey.bind(form);
  form.onKey = (e) => {
    if (e.key !== 'Enter') return baseKey(e);
    if (e.target === edtFontSize || e.target === edtLineHeight) {
      e.preventDefault();
      updatePreview();
    }
    // Elsewhere Enter does what the focused control does with it.
  };

  form.onOK = async () => {
    const r = await call('setHTMLSetting.ok', { window: form.id, controls: controls() });
    if (!r || r.ModalResult !== 1) return false;
    form.result = r.setting;
    await applyLook(r.look);
    return true;
  };

  // Links and forms of the preview lead nowhere: only the preview page itself may be shown.
  frame.addEventListener('load', () => {
    const doc = frame.contentDocument;
    if (!doc) return;
    doc.addEventListener('click', (e) => {
      const a = e.target.closest && e.target.closest('a[href], area[href]');
      if (a && !a.href.includes(PreviewPage)) e.preventDefault();
    }, true);
    doc.addEventListener('submit', (e) => e.preventDefault(), true);
  });

  showControls(args.controls);
  frame.src = args.preview;
  cbbFonts.focus();
}
