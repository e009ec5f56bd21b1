// clsBankHealth: owns the start-up diagnosis of a damaged bank and its
// replacement. The diagnosis reads the file through its own read-only
// connection so that a damaged bank is never written by looking at it.
#include "storage/clsBankHealth.h"

#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <fstream>

#include "shell/clsEncryptDataBase.h"
#include "shell/prg.h"
#include "storage/clsInstallation.h"

namespace {

bool StartsWith(const std::string& Data, const unsigned char (&Header)[16]) {
  return Data.size() >= 16 && std::memcmp(Data.data(), Header, 16) == 0;
}

// The header's page size (bytes 16-17; 1 means 65536) and page count
// (bytes 28-31); 0 when it does not hold them.
long long DeclaredSize(const std::string& Head) {
  if (Head.size() < 100) return 0;
  const auto b = [&](size_t i) { return static_cast<unsigned char>(Head[i]); };
  long long page = (b(16) << 8) | b(17);
  if (page == 1) page = 65536;
  const long long count = (static_cast<long long>(b(28)) << 24) | (b(29) << 16) | (b(30) << 8) | b(31);
  return page * count;
}

}  // namespace

std::string DescribeBankDamage(const std::string& DbFileName) {
  struct stat st {};
  if (::stat(DbFileName.c_str(), &st) != 0) return "题库文件不存在（" + FileErrorText(errno) + "）";
  if (!S_ISREG(st.st_mode)) return "题库文件不是普通文件";
  std::ifstream in(DbFileName, std::ios::binary);
  if (!in) return "题库文件无法读取（" + FileErrorText(errno) + "）";
  std::string head(100, '\0');
  in.read(head.data(), 100);
  head.resize(static_cast<size_t>(in.gcount()));
  if (head.empty()) return "题库文件是空的（0字节），可能在复制或保存时被截断";
  if (!StartsWith(head, StandardDbHeader) && !StartsWith(head, LockedDbHeader))
    return "题库文件不是本软件的题库，可能已被其他数据覆盖";
  const long long declared = DeclaredSize(head);
  if (declared > st.st_size)
    return "题库文件不完整：应有" + std::to_string(declared) + "字节，只有" + std::to_string(st.st_size) +
           "字节，可能在复制或保存时被截断";

  // A locked bank cannot be read by SQLite without writing its header, and
  // start-up unlocks it right after this check; what lies behind the header
  // is looked at once it is the standard one.
  if (StartsWith(head, LockedDbHeader)) return std::string();
  std::string problem;
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(DbFileName.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    problem = std::string("题库文件无法打开：") + (db ? sqlite3_errmsg(db) : "");
  } else {
    sqlite3_stmt* stmt = nullptr;
    const int rc = sqlite3_prepare_v2(db, "SELECT COUNT(*) FROM sqlite_master WHERE type='table' AND name='AppInfo'",
                                      -1, &stmt, nullptr);
    int step = rc == SQLITE_OK ? sqlite3_step(stmt) : rc;
    if (step == SQLITE_ROW) {
      if (sqlite3_column_int(stmt, 0) == 0) problem = "题库中缺少软件信息表（AppInfo），不是完整的题库";
    } else {
      const int code = sqlite3_errcode(db) & 0xff;
      problem = code == SQLITE_NOTADB    ? "题库文件的内容已被破坏，无法作为数据库读取"
                : code == SQLITE_CORRUPT ? "题库文件已损坏（数据库结构不完整）"
                                         : std::string("题库文件无法读取：") + sqlite3_errmsg(db);
    }
    sqlite3_finalize(stmt);
  }
  sqlite3_close(db);
  return problem;
}

std::string RecoverBank(const std::string& DbFileName, const std::string& ShippedDb, const std::string& BackupFile) {
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &tm);
  const std::string dir = ExtractFilePath(DbFileName);
  std::string aside = dir + "Maindb-damaged-" + stamp + ".db";
  for (int i = 2; FileExists(aside); ++i) aside = dir + "Maindb-damaged-" + stamp + "-" + std::to_string(i) + ".db";
  if (::rename(DbFileName.c_str(), aside.c_str()) != 0)
    throw EInstallError("无法把损坏的题库移开：" + DbFileName + "（" + FileErrorText(errno) + "）");
  try {
    InstallBankCopy(ShippedDb, DbFileName, BackupFile);
  } catch (...) {
    ::rename(aside.c_str(), DbFileName.c_str());
    throw;
  }
  return aside;
}
