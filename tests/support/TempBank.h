// TempBank: a throw-away installation folder for tests — Data/Maindb.db with
// the full schema, Menu/ with the page templates of the source tree — that
// Globe points at while the object lives.
#pragma once

#include <memory>
#include <string>

#include "storage/clsLanDataSet.h"

class TTempBank {
 public:
  /// Makes the folder under $TMPDIR (or /tmp), creates the database (without
  /// UserSetting.LastCptID when WithLastCptID is false, as an old database),
  /// copies <source>/Menu (templates, css, js ...) when it exists, and points
  /// Globe at the folder (SetGlobeForHome). The catalogue caches are dropped.
  explicit TTempBank(bool WithLastCptID = true);
  /// Frees Globe, drops the catalogue caches and removes the folder.
  ~TTempBank();
  TTempBank(const TTempBank&) = delete;
  TTempBank& operator=(const TTempBank&) = delete;

  const std::string& Home() const { return home_; }  // with trailing "/"
  std::string DbFileName() const { return home_ + "Data/Maindb.db"; }
  std::string MenuPath() const { return home_ + "Menu/"; }

  /// Runs an SQL script (any number of statements) on the database; throws
  /// ESQLiteException with SQLite's message on failure.
  void Exec(const std::string& SQL) const;
  /// All rows of a query, through the access layer.
  std::unique_ptr<TLanDataSet> Query(const std::string& SQL) const;
  /// The first column of the first row as text; "" when there is no row.
  std::string Value(const std::string& SQL) const;
  /// Writes Text to Home() + RelPath, creating folders (e.g.
  /// "Menu/Model/TestInfo.html").
  void WriteFile(const std::string& RelPath, const std::string& Text) const;

  /// Inserts a style: Type is one of the seven type names.
  void AddStyle(int StyleID, const std::string& Name, const std::string& Type, double Score = 1, int Sortid = 0,
                const std::string& Explain = "") const;

 private:
  std::string home_;
};
