// apiSetHTMLSetting: the operations of the display settings dialog's view.
#pragma once

#include "browser/clsApi.h"
#include "answer/ufrmSetHTMLSetting.h"
#include "shell/dtTest.h"

/// setHTMLSetting.open    {}                  -> {window}; opens the dialog
///                                               (OpenDisplaySettings); also the
///                                               entry of "[displaysetting]"
///                                               (界面设置 of the main page). The
///                                               view's args: {fonts: what the entries
///                                               show, families: what they store,
///                                               controls, preview}.
/// setHTMLSetting.preview {window, controls}  -> {setting}: CollectSettings of
///                                               those control values, for the preview.
/// setHTMLSetting.default {window}            -> {controls, setting}: "恢复为默认值".
/// setHTMLSetting.ok      {window, controls}  -> {ModalResult: 1, setting, look}; the
///                                               style sheet is written. Sizes that
///                                               are refused: an info box, aborted.
/// controls = {cbbFonts: index (-1 none), edtFontSize, edtLineHeight,
///             shpFontColor: "#RRGGBB", shpBackColor: "#RRGGBB",
///             chkDarkTheme, chkLargeText: booleans (left out: unchanged)}.
/// 取消 closes the view, which forgets the window (form.close); nothing is written.
void RegisterSetHTMLSettingOperations(TApiRegistry& Registry);

/// Opens the display settings dialog from inside any operation; returns the
/// id of its window. Throws (the dialog does not open) when css/main.css is
/// missing or unreadable.
std::string OpenDisplaySettings(TApiContext& Ctx);

/// The setting as JSON: {BackgroundColor, FontFamily, FontSize, FontColor, LineHeight}.
nlohmann::json HtmlSettingToJson(const TTestHtmlSetting& Setting);

/// The reading look as JSON: {dark, largeText}.
nlohmann::json LookToJson(const TReadingLook& Look);

/// The font families installed on the system (PlatformFontFamilies), as the list shows
/// them (SortFontNames): every family name of every font, Chinese ones included.
TArrString ListSystemFontFamilies();
