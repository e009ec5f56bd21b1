// clsBankCheck: `lorvane-bank check` — finds the faults of a bank database
// that would break the program or show wrong pages, without changing the file.
#pragma once

#include <string>

#include "bank/clsBankSource.h"

/// A private copy of a bank in the temporary folder with the standard SQLite
/// header, so a bank (locked or not) can be read without ever writing the
/// file itself; removed, with SQLite's side files, with the object. A journal
/// or WAL file beside the bank is copied beside the copy, so the copy reads as
/// the bank was last committed. Throws
/// std::runtime_error when the copy cannot be made or unlocked.
class TBankReadCopy {
 public:
  explicit TBankReadCopy(const std::string& Source);
  ~TBankReadCopy();
  TBankReadCopy(const TBankReadCopy&) = delete;
  TBankReadCopy& operator=(const TBankReadCopy&) = delete;
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

struct TBankCheckOptions {
  /// Folder of the pictures; empty: Menu/TestImages of the installation the
  /// database lies in (the Data folder's ../Menu/TestImages).
  std::string ImagesDir;
};

/// Checks DbFile, locked or not: a private copy is unlocked and read, the file
/// itself is never written. Each fault names DbFile as its file and the row
/// as its entry ("AllTest 12"). Checked: the tables and columns of the
/// schema; AppInfo has one row and decodes to text; at most 14 styles, each of
/// one of the seven types; every AllTest row points at its style, chapter,
/// source, subject and type row, and agrees with its chapter's source and
/// subject; items point at their group and every group has items; choice
/// answers name filled options; image marks have their pictures and an
/// ImgID that shows them; TestInfo ids have at least 3 characters;
/// UserSetting has one row. A file that is no bank gives one fault.
TBankFaults CheckBank(const std::string& DbFile, const TBankCheckOptions& Options);
