// TestHelpers: small checks many suites share.
#include "support/TestHelpers.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <filesystem>

#include "platform/clsPlatformFile.h"
#include "shell/prg.h"
#include "storage/clsLanDb_SQLite.h"

std::string AbortMessage(const std::function<void()>& Action) {
  try {
    Action();
  } catch (const EInfoAbort& E) {
    return E.Message();
  }
  return "";
}

void ExecOnFile(const std::string& Db, const std::string& Sql) {
  sqlite3* db = nullptr;
  // A failing ASSERT here returns from this helper only, not from the calling test. The error text
  // is kept and the connection closed before the check, so a failure leaves no open handle.
  ASSERT_EQ(sqlite3_open(Db.c_str(), &db), SQLITE_OK);
  char* err = nullptr;
  const int rc = sqlite3_exec(db, Sql.c_str(), nullptr, nullptr, &err);
  const std::string msg = err ? err : "";
  sqlite3_free(err);
  sqlite3_close(db);
  ASSERT_EQ(rc, SQLITE_OK) << msg;
}

std::vector<std::string> QueryPlanSteps(TLanDb_SQLite& Db, const std::string& Sql) {
  // Column 3 of each EXPLAIN QUERY PLAN row holds the detail text, and rows are taken in the order
  // SQLite gives them.
  auto plan = Db.GetDataSet("EXPLAIN QUERY PLAN " + Sql);
  std::vector<std::string> steps;
  for (plan->First(); !plan->Eof(); plan->Next()) steps.push_back(plan->Fields(3).AsString());
  return steps;
}

std::vector<std::string> FolderFiles(const std::string& Dir) {
  std::vector<std::string> names;
  std::error_code ec;
  // The error-code form turns an unreadable or missing folder into an empty list instead of an
  // exception. Sorting makes the result independent of the order in which the file system lists
  // entries.
  for (auto it = std::filesystem::directory_iterator(PlatformPath(Dir), ec);
       !ec && it != std::filesystem::directory_iterator(); it.increment(ec))
    names.push_back(PlatformPathText(it->path().filename()));
  std::sort(names.begin(), names.end());
  return names;
}

void CopyFolderOver(const std::string& From, const std::string& To) {
  namespace fs = std::filesystem;
  const fs::path from = PlatformPath(From), to = PlatformPath(To);
  fs::create_directories(to);
  for (auto it = fs::recursive_directory_iterator(from); it != fs::recursive_directory_iterator(); ++it) {
    // Each entry keeps its path relative to From, so From/a/b.txt lands at To/a/b.txt. The true
    // argument lets the copy replace a file already there.
    const fs::path target = to / fs::relative(it->path(), from);
    if (it->is_directory()) {
      fs::create_directories(target);
    } else if (!PlatformCopyFile(PlatformPathText(it->path()), PlatformPathText(target), true)) {
      throw std::runtime_error("cannot copy " + PlatformPathText(it->path()) + " to " + PlatformPathText(target));
    }
  }
}
