// clsNewestBackup: picks the newest automatic backup by its name, which
// carries its moment, so a damaged bank is never opened to find it.
#include "storage/clsNewestBackup.h"

#include <filesystem>
#include <regex>

#include "shell/prg.h"

TNewestBackup NewestAutoBackup(const std::string& DbFileName) {
  namespace fs = std::filesystem;
  static const std::regex name(R"(auto-(\d{4})(\d{2})(\d{2})-(\d{2})(\d{2})(\d{2})\.bib)");
  TNewestBackup best;
  std::string bestName;
  std::error_code ec;
  for (auto it = fs::directory_iterator(ExtractFilePath(DbFileName) + "Backups", ec);
       !ec && it != fs::directory_iterator(); it.increment(ec)) {
    const std::string n = it->path().filename().string();
    std::smatch m;
    if (!std::regex_match(n, m, name) || !it->is_regular_file() || n <= bestName) continue;
    bestName = n;
    best.FileName = it->path().string();
    best.Moment = m.str(1) + "-" + m.str(2) + "-" + m.str(3) + " " + m.str(4) + ":" + m.str(5) + ":" + m.str(6);
  }
  return best;
}
