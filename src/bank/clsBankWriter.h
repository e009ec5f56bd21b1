// clsBankWriter: turns a parsed bank into a database file — the rows of every
// table, written in one transaction into a temporary file that replaces the
// target only when everything succeeded.
#pragma once

#include <memory>
#include <string>

#include "bank/clsBankSource.h"

class TLanDb_SQLite;
struct sqlite3;

/// Writes the rows of questions into a bank's question tables, statements
/// prepared once. Keys (AllTestID, OrderID, each type table's key, Explain,
/// the item tables' keys) count on from where the writer starts: from 0 for a
/// new bank, or after the largest key already in the file (ContinueKeys), so
/// questions can be added to a bank in use without touching a row it has.
/// Runs in the caller's transaction. Throws ESQLiteException.
class TBankRowWriter {
 public:
  TBankRowWriter(sqlite3* Db, bool ContinueKeys);
  ~TBankRowWriter();
  TBankRowWriter(const TBankRowWriter&) = delete;
  TBankRowWriter& operator=(const TBankRowWriter&) = delete;

  /// Writes Q (of its StyleID and Type) into chapter CptID of source SrcID and
  /// subject SbjID: its type row, items, explanations and AllTest row with the
  /// learner's marks at their defaults. Returns its AllTestID.
  long long Write(int SrcID, int SbjID, int CptID, const TBankQuestion& Q);

 private:
  struct TImpl;
  std::unique_ptr<TImpl> impl_;
};

/// Writes every row of Bank into Db, whose tables CreateBankSchema has just
/// made (so the learner tables hold only their defaults). Keys: AllTestID and
/// OrderID count 1.. in source order (chapters in bank.ini order, entries in
/// file order); each type table and Explain count their own keys 1..; an entry
/// without explanation gets EplID 0; ImgID is 1 when a text holds an image
/// mark. AppInfo values are stored with EncodeAppText. One transaction;
/// throws ESQLiteException (nothing written then).
void WriteBankData(TLanDb_SQLite& Db, const TBankSourceData& Bank);

/// A new file next to Target that becomes Target by Commit(); destroyed
/// without Commit() it is removed (with SQLite's side files), so a failure
/// never leaves a half-written bank behind and never touches Target.
class TBankTempFile {
 public:
  /// Creates Target + ".tmp-XXXXXX" (mode 0644). Throws std::runtime_error
  /// when the folder is not writable.
  explicit TBankTempFile(const std::string& Target);
  ~TBankTempFile();
  TBankTempFile(const TBankTempFile&) = delete;
  TBankTempFile& operator=(const TBankTempFile&) = delete;

  const std::string& Path() const { return path_; }
  /// Flushes the file to disk and renames it to Target (replacing it).
  /// Throws std::runtime_error; the temporary file is then still removed.
  void Commit();

 private:
  std::string target_;
  std::string path_;
  bool committed_ = false;
};

/// Writes Bank to a new file that replaces OutDb when everything succeeded:
/// schema, rows, indexes, the keyword index (clsKeywordIndex), then the
/// locked header when Lock. Throws
/// std::runtime_error or ESQLiteException; OutDb is then left as it was.
void WriteBankFile(const TBankSourceData& Bank, const std::string& OutDb, bool Lock);

struct TBankBuildOptions {
  std::string ImagesDir;  // second folder searched for pictures (after SRC_DIR/images)
  bool Lock = true;       // lock the header at the end, as a shipped bank is
};

/// `lorvane-bank build`: reads SrcDir and, when it holds no fault, writes the
/// bank to OutDb (WriteBankFile). Returns the source's faults (files relative
/// to SrcDir); empty means OutDb now holds the new bank. With faults nothing
/// is written. A failure to write throws as WriteBankFile does; in both cases
/// OutDb is left as it was.
TBankFaults BuildBank(const std::string& SrcDir, const std::string& OutDb, const TBankBuildOptions& Options);
