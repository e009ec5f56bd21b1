// clsLanBs_DbBackUp: copying the learner's data (history, reply log, notes,
// error reports, settings, the marks on questions and chapters, the points
// per style) into a separate .bib file and back into the main database; for
// the backup before an import, also a snapshot of the bank's questions.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "storage/clsLanBs_Base.h"

/// The eight CREATE TABLE statements of a .bib file, in creation order:
/// History, ReplyLog, UserNote, AllTest, Chapter, UserSetting, Style,
/// ReportError. The file format is fixed by these texts.
const std::vector<std::string>& BackUpTableSQL();
/// The eight table names of a .bib file, in the same order.
const std::vector<std::string>& BackUpTableNames();

/// The format of a .bib file, kept in the file's PRAGMA user_version: 0
/// (files from before the marker) holds the eight tables; 1 may hold the
/// notebook's tables (NotebookTableNames) besides; 2 may also hold the exam
/// plan (ExamPlanTableName); 3 also holds a snapshot of the bank's questions
/// and their catalogue (BankSnapshotTables, each under
/// BankSnapshotPrefix + its name), which a restore puts back in place of the
/// bank's. Only a backup with the snapshot is marked 3; every other one is
/// still written as 2 (BackUpFormatLearnerOnly), so programs that know 2
/// keep reading the ordinary backups. A file of format 3 without the
/// snapshot restores as one of 2.
/// A restore refuses a file of a higher format ("backup format N is newer
/// than M") before reading anything: a newer program's data would be half
/// read. Programs from before the marker cannot refuse a newer file; they
/// restore its eight tables and leave the notebook's alone.
constexpr int BackUpFormatVersion = 3;
/// The format of a backup without the snapshot of the bank's questions.
constexpr int BackUpFormatLearnerOnly = 2;

/// The prefix of the snapshot's tables in a .bib file ("Bank_AllTest"): the
/// eight tables of the learner's data keep their names and meaning.
inline constexpr const char* BankSnapshotPrefix = "Bank_";
/// The bank's tables a snapshot holds, whole: every table of BankTables()
/// that holds questions or their catalogue (Style, Subject, Source,
/// Chapter, AllTest, Explain and the question tables). Left out: the
/// learner's tables (restored as ever), AppInfo (which program and bank
/// this is) and TestInfo (the exam documents, which no import changes).
/// The keyword index (KeywordIndexTableName) goes along when the bank has
/// one; a snapshot without it drops the bank's, whose rows would describe
/// other questions, and searches use the plain query.
const std::vector<std::string>& BankSnapshotTables();

/// A backup file refused for what it holds, or a target a backup may not be
/// written to: the message is a Chinese sentence for the learner naming the
/// table, column, row and value (or the file), e.g.
/// "备份文件中History表第3行的ReplyDate不是有效的日期（garbage），无法还原。".
class EBackUpRefused : public ESQLiteException {
 public:
  using ESQLiteException::ESQLiteException;
};

/// A file operation of WriteBackUpFile that failed (temporary file, flush,
/// rename): the message names the file; Errno is the system's error number.
class EBackUpIOError : public std::runtime_error {
 public:
  EBackUpIOError(const std::string& Msg, int Errno) : std::runtime_error(Msg), Errno(Errno) {}
  int Errno;
};

/// Why a learner-chosen backup target is refused: the file lies in the folder
/// of the bank (Data/: the bank, its journal, lock, edition and previous
/// copy, the automatic backups). Arguments: the file, the folder.
inline constexpr const char* BankFolderRefusal =
    "文件%s在题库文件夹%s中，那里的文件由本软件自己管理（题库、自动备份等），不能用来保存数据备份。请选择别的文件夹。";

/// A connection to a backup file; the main database (Globe->DbFileName) is
/// reached from it as the attached schema MainDb. Opening a name that does
/// not exist creates an empty file.
class TLanBs_DbBackUp : public TLanBs_Base {
 public:
  using TLanBs_Base::TLanBs_Base;

  /// Fills a new, empty backup file with the learner's data (the notebook's
  /// tables and the exam plan too, when the bank has them) and marks it
  /// BackUpFormatLearnerOnly; WithBankSnapshot adds the snapshot of the
  /// bank's questions (BankSnapshotTables, and the keyword index when there
  /// is one) and marks it BackUpFormatVersion. All or nothing: a failure
  /// (e.g. the file already holds the tables, the bank lacks one of the
  /// snapshot's tables) leaves no table of this run behind. Throws
  /// ESQLiteException.
  void BackUp(bool WithBankSnapshot = false);
  /// Whether this file can be restored, checked before anything is written:
  /// its format number (ESQLiteException "backup format N is newer than M"),
  /// the columns the format has always had (ESQLiteException of SQLite), and
  /// every value a restore copies, as the program reads it back — integers,
  /// numbers, booleans (TRUE/FALSE in any case, or numbers, as older
  /// versions stored them), dates (TextToDateTime's forms; a date column
  /// whose default is '' may be empty), no NULL where the bank wants a
  /// value, and every ReplyLog.HistoryID in the file's History. A file of
  /// format 3 holding any table of the snapshot must hold all of
  /// BankSnapshotTables with every column the program defines for them
  /// (EBackUpRefused "备份文件中没有Bank_Style表……"), their values are judged
  /// by the bank's column types as above, and every question's style and
  /// chapter must be in the snapshot. The first faulty value of a table (by
  /// row) throws EBackUpRefused.
  void CheckRestorable();
  /// Whether a restore of this file replaces the bank's questions: format 3
  /// or more and a table of the snapshot present (CheckRestorable judges
  /// whether the snapshot is whole). Throws ESQLiteException when the file
  /// cannot be read.
  bool HoldsBankSnapshot();
  /// Whether this file, just written by BackUp, is whole: integrity_check
  /// answers ok, the eight tables have their columns, the snapshot's tables
  /// are there when WithBankSnapshot, and the format is the one BackUp
  /// writes for it. The values are not judged: a bank holding a value a
  /// restore would refuse must still be backed up. Throws ESQLiteException
  /// (Code SQLITE_CORRUPT for a failed check).
  void CheckWritten(bool WithBankSnapshot = false);
  /// Writes this backup file into the main database. A file holding the
  /// snapshot of the bank's questions (HoldsBankSnapshot) first replaces the
  /// rows of every table of BankSnapshotTables with the snapshot's (by the
  /// columns both have; the bank's indexes stay) and the keyword index with
  /// the snapshot's, or drops it when the snapshot has none. Then the
  /// learner's data: the whole History, ReplyLog, UserNote and ReportError, the notebook's
  /// tables (a file without them drops the bank's, so that the notebook is
  /// derived again from the restored replies), the exam plan (a file without
  /// it leaves the bank's: it cannot be derived, and an older backup knows
  /// nothing of it), TestBgColor, and
  /// the marks of questions, chapters and styles whose keys the main database
  /// holds (others are ignored; LastCptID stays). CheckRestorable comes
  /// first, so a file with a value the program could not read changes
  /// nothing (EBackUpRefused). Snapshot and learner's data go in in one
  /// transaction. Then vacuums the main
  /// database when it can (a vacuum that fails changes nothing). A file that is not a backup (not SQLite, or lacking
  /// one of the eight tables) or any failure before the commit throws ESQLiteException and leaves the main database as
  /// it was.
  void Restore();

 private:
  void AttachMainDb();
  int FileFormat();
  void CheckBackUpTables();
  /// The values of the learner's tables, and of the snapshot's when Snapshot.
  void CheckValues(bool Snapshot);
  /// Every table of the snapshot there, with every column the program
  /// defines for it.
  void CheckBankSnapshotTables();
  /// Whether the table exists in Schema ("main": the backup file).
  bool HasTable(const std::string& Table, const std::string& Schema);
  /// The column names of Table in Schema ("main" or "MainDb"), in order.
  std::vector<std::string> ColumnsOf(const std::string& Table, const std::string& Schema);
  /// "[a],[b]": the columns of Table in To that From has as well, in To's
  /// order; Restoring leaves out the settings a restore keeps.
  std::string SharedColumns(const std::string& Table, const std::string& From, const std::string& To, bool Restoring);
  /// The same for tables of different names: FromTable in From, ToTable in To.
  std::string SharedColumnsOf(const std::string& FromTable, const std::string& From, const std::string& ToTable,
                              const std::string& To);
  /// "CREATE TABLE To.[ToTable] (...)" with the columns of FromTable in From
  /// as SQLite reports them: names, declared types, NOT NULL, defaults and
  /// the primary key, so that the copy stores every value as the original.
  std::string CreateLikeSQL(const std::string& FromTable, const std::string& From, const std::string& ToTable,
                            const std::string& To);
  void BackUpBankSnapshot();
  void RestoreBankSnapshot();
};

/// What the main window does with a chosen file name: creates the object,
/// backs up (with the snapshot of the bank's questions when
/// WithBankSnapshot), frees it. A failed backup removes the incomplete file,
/// so no half-filled .bib is left to be restored later. FileName must not
/// exist.
void BackUpLearnerData(const std::string& FileName, bool WithBankSnapshot = false);
/// CheckRestorable on the file FileName, which must exist (a missing one
/// throws ESQLiteException "... file not found" and is not created). Reads
/// only; the bank is not attached.
void CheckBackUpFile(const std::string& FileName);
/// Whether restoring the backup FileName would put its snapshot of the
/// bank's questions in place of the bank's (HoldsBankSnapshot). False when
/// the file is missing or unreadable; never throws.
bool BackUpHoldsQuestions(const std::string& FileName);

/// Whether FileName lies in the folder of the bank Globe points at, or below
/// it, also when reached through links or "..": the files the program keeps
/// there must never be replaced by a backup. False without Globe.
bool InBankFolder(const std::string& FileName);

/// Writes a backup of the learner's data to Target, a file the learner chose
/// (new, or one they agreed to replace): first beside it under a temporary
/// name in the same folder, then checked (integrity_check, the backup's
/// tables), flushed to disk, and only then renamed over Target. On any
/// failure Target is exactly as it was and no temporary file is left.
/// Throws EBackUpRefused (Target in the bank's folder, BankFolderRefusal;
/// nothing is written), ESQLiteException (writing or checking the file; Code
/// e.g. SQLITE_FULL) or EBackUpIOError (temporary file, flush, rename).
void WriteBackUpFile(const std::string& Target);

/// A seam for tests: when set, called with the temporary file of
/// WriteBackUpFile once it is written and before it is checked, so that a
/// test can damage it or fail there. Empty in the program.
std::function<void(const std::string&)>& BackUpWrittenHook();

/// Creates the object, restores, frees it; afterwards the cached styles and
/// subjects are dropped so that restored scores (and a snapshot's styles and
/// subjects) are used at once. A missing file throws
/// ESQLiteException and is not created.
void RestoreLearnerData(const std::string& FileName);
