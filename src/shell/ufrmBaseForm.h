// ufrmBaseForm: the base of every window of the program. A window is a view in
// the browser; this class is its C++ side (caption, size, font) that the web
// layer describes to the view when the window opens.
#pragma once

#include <string>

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

  std::string Caption;  // the title bar
  int ClientWidth = 0;  // pixels; 0 lets the view size itself
  int ClientHeight = 0;
  int BorderWidth = 2;
  std::string FontName = "宋体";
  int FontSize = 12;  // pixels
  TWindowState WindowState = wsNormal;
};
