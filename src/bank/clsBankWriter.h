// clsBankWriter: turns a parsed bank into a database file — the rows of every
// table, written in one transaction into a temporary file that replaces the
// target only when everything succeeded.
#pragma once

#include <memory>
#include <string>

#include "bank/clsBankSource.h"
#include "storage/clsLeftoverCopies.h"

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
/// never leaves a half-written bank behind and never touches Target. The file
/// is claimed while the object lives (TClaimedCopy), so the copies a killed
/// run left are told apart and removed: by the next TBankTempFile of the same
/// Target, or by RemoveLeftoverCopies at the program's start.
class TBankTempFile {
 public:
  /// Removes the abandoned copies of Target (RemoveLeftoverCopies), then
  /// creates and claims Target + ".tmp-XXXXXX" (mode 0644). Database: Target
  /// is an SQLite file, whose side files Commit() clears. Throws
  /// std::system_error (with errno) when the folder is not writable.
  explicit TBankTempFile(const std::string& Target, bool Database = true);
  ~TBankTempFile();
  TBankTempFile(const TBankTempFile&) = delete;
  TBankTempFile& operator=(const TBankTempFile&) = delete;

  const std::string& Path() const { return claim_.Path(); }
  /// Flushes the file to disk and renames it to Target (replacing it). For a
  /// database, a journal or WAL file left beside Target is removed first: it
  /// belongs to the file being replaced, and SQLite would apply it to the new
  /// one. Throws std::system_error (with errno); the temporary file is then
  /// still removed.
  void Commit();

 private:
  std::string target_;
  bool database_;
  TClaimedCopy claim_;
  bool committed_ = false;
};

/// The words of a failed write that change with the command.
struct TWriteFailureWords {
  std::string File;       // the file written (its folder is where the room ran out)
  std::string Doing;      // "import into b.db"
  std::string Untouched;  // "b.db was not changed"
  std::string Again;      // "import again"
};

/// The message of a command whose writing of Words.File failed, in the words
/// of the bank tool: what happened — the disk is full (ENOSPC, EDQUOT,
/// SQLITE_FULL), could not be read or written (EIO, SQLITE_IOERR: a full disk
/// can say this too), no permission (EACCES, EPERM, EROFS, SQLITE_READONLY,
/// SQLITE_CANTOPEN, SQLITE_PERM), the file in use (SQLITE_BUSY,
/// SQLITE_LOCKED), the file damaged (SQLITE_CORRUPT, SQLITE_NOTADB) — with
/// Cause in brackets, then Untouched, then what to do. SQLiteCode (a result
/// code) wins over Errno when not 0; anything else: "cannot <Doing> (Cause);
/// <Untouched>".
std::string WriteFailureText(const TWriteFailureWords& Words, int Errno, int SQLiteCode, const std::string& Cause);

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
