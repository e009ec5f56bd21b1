// clsAutoBackup: the automatic backups of the learner's data — .bib files in
// the folder Backups beside the bank, made through the ordinary backup path,
// checked, and thinned out to the newest few.
#pragma once

#include <string>
#include <vector>

/// How many automatic backups are kept; older ones are removed.
inline constexpr size_t AutoBackupKeep = 10;

/// The folder of the automatic backups (without a trailing "/"):
/// <folder of DbFileName>/Backups, except for a bank of the library
/// (<Data>/Banks/NAME.db → <Data>/Backups/NAME, a removed one
/// <Data>/Banks/Removed/NAME.db → <Data>/Backups/Removed/NAME).
std::string AutoBackupDir(const std::string& DbFileName);

/// One automatic backup on disk.
struct TAutoBackupInfo {
  std::string FileName;  // full path: AutoBackupDir(...) + "/auto-YYYYMMDD-HHMMSS.bib"
  std::string Moment;    // when it was made, local time, "yyyy-mm-dd hh:nn:ss"
  long long Size;        // bytes
};

/// "auto-YYYYMMDD-HHMMSS.bib" of the local moment D.
std::string AutoBackupName(double D);
/// The moment "yyyy-mm-dd hh:nn:ss" an automatic backup's name stands for;
/// "" when Name is not such a name (other files in the folder are not ours).
std::string AutoBackupMoment(const std::string& Name);

/// Every automatic backup of the bank, newest first. A missing or unreadable
/// folder gives an empty list; files of other names are left out.
std::vector<TAutoBackupInfo> ListAutoBackups(const std::string& DbFileName);

/// Whether today (local time) has no automatic backup yet.
bool AutoBackupDue(const std::string& DbFileName);

/// Makes an automatic backup now of the bank Globe points at (DbFileName
/// must be Globe->DbFileName) and returns its full path. The backup is
/// written under a temporary name, checked with PRAGMA integrity_check,
/// flushed to disk and only then given its name, so a file with an automatic
/// backup's name is always complete. When the name of this second is taken
/// the next free second is used. Afterwards only the newest AutoBackupKeep
/// remain; Spare (a backup about to be restored from) is never removed.
/// Throws ESQLiteException (backup or check failed) or EInOutError (folder,
/// flush or rename failed); no file of this run is left then.
std::string MakeAutoBackup(const std::string& DbFileName, const std::string& Spare = "");

/// The start of the program: a backup when today has none yet
/// (AutoBackupDue). Returns its path, "" when none was due. Failures throw
/// as MakeAutoBackup; the caller decides whether the start goes on.
std::string AutoBackupAtStart(const std::string& DbFileName);

/// Whether FileName is an SQLite database that passes PRAGMA integrity_check.
/// Never throws.
bool BackUpFileIntact(const std::string& FileName);
