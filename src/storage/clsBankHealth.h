// clsBankHealth: telling the learner what is wrong with a bank file that
// cannot be used, and putting a working bank in its place from the shipped
// one and a backup of the learner's data.
#pragma once

#include <string>

/// What is wrong with the bank DbFileName, in Chinese for the learner, ""
/// when nothing is found. Checks only what can be seen cheaply at start: the
/// file is there and readable, it carries the standard or the locked header,
/// it is not shorter than its own header says (a cut-off copy) and, once its
/// header is the standard one (start-up unlocks it), SQLite can read it and it
/// has the application information table AppInfo. Never throws; opens the
/// file read-only.
std::string DescribeBankDamage(const std::string& DbFileName);

/// Replaces the bank DbFileName by a fresh copy of ShippedDb with the
/// learner's data of the .bib BackupFile restored into it (locked, like a
/// bank of a program that is not running). The damaged file is kept beside
/// it as Maindb-damaged-<yyyymmdd-hhnnss>.db, whose name is returned; it is
/// never deleted. Throws EInstallError or ESQLiteException; the damaged file
/// is then back under its own name.
std::string RecoverBank(const std::string& DbFileName, const std::string& ShippedDb, const std::string& BackupFile);
