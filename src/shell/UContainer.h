// UContainer: the configurable browser host TWBContainer and the page loader
// LoadHTMLIntoBrowser. Header-only for the same reason as UNulContainer.h.
#pragma once

#include <functional>
#include <string>

#include "shell/UNulContainer.h"

/// A host whose four flags the window sets right after creating it; they
/// take effect for pages loaded afterwards.
class TWBContainer : public TNulWBContainer {
 public:
  explicit TWBContainer(TWebBrowser* Browser) : TNulWBContainer(Browser) {}

  bool OwnPopupMenu = false;  // on: the browser's menu is replaced by the
                              // control's PopupMenu (nothing when it is empty)
  bool ScrollBarsOn = true;
  bool Border3DOn = true;
  bool SelectionOn = true;  // off: the page behaves as a dialog

  TBrowserHostInfo GetHostInfo() const override {
    TBrowserHostInfo info;
    info.OwnPopupMenu = OwnPopupMenu;
    info.ScrollBarsOn = ScrollBarsOn;
    info.Border3DOn = Border3DOn;
    info.SelectionOn = SelectionOn;
    if (OwnPopupMenu) info.PopupMenu = HostedBrowser()->PopupMenu;
    return info;
  }
};

/// How a page text reaches the browser. The web layer installs one that keeps
/// the text under a fresh address and tells the view to show it; without it
/// (unit tests) the text only lands in Browser.DocumentText.
using TPageLoader = std::function<bool(const std::string& PageText, TWebBrowser& Browser)>;

inline TPageLoader& PageLoaderSlot() {
  static TPageLoader loader;
  return loader;
}
/// Replaces the page loader; an empty function restores the default.
inline void SetPageLoader(TPageLoader Loader) { PageLoaderSlot() = std::move(Loader); }

/// Shows PageText (a complete HTML page, UTF-8) in Browser: the view's frame
/// Browser.Name is given the page at a new address served by the program, so
/// the page's own references must be absolute URLs ("[LocalPath]"). False when
/// the page could not be taken; the frame then keeps what it showed.
inline bool LoadHTMLIntoBrowser(const std::string& PageText, TWebBrowser& Browser) {
  if (PageLoaderSlot()) return PageLoaderSlot()(PageText, Browser);
  Browser.DocumentText = PageText;
  Browser.LocationURL = "about:blank";
  return true;
}
