// UNulContainer: the browser control of a window as the C++ side sees it
// (TWebBrowser: the iframe of the view with that DOM id, and the page it
// shows) and the neutral browser host TNulWBContainer.
//
// Header-only on purpose: every layer (the test window, the exam documents
// window, the main window) loads pages into its browser, while the web layer
// that actually serves them links above all of them.
#pragma once

#include <cassert>
#include <string>
#include <utility>
#include <vector>

/// One entry of a browser's own context menu. Command "copy" and "selectall"
/// act on the page itself; any other command is handed to the view.
struct TPopupMenuItem {
  std::string Caption;   // "复制"
  std::string ShortCut;  // "Ctrl+C", shown beside the caption
  std::string Command;   // "copy"
};
using TPopupMenu = std::vector<TPopupMenuItem>;

/// What the host of a browser tells the page: the four flags and the menu a
/// right click shows (only when OwnPopupMenu is on).
struct TBrowserHostInfo {
  bool OwnPopupMenu = false;
  bool ScrollBarsOn = true;
  bool Border3DOn = true;
  bool SelectionOn = true;
  TPopupMenu PopupMenu;
};

class TNulWBContainer;

/// A browser control of a window: the frame whose DOM id is Name.
class TWebBrowser {
 public:
  explicit TWebBrowser(std::string AName) : Name(std::move(AName)) {}
  TWebBrowser(const TWebBrowser&) = delete;
  TWebBrowser& operator=(const TWebBrowser&) = delete;

  std::string Name;                         // DOM id of the frame in the view
  std::string Window;                       // id of the window holding it ("" = the page's own)
  std::string LocationURL = "about:blank";  // where the last page was put
  std::string DocumentText;                 // the last page text loaded
  TPopupMenu PopupMenu;                     // shown only by a host with OwnPopupMenu
  TNulWBContainer* Host = nullptr;          // attached host; nullptr = neutral
  /// The pages shown are documents from outside the program (the bank):
  /// they are served where no script may run and shown in a sandboxed frame,
  /// and the view, not the page, catches their links.
  bool ShowsDocuments = false;

  inline TBrowserHostInfo HostInfo() const;
};

/// The neutral host: the browser keeps its own context menu, scroll bars, 3D
/// border and selection. Attaches itself to the browser for its lifetime.
class TNulWBContainer {
 public:
  explicit TNulWBContainer(TWebBrowser* Browser) : browser_(Browser) {
    assert(Browser && "UNulContainer: a host needs its browser control");
    AttachClientSite(this);
  }
  virtual ~TNulWBContainer() { AttachClientSite(nullptr); }
  TNulWBContainer(const TNulWBContainer&) = delete;
  TNulWBContainer& operator=(const TNulWBContainer&) = delete;

  /// The flags the page is shown with; read whenever a page is loaded.
  virtual TBrowserHostInfo GetHostInfo() const { return TBrowserHostInfo(); }
  TWebBrowser* HostedBrowser() const { return browser_; }

 private:
  void AttachClientSite(TNulWBContainer* Site) {
    assert((Site == this || Site == nullptr) && "UNulContainer: only the host itself or none can be attached");
    browser_->Host = Site;
  }
  TWebBrowser* browser_;
};

inline TBrowserHostInfo TWebBrowser::HostInfo() const { return Host ? Host->GetHostInfo() : TBrowserHostInfo(); }
