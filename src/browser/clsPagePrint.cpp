// clsPagePrint: Chromium's (or Edge's) headless print to PDF.
#include "browser/clsPagePrint.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>

#include "browser/clsBrowserLaunch.h"
#include "platform/clsPlatformFile.h"
#include "platform/clsPlatformSpawn.h"
#include "shell/prg.h"
#include "testbuild/PageURL.h"

namespace fs = std::filesystem;

namespace {

// The path of a UTF-8 name, whatever the system's own encoding of names.
fs::path U8(const std::string& Name) { return fs::path(std::u8string(Name.begin(), Name.end())); }

// A new temporary folder only this user may enter, removed with the object;
// Path empty and Error set when none could be made.
struct TTempFolder {
  std::string Path;
  std::error_code Error;
  TTempFolder() {
    const fs::path base = fs::temp_directory_path(Error);
    if (Error) return;
    std::random_device seed;
    std::mt19937_64 gen(seed());
    static const char chars[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    for (int attempt = 0; attempt < 100; ++attempt) {
      std::string name = "lorvane-print-";
      for (int i = 0; i < 6; ++i) name += chars[gen() % 62];
      const fs::path dir = base / name;
      // A name taken already is not ours: another one is tried.
      if (!fs::create_directory(dir, Error)) {
        if (Error) return;
        continue;
      }
      fs::permissions(dir, fs::perms::owner_all, Error);
      Error.clear();
      const std::u8string u8 = dir.generic_u8string();
      Path.assign(u8.begin(), u8.end());
      return;
    }
    Error = std::make_error_code(std::errc::file_exists);
  }
  ~TTempFolder() {
    std::error_code ec;
    if (!Path.empty()) fs::remove_all(U8(Path), ec);
  }
};

// The last non-empty line of the browser's output, shortened.
std::string LastLine(const std::string& text) {
  size_t p = 0;
  std::string last;
  while (p <= text.size()) {
    size_t e = text.find('\n', p);
    if (e == std::string::npos) e = text.size();
    const std::string l = Trim(text.substr(p, e - p));
    if (!l.empty()) last = l;
    p = e + 1;
  }
  return last.size() > 300 ? last.substr(0, 300) + "…" : last;
}

}  // namespace

std::vector<std::string> PdfPrintCommand(const std::string& Chromium, const std::string& HtmlFile,
                                         const std::string& PdfFile, const std::string& ProfileDir, bool AsRoot) {
  std::vector<std::string> cmd = {Chromium, "--headless", "--disable-gpu"};
  if (AsRoot) cmd.push_back("--no-sandbox");
  for (const char* flag : {"--no-first-run", "--disable-background-networking", "--disable-component-update",
                           "--disable-sync", "--no-pdf-header-footer"})
    cmd.push_back(flag);
  cmd.push_back("--user-data-dir=" + ProfileDir);
  cmd.push_back("--print-to-pdf=" + PdfFile);
  cmd.push_back(FileURL(HtmlFile));
  return cmd;
}

std::string PrintPageToPdf(const std::string& Html, const std::string& PdfFile, std::chrono::seconds Wait) {
  const char* path = std::getenv("PATH");
  const std::vector<std::string> chromiums = FindChromiums(path ? path : "");
  if (chromiums.empty()) return "没有找到 " + ChromiumNames() + "，无法打印为 PDF";
  TTempFolder dir;
  if (dir.Path.empty()) return "cannot make a temporary folder: " + dir.Error.message();
  const std::string html = dir.Path + "/page.html";
  const std::string out = dir.Path + "/page.pdf";
  try {
    SaveTextFile(Html, html);
  } catch (const std::exception& e) {
    return e.what();
  }
  const std::vector<std::string> args =
      PdfPrintCommand(chromiums.front(), html, out, dir.Path + "/profile", RunningAsRoot());

  // The browser's chatter goes to a file; only its last line matters, when
  // it fails. A group of its own, so a browser that hangs is stopped whole.
  const std::string log = dir.Path + "/chromium.log";
  TSpawnOptions options;
  options.OutputFile = log;
  options.OwnGroup = true;
  options.Hidden = true;
  TChildProcess child;
  if (const std::string why = child.Start(args, options); !why.empty()) return args[0] + " 无法启动：" + why;
  if (!child.WaitFor(Wait)) {
    child.Kill();
    return args[0] + " 在 " + std::to_string(Wait.count()) + " 秒内没有完成打印";
  }
  const TChildExit& exit = child.Exit();
  std::string head;
  {
    std::ifstream in(U8(out), std::ios::binary);
    head.resize(4);
    in.read(head.data(), 4);
    if (in.gcount() != 4) head.clear();
  }
  if (head != "%PDF") {
    std::string why = args[0] + (exit.Signalled ? " 被信号 " + std::to_string(exit.Code) + " 结束"
                                                : " 退出，代码 " + std::to_string(exit.Code));
    std::string text;
    try {
      text = LoadFileBytes(log);
    } catch (...) {
    }
    const std::string line = LastLine(text);
    return why + "，没有生成 PDF" + (line.empty() ? std::string() : "：" + line);
  }
  // Beside the target first, so the target is replaced whole or not at all.
  const std::string tmp = PdfFile + ".tmp-print";
  if (!PlatformCopyFile(out, tmp, true) || !PlatformReplaceFile(tmp, PdfFile)) {
    const std::string why = std::strerror(errno);
    PlatformRemoveFile(tmp);
    return "cannot write " + PdfFile + ": " + why;
  }
  return "";
}
