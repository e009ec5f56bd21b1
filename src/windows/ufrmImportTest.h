// ufrmImportTest: the window "导入题目" — the learner's own files (Word,
// Excel, text, spreadsheets, quiz files) read into a preview of every
// question as it will be stored, with what is wrong with each, mended or
// left out in place, and written only when the learner confirms: into the
// bank in use, or into a new bank of the library.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "bank/clsBankImport.h"
#include "shell/ufrmBaseModalForm.h"

class TBankLibrary;

class TfrmImportTest : public TfrmBaseModalForm {
 public:
  /// Uploaded files are kept in a folder of their own until the window goes.
  TfrmImportTest();
  ~TfrmImportTest() override;
  TfrmImportTest(const TfrmImportTest&) = delete;
  TfrmImportTest& operator=(const TfrmImportTest&) = delete;
  const char* ClassName() const override { return "TfrmImportTest"; }

  static constexpr const char* WindowCaption = "导入题目";
  static constexpr const char* DefaultSubject = "导入题目";
  static constexpr const char* NoFileMessage = "请先选择要导入的文件。";
  static constexpr const char* NoQuestionMessage = "所选文件中没有读出题目，请检查文件的格式。";
  static constexpr const char* OpenFaultsMessage = "还有%d道题存在问题。请修改这些题目，或者选择“不导入”后再导入。";
  static constexpr const char* NothingChosenMessage = "所有题目都选择了不导入，没有可以导入的题目。";
  static constexpr const char* NoSubjectMessage = "请选择或填写要导入到的科目。";
  static constexpr const char* NoChapterMessage = "请选择或填写要导入到的章节。";
  static constexpr const char* DuplicateFault = "题库中已有相同的题目";
  static constexpr const char* RepeatedFault = "与本次导入的第%d题相同";
  static constexpr const char* TooLargeMessage = "文件%s太大（超过%d MB），无法导入。";
  static constexpr const char* UnknownFormatMessage =
      "无法识别文件%s的格式。可以导入的文件：Word（.docx）、Excel（.xlsx）、文本（.txt）、CSV/TSV表格、GIFT和Aiken题目文件。";
  static constexpr const char* DoneMessage = "成功导入%d道题目。";
  static constexpr const char* NewBankDoneMessage = "已建立新题库“%s”，导入了%d道题目。";
  static constexpr const char* OpenNewBankQuestion = "是否现在就打开新题库“%s”？以后也可以在“题库管理”中打开它。";
  static constexpr const char* ShippedBankQuestion =
      "现在使用的是随软件提供的示例题库，它会随软件的新版本整体更换。导入题目后，它将成为您自己的题库，"
      "不再随软件更新（已有的学习记录不受影响）。也可以选择“导入到新题库”。是否仍然导入到示例题库？";
  static constexpr int MaxFileMB = 32;

  /// One file the learner gave.
  struct TFile {
    std::string Name;    // as the learner's computer named it, without folders
    std::string Path;    // the saved copy the readers read
    std::string Format;  // the reader chosen for it (csv, tsv, gift, aiken, text, docx, xlsx)
  };
  /// One question of the preview.
  struct TRow {
    TImportQuestion Q;             // as it will be stored; Q.Faults: what is wrong with it
    bool LeftOut = false;          // the learner chose not to import it
    bool Edited = false;           // mended by the learner
    std::string Duplicate;         // DuplicateFault / RepeatedFault: left out unless the learner takes it
    std::string FileName;          // the learner's name of its file
    bool PlacedBySubject = false;  // it went to Subject because its file names none
    bool PlacedByChapter = false;  // it went to Chapter (or its file's name) because its file names none
  };

  std::vector<TFile> Files;
  std::vector<TRow> Rows;              // in file order
  TBankFaults FileFaults;              // faults of whole files (unreadable, unknown format)
  TBankFaults NotImported;             // items no question type holds
  TBankFaults Notes;                   // what the readers passed over on purpose (columns they do not know)
  std::string Subject;                 // where questions of files naming none go
  std::string Chapter;                 // "" : each file's name
  std::vector<std::string> BankStems;  // normalised stems of the bank the questions go into
  bool NewBank = false;                // into a new bank of the library, else the bank in use
  std::string NewBankName;

  /// Adds a file the browser sent (Name without folders; Bytes as read) and
  /// reads every file again. Refuses (EInfoAbort) a file over MaxFileMB or of
  /// a format no reader knows, with the messages above; nothing changes then.
  void AddFile(const std::string& Name, const std::string& Bytes);
  /// Removes file I and reads the rest again. Out of range: std::out_of_range.
  void RemoveFile(size_t I);
  /// Reads every file into Rows (mends and choices are lost: the files
  /// changed), marking duplicates of BankStems and of earlier rows.
  void ReadFiles();
  /// Where questions of files naming none go from now on: the rows that went
  /// to the old place move, mends and choices kept.
  void SetPlace(const std::string& ASubject, const std::string& AChapter);

  /// The learner's version of row I: checked by the rules of its type, its
  /// faults (if any) replacing the old ones. Out of range: std::out_of_range.
  void Mend(size_t I, TImportQuestion Edited);
  void LeaveOut(size_t I, bool Out);

  /// Rows with faults that are not left out.
  int OpenFaults() const;
  /// Rows that would be written.
  int ToImport() const;
  /// What stops the import, "" when nothing does: no file, no question, open
  /// faults, nothing chosen.
  std::string ImportRefusal() const;
  /// The set to write: the rows to import, with Subject/Chapter where the
  /// files named none.
  TImportSet ImportSet() const;

  /// The subjects and chapter names of the bank Db, in its order, to choose
  /// from (Chinese banks name their chapters alike across subjects, so the
  /// chapters are each name once). Throws as the bank's reading does.
  static void BankPlaces(const std::string& Db, std::vector<std::string>& Subjects, std::vector<std::string>& Chapters);

  /// Reads the stems of the bank Db (locked or not: read through a private
  /// copy) into BankStems and marks the rows again. Throws as the bank's
  /// reading does (ESQLiteException, std::runtime_error).
  void LoadBankStems(const std::string& Db);

  /// Writes ImportSet() into Db (Into: the bank in use, else a new bank
  /// replacing Db) and returns the learner's report (DoneMessage and where
  /// the questions went). Refuses with EInfoAbort(ImportRefusal()) first;
  /// a failure to write throws std::runtime_error with ImportFailureText,
  /// nothing written.
  std::string Import(const std::string& Db, bool Into);

  /// Why the questions cannot go where they are aimed, "" when they can: a
  /// new bank's name (BankNameFault, or taken in Library).
  std::string TargetRefusal(TBankLibrary& Library) const;
  /// Whether the bank in use is the shipped demo bank that new editions of
  /// the program replace (its edition file beside it): importing into it
  /// makes it the learner's own, asked first (ShippedBankQuestion).
  bool IntoShippedBank() const;
  /// The import the window's OK asks for, into Globe's bank or a new bank
  /// of Library: refused (EInfoAbort) by ImportRefusal or TargetRefusal;
  /// into the bank in use, an automatic backup of the learner's data and the
  /// bank's questions comes first (TAutoBackupKind::BeforeImport: restoring
  /// it undoes the import; when it fails, nothing is imported and its error
  /// is thrown) and a shipped demo bank becomes the learner's own (its edition
  /// file removed); a new bank is made by Library.Create and removed again
  /// when the import fails. Returns the report; NewFile is the new bank's
  /// file ("" for the bank in use).
  std::string ImportToTarget(TBankLibrary& Library, std::string& NewFile);

  /// Stems as compared for duplicates: without blanks and line breaks.
  static std::string StemKey(const TImportQuestion& Q);

 private:
  std::string folder_;  // where uploads are saved, and under pictures/ the pictures of Word files
  // The folder the readers save pictures into ("" when there is none).
  std::string PicturesFolder() const;
  // The pictures of Set's questions put into the pages' picture folder
  // (Globe's TestImages), those already there kept. Throws EInOutError.
  void CopyPictures(const TImportSet& Set) const;
  // Marks rows whose stem is in BankStems or repeats an earlier row, and
  // leaves them out: importing a file twice must not double the bank.
  void MarkDuplicates();
};

/// The format a file is read in: by its extension (.docx, .xlsx, .csv, .tsv,
/// .gift, .aiken) and, for a text file, by its content (answer braces: gift;
/// "ANSWER:" lines: aiken; else text). "" for a file no reader knows.
std::string ImportFormatOf(const std::string& Name, const std::string& Bytes);
