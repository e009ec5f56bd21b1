// clsBankHealth: telling the learner what is wrong with a bank file that
// cannot be used, and putting a working bank in its place from the shipped
// one and the learner's data.
#pragma once

#include <string>
#include <vector>

#include "storage/clsBankSchema.h"

/// Lets SQLite finish what a program killed in the middle of a write left
/// beside the bank DbFileName: when a "-journal" or "-wal" file is there, the
/// bank is opened for writing and read once, which rolls a hot journal back
/// (or recovers a WAL) exactly as SQLite would for any later connection. A
/// journal that another running program still owns is left alone (SQLite
/// only rolls back journals nobody holds). Returns "" when nothing was left
/// or it was settled; otherwise, in Chinese, why the bank could not be
/// brought back to its last complete state. Never throws.
std::string SettleBankJournal(const std::string& DbFileName);

/// Whether DbFileName begins with the locked header (a bank no program works on).
bool BankHeaderLocked(const std::string& DbFileName);

/// What is wrong with the bank DbFileName, in Chinese for the learner, ""
/// when nothing is found: DescribeBankFileDamage, then, once its header is
/// the standard one (start-up unlocks it), DescribeBankContentDamage. A
/// locked bank is judged by the first only. Never throws; apart from
/// settling a journal, only reads the file.
std::string DescribeBankDamage(const std::string& DbFileName);

/// The checks that cost next to nothing: the file must be there and
/// readable, carry the standard or the locked header and not be shorter than
/// its header says (a cut-off copy); with the standard header a journal left
/// by a killed program is settled (SettleBankJournal) and SQLite must read
/// it and find the table AppInfo. Never throws.
std::string DescribeBankFileDamage(const std::string& DbFileName);

/// The checks that read the whole file (the standard header required):
/// every table the program reads must be there with every column it reads
/// (tables the program creates when it first needs them, and
/// UserSetting.LastCptID, which banks of older versions lack, are not
/// required), and SQLite's quick check of every page must pass. Tables is
/// BankTables(), passed in so that a check running on a thread of its own
/// holds its own copy: the program may end while it still runs. Read-only;
/// never throws.
std::string DescribeBankContentDamage(const std::string& DbFileName, const std::vector<TTableDef>& Tables);

/// What RecoverBank did.
struct TRecoverResult {
  std::string Aside;      // where the damaged bank was kept (its journal beside it under the same name)
  std::string Source;     // the .bib restored; "" when the learner's data came from the damaged file alone
  int CarriedTests = 0;   // tests of the damaged file newer than Source taken over; -1: it could not give them
  bool Salvaged = false;  // the learner's data came whole from the damaged file
};

/// Replaces the bank DbFileName by a fresh copy of ShippedDb holding the
/// learner's data (locked, like a bank of a program that is not running).
/// The damaged file is moved aside together with its journal, WAL and
/// shared-memory files (Maindb-damaged-<yyyymmdd-hhnnss>.db, ".db-journal"
/// ...), never deleted. The learner's data come from the first of these that
/// gives a bank passing PRAGMA integrity_check: the learner's tables of the
/// damaged file itself, when they can all still be read and restored; else
/// each of Backups in turn (newest first), after which the tests of the
/// damaged file newer than that backup are carried over where they can still
/// be read; with no source left, a bank holding only the tests the damaged
/// file can still give (Source "", not Salvaged). Throws EInstallError (nothing worked, or a file could not be
/// moved) with the damaged files back under their own names and no new bank.
TRecoverResult RecoverBank(const std::string& DbFileName, const std::string& ShippedDb,
                           const std::vector<std::string>& Backups);
