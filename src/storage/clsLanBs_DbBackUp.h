// clsLanBs_DbBackUp: copying the learner's data (history, reply log, notes,
// error reports, settings, the marks on questions and chapters, the points
// per style) into a separate .bib file and back into the main database.
#pragma once

#include <string>
#include <vector>

#include "storage/clsLanBs_Base.h"

/// The eight CREATE TABLE statements of a .bib file, in creation order:
/// History, ReplyLog, UserNote, AllTest, Chapter, UserSetting, Style,
/// ReportError. The file format is fixed by these texts.
const std::vector<std::string>& BackUpTableSQL();
/// The eight table names of a .bib file, in the same order.
const std::vector<std::string>& BackUpTableNames();

/// The format of the .bib files this program writes, kept in the file's
/// PRAGMA user_version: 0 (files from before the marker) holds the eight
/// tables; 1 may hold the notebook's tables (NotebookTableNames) besides; 2
/// may also hold the exam plan (ExamPlanTableName).
/// A restore refuses a file of a higher format ("backup format N is newer
/// than M") before reading anything: a newer program's data would be half
/// read. Programs from before the marker cannot refuse a newer file; they
/// restore its eight tables and leave the notebook's alone.
constexpr int BackUpFormatVersion = 2;

/// A connection to a backup file; the main database (Globe->DbFileName) is
/// reached from it as the attached schema MainDb. Opening a name that does
/// not exist creates an empty file.
class TLanBs_DbBackUp : public TLanBs_Base {
 public:
  using TLanBs_Base::TLanBs_Base;

  /// Fills a new, empty backup file with the learner's data (the notebook's
  /// tables and the exam plan too, when the bank has them) and marks it BackUpFormatVersion. All or nothing:
  /// a failure (e.g. the file already holds the tables) leaves no table of
  /// this run behind. Throws ESQLiteException.
  void BackUp();
  /// Writes the learner's data of this backup file into the main database:
  /// the whole History, ReplyLog, UserNote and ReportError, the notebook's
  /// tables (a file without them drops the bank's, so that the notebook is
  /// derived again from the restored replies), the exam plan (a file without
  /// it leaves the bank's: it cannot be derived, and an older backup knows
  /// nothing of it), TestBgColor, and
  /// the marks of questions, chapters and styles whose keys the main database
  /// holds (others are ignored; LastCptID stays). Then vacuums the main
  /// database when it can (a vacuum that fails changes nothing). A file that is not a backup (not SQLite, or lacking
  /// one of the eight tables) or any failure before the commit throws ESQLiteException and leaves the main database as
  /// it was.
  void Restore();

 private:
  void AttachMainDb();
  void CheckBackUpTables();
  /// Whether the table exists in Schema ("main": the backup file).
  bool HasTable(const std::string& Table, const std::string& Schema);
  /// The column names of Table in Schema ("main" or "MainDb"), in order.
  std::vector<std::string> ColumnsOf(const std::string& Table, const std::string& Schema);
  /// "[a],[b]": the columns of Table in To that From has as well, in To's
  /// order; Restoring leaves out the settings a restore keeps.
  std::string SharedColumns(const std::string& Table, const std::string& From, const std::string& To, bool Restoring);
};

/// What the main window does with a chosen file name: creates the object,
/// backs up, frees it. A failed backup removes the incomplete file, so no
/// half-filled .bib is left to be restored later. FileName must not exist.
void BackUpLearnerData(const std::string& FileName);
/// Creates the object, restores, frees it; afterwards the cached styles are
/// dropped so that restored scores are used at once. A missing file throws
/// ESQLiteException and is not created.
void RestoreLearnerData(const std::string& FileName);
