// clsPagePrint: Chromium's headless print to PDF.
#include "browser/clsPagePrint.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

#include "browser/clsBrowserLaunch.h"
#include "shell/prg.h"
#include "testbuild/PageURL.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

// A temporary folder removed with the object.
struct TTempFolder {
  std::string Path;
  TTempFolder() {
    std::string tmpl = (fs::temp_directory_path() / "lorvane-print-XXXXXX").string();
    if (::mkdtemp(tmpl.data())) Path = tmpl;
  }
  ~TTempFolder() {
    std::error_code ec;
    if (!Path.empty()) fs::remove_all(Path, ec);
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
  if (chromiums.empty()) return "没有找到 chromium、chromium-browser 或 google-chrome，无法打印为 PDF";
  TTempFolder dir;
  if (dir.Path.empty()) return std::string("cannot make a temporary folder: ") + std::strerror(errno);
  const std::string html = dir.Path + "/page.html";
  const std::string out = dir.Path + "/page.pdf";
  try {
    SaveTextFile(Html, html);
  } catch (const std::exception& e) {
    return e.what();
  }
  std::vector<std::string> args =
      PdfPrintCommand(chromiums.front(), html, out, dir.Path + "/profile", ::geteuid() == 0);
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  // The browser's chatter goes to a file; only its last line matters, when it fails.
  const std::string log = dir.Path + "/chromium.log";
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&fa, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_adddup2(&fa, 1, 2);
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t none;
  sigemptyset(&none);
  posix_spawnattr_setsigmask(&attr, &none);
  // A process group of its own, so a browser that hangs is stopped whole.
  posix_spawnattr_setpgroup(&attr, 0);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETPGROUP);
  pid_t pid = 0;
  const int rc = posix_spawn(&pid, argv[0], &fa, &attr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&fa);
  posix_spawnattr_destroy(&attr);
  if (rc != 0) return args[0] + " 无法启动：" + std::strerror(rc);

  int status = 0;
  bool ended = false;
  const auto deadline = std::chrono::steady_clock::now() + Wait;
  while (!ended) {
    const pid_t w = ::waitpid(pid, &status, WNOHANG);
    if (w == pid) {
      ended = true;
      break;
    }
    if (w < 0 && errno != EINTR) break;
    if (std::chrono::steady_clock::now() >= deadline) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  if (!ended) {
    ::kill(-pid, SIGKILL);
    ::waitpid(pid, &status, 0);
    return args[0] + " 在 " + std::to_string(Wait.count()) + " 秒内没有完成打印";
  }
  std::string head;
  {
    std::ifstream in(out, std::ios::binary);
    head.resize(4);
    in.read(head.data(), 4);
    if (in.gcount() != 4) head.clear();
  }
  if (head != "%PDF") {
    std::string why = args[0] + (WIFEXITED(status) ? " 退出，代码 " + std::to_string(WEXITSTATUS(status))
                                                   : " 被信号 " + std::to_string(WTERMSIG(status)) + " 结束");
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
  std::error_code ec;
  fs::copy_file(out, tmp, fs::copy_options::overwrite_existing, ec);
  if (!ec) fs::rename(tmp, PdfFile, ec);
  if (ec) {
    fs::remove(tmp);
    return "cannot write " + PdfFile + ": " + ec.message();
  }
  return "";
}
