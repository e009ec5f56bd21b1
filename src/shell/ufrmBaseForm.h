// ufrmBaseForm: the base of every window of the program. A window is a view in
// the browser; this class is its C++ side (caption, size, font) that the web
// layer describes to the view when the window opens.
#pragma once

#include <string>

/// A rectangle in screen pixels (right and bottom exclusive).
struct TRect {
  int Left = 0;
  int Top = 0;
  int Right = 0;
  int Bottom = 0;
};

/// The largest window that fits on a screen of ScreenWidth x ScreenHeight beside
/// a task bar (TaskBar == nullptr: there is none). A bar on the left or at the
/// top moves the usable area; a bar on the right or at the bottom cuts it.
void CalcMaxFormSize(int ScreenWidth, int ScreenHeight, const TRect* TaskBar, int& MaxWidth, int& MaxHeight);

/// wsMaximized: the window fills the browser's viewport.
enum TWindowState : int {
  wsNormal = 0,
  wsMaximized = 1,
};

class TfrmBaseForm {
 public:
  virtual ~TfrmBaseForm() = default;

  /// The window class name; the view of the window is found by it.
  virtual const char* ClassName() const { return "TfrmBaseForm"; }
  /// True for dialogs with the OK/Cancel panel (TfrmBaseModalForm).
  virtual bool IsModalForm() const { return false; }

  /// Limits the window to the screen area beside the task bar. A derived
  /// window that defines its own FormCreate calls this one first to keep the
  /// limit.
  virtual void FormCreate(int ScreenWidth, int ScreenHeight, const TRect* TaskBar = nullptr);

  std::string Caption;  // the title bar
  int ClientWidth = 0;  // pixels; 0 lets the view size itself
  int ClientHeight = 0;
  int BorderWidth = 2;
  std::string FontName = "宋体";
  int FontSize = 12;  // pixels
  int MaxWidth = 0;   // 0: no limit
  int MaxHeight = 0;
  TWindowState WindowState = wsNormal;
};
