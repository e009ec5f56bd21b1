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

/// What an automatic backup holds, and why it was made.
enum class TAutoBackupKind {
  LearnerData,    // the learner's data (the day's first start, before a restore)
  WithQuestions,  // also the bank's questions (before restoring a file that holds them)
  BeforeImport,   // also the bank's questions, made before an import into the bank: its undo
};

/// One automatic backup on disk.
struct TAutoBackupInfo {
  std::string FileName;       // full path: AutoBackupDir(...) + "/auto-YYYYMMDD-HHMMSS[-import].bib"
  std::string Moment;         // when it was made, local time, "yyyy-mm-dd hh:nn:ss"
  long long Size;             // bytes
  bool BeforeImport = false;  // made before questions were imported into the bank (its name ends "-import")
};

/// "auto-YYYYMMDD-HHMMSS.bib" of the local moment D;
/// "auto-YYYYMMDD-HHMMSS-import.bib" when BeforeImport.
std::string AutoBackupName(double D, bool BeforeImport = false);
/// The moment "yyyy-mm-dd hh:nn:ss" an automatic backup's name (of either
/// form) stands for; "" when Name is not such a name (other files in the
/// folder are not ours).
std::string AutoBackupMoment(const std::string& Name);
/// Whether Name is the name of an automatic backup made before an import
/// ("auto-YYYYMMDD-HHMMSS-import.bib" with a valid moment).
bool AutoBackupBeforeImport(const std::string& Name);

/// Every automatic backup of the bank (of both name forms), newest first. A
/// missing or unreadable folder gives an empty list; files of other names
/// are left out.
std::vector<TAutoBackupInfo> ListAutoBackups(const std::string& DbFileName);

/// Whether today (local time) has no automatic backup yet.
bool AutoBackupDue(const std::string& DbFileName);

/// Makes an automatic backup now of the bank Globe points at (DbFileName
/// must be Globe->DbFileName) and returns its full path. The backup is
/// written under a temporary name, checked with PRAGMA integrity_check,
/// flushed to disk and only then given its name, so a file with an automatic
/// backup's name is always complete. When the name of this second is taken
/// the next free second is used (one whose moment no automatic backup of
/// either name form has). Afterwards only the newest AutoBackupKeep remain,
/// whatever their kind; Spare (a backup about to be restored from) is never
/// removed. Kind: WithQuestions and BeforeImport add the snapshot of the
/// bank's questions (BackUpLearnerData's WithBankSnapshot, format 3), so
/// that restoring the backup also puts the questions back as they are now;
/// BeforeImport names the file "-import" (AutoBackupName). Throws
/// ESQLiteException (backup or check failed) or EInOutError (folder, flush
/// or rename failed); no file of this run is left then.
std::string MakeAutoBackup(const std::string& DbFileName, const std::string& Spare = "",
                           TAutoBackupKind Kind = TAutoBackupKind::LearnerData);

/// The start of the program: a backup when today has none yet
/// (AutoBackupDue). Returns its path, "" when none was due. Failures throw
/// as MakeAutoBackup; the caller decides whether the start goes on.
std::string AutoBackupAtStart(const std::string& DbFileName);

/// Whether FileName is an SQLite database that passes PRAGMA integrity_check.
/// Never throws.
bool BackUpFileIntact(const std::string& FileName);
