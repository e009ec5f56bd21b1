// ufrmBackData: the dialog that asks for the name of a backup file, for a
// backup ("数据备份") or a restore ("数据还原") of the learner's data, and
// what the main window does with the name it returns.
//
// The file is named in a path field: "..." checks the typed path as a
// file chooser would (a backup proposes a
// dated name and asks before overwriting). Beside it the learner may take
// the backup as a download, or restore from a file sent by the browser.
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

#include "shell/ufrmBaseModalForm.h"
#include "storage/clsAutoBackup.h"

enum TBackDataMode : int { bdBackUp = 0, bdRestore = 1 };

/// The mode the next dialog opens in; the entry operation sets it first.
TBackDataMode& BackDataMode();

/// "yyyy年mm月dd日数据备份.bib" of the day D.
std::string DefaultBackUpFileName(double D);

/// A backup or restore that failed after the dialog's OK: the message is
/// what the learner reads (Chinese, with the library's text after it at
/// most); shown as an error while the dialog stays open.
class EBackDataError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class TfrmBackData : public TfrmBaseModalForm {
 public:
  /// Opens in BackDataMode(): caption and tab caption "数据备份" or "数据还原".
  TfrmBackData();
  /// Removes the uploaded file, if any.
  ~TfrmBackData() override;
  TfrmBackData(const TfrmBackData&) = delete;
  TfrmBackData& operator=(const TfrmBackData&) = delete;
  const char* ClassName() const override { return "TfrmBackData"; }

  static constexpr const char* BackUpCaption = "数据备份";
  static constexpr const char* RestoreCaption = "数据还原";
  static constexpr const char* Label1Caption = "数据备份文件";
  static constexpr const char* btnSetFileCaption = "...";
  static constexpr const char* btnSetFileHint = "填写数据备份文件";
  static constexpr const char* Label2Lines[3] = {"说明：重装系统或重新安装本软件时，请进行数据备份操作，重新安",
                                                 "　　　装本软件后，再进行数据还原操作。这样，可以保留原来的答",
                                                 "　　　题历史记录等重要数据。"};
  static constexpr const char* NoFileMessage = "文件%s不存在，请填写正确的数据备份文件。";
  static constexpr const char* OverwriteQuestion = "文件%s已经存在，是否覆盖原文件？";
  static constexpr const char* NotBackUpFileMessage =
      "文件%s已经存在，它不是数据备份文件（*.bib），不能用备份覆盖它。请换一个文件名。";
  static constexpr const char* BadBackUpFileMessage = "请填写正确的数据备份文件";
  static constexpr const char* BackUpDoneMessage = "数据成功备份在[%s]文件中，将保存好此文件。";
  static constexpr const char* RestoreDoneMessage = "数据还原成功。";
  static constexpr const char* RestoreQuestionsDoneMessage = "数据还原成功，题库中的题目也回到了备份时的样子。";
  static constexpr const char* AutoBackupsCaption = "自动备份（每天第一次启动、每次还原和导入题目之前）";
  static constexpr const char* NoAutoBackupsText = "还没有自动备份。";
  static constexpr const char* RestoreAutoQuestion =
      "是否用%s的自动备份还原数据？还原之前会先把现在的数据自动备份一份。";
  static constexpr const char* RestoreImportQuestion =
      "是否用%s导入题目之前的自动备份还原？题库中的题目会回到导入之前的样子，这次导入的题目将被去掉，学习数据也回到那"
      "时。还原之前会先把现在的题目和数据自动备份一份。";
  static constexpr const char* BeforeImportMark = "（导入题目之前）";
  static constexpr const char* AutoBackupGoneMessage = "自动备份%s已经不存在了。";

  /// The line of the list for an automatic backup: its moment, followed by
  /// BeforeImportMark for one made before an import.
  static std::string AutoBackupLine(const TAutoBackupInfo& Backup);
  /// The question asked before restoring it: RestoreImportQuestion for one
  /// made before an import, else RestoreAutoQuestion.
  static std::string AutoBackupQuestion(const TAutoBackupInfo& Backup);

  /// "...": takes the typed path as the file chosen in a file dialog.
  /// Restore: an existing file stays in edtFileName; otherwise
  /// NoFileMessage (EInfoAbort) and the field stays as it was.
  /// Backup: an empty field proposes the dated name in the home folder, a
  /// folder the dated name in that folder, a name without extension gets
  /// ".bib"; a folder that does not exist is refused with
  /// BadBackUpFileMessage, one in the bank's folder with BankFolderRefusal.
  /// A new file goes into edtFileName; an existing backup file (*.bib) sets
  /// Question (OverwriteQuestion) and waits for OverwriteAnswer, unless the
  /// learner already agreed to replace it; any other existing file is
  /// refused with NotBackUpFileMessage.
  void btnSetFileClick();
  /// The learner's answer to Question. Yes only records the consent to
  /// replace that very file and puts its name into edtFileName: nothing is
  /// deleted, and the old file stays until a new backup has been written and
  /// checked beside it (WriteBackUpFile). No leaves the field as it was.
  /// Question is cleared.
  void OverwriteAnswer(bool Yes);
  /// Restore: the named (or uploaded) file must exist, else NoFileMessage.
  /// Backup: the folder of the name must exist, else BadBackUpFileMessage;
  /// a name without extension gets ".bib"; then the name is judged as by
  /// btnSetFileClick, so an existing file asks Question first (a typed name
  /// is replaced only with the learner's consent to that very name).
  /// Sets ModalResult = mrOK when FileName() may be used.
  void btnOKClick() override;

  /// Keeps Bytes, sent by the browser as the file Name, as the file to
  /// restore from; edtFileName shows Name. Only in restore mode.
  void SetUploadedFile(const std::string& Name, const std::string& Bytes);
  /// Drops the uploaded file (the learner typed another name).
  void ClearUploadedFile();
  bool HasUpload() const { return !uploadFile_.empty(); }

  /// The file the dialog returns: the uploaded file, else the typed path.
  std::string FileName() const;

  /// Restore mode: the automatic backups of the bank, newest first, read
  /// when the dialog opens (empty in backup mode).
  std::vector<TAutoBackupInfo> AutoBackups;
  /// The automatic backup of that file name (without folder) as it is on
  /// disk now: the full path to restore from. A name not among them (gone
  /// since, or never one of ours) aborts with AutoBackupGoneMessage.
  std::string AutoBackupFile(const std::string& Name) const;

  TBackDataMode Mode;
  std::string TabSheet1Caption;
  std::string edtFileName;
  std::string Question;     // a yes/no question the view must ask, "" none
  std::string PendingFile;  // the existing file Question is about

 private:
  /// Backup mode: whether Name may be written now (new, or its replacement
  /// agreed to); false after setting Question. Aborts with the refusals.
  bool BackUpTargetReady(const std::string& Name);

  std::string uploadDir_;
  std::string uploadFile_;
  std::string overwriteConsent_;  // the existing file the learner agreed to replace
};

/// What the main window does with the name the dialog returned: backs up
/// into it or restores from it, and returns the message to show. ShownName:
/// the name to report for a backup ("" FileName). A restore first checks the
/// file (CheckBackUpFile), then makes an automatic backup of the present
/// data (with the bank's questions when the file holds them, so that this
/// restore can be undone too); when that fails nothing is restored
/// (EBackDataError PreRestoreBackUpFailed). A restore that put the file's
/// questions into the bank answers RestoreQuestionsDoneMessage and reads
/// the bank's facts for 题库管理 again. A restore that fails or is refused throws
/// EBackDataError with RestoreFailedMessage() or RestoreRefusedMessage(); the
/// learner's data are then as they were. A backup goes through
/// WriteBackUpFile (an existing file is replaced only by a complete, checked
/// backup); a failure throws EBackDataError with BackUpFailedMessage().
std::string RunBackDataCommand(TBackDataMode Mode, const std::string& FileName, const std::string& ShownName = "");

inline constexpr const char* PreRestoreBackUpFailed = "数据还原没有进行：还原之前不能先把现在的数据自动备份（%s）。";
/// What the learner reads when a restore failed with the access layer's
/// message Error: a Chinese sentence on what is wrong with the file (or the
/// bank), that the data stayed as they were, and Error itself for help.
std::string RestoreFailedMessage(const std::string& Error);
/// What the learner reads when the file was refused for a value a restore
/// would copy (EBackUpRefused: Reason is its Chinese sentence).
std::string RestoreRefusedMessage(const std::string& Reason);
/// Why a backup into the folder Folder could not be written, as a Chinese
/// sentence that says what to do (disk full, read-only folder, no right to
/// write there, a read or write error, the bank busy or damaged), without
/// the final "。"; E is what WriteBackUpFile, BackUpLearnerData or
/// MakeAutoBackup threw. An error of ours already in Chinese is its own
/// reason.
std::string BackUpFaultReason(const std::exception& E, const std::string& Folder);
/// What the learner reads when a backup into Folder failed with E:
/// "数据备份失败：<reason>。已有的文件没有改变。" and E's text for help.
std::string BackUpFailedMessage(const std::exception& E, const std::string& Folder);
/// A backup of the learner's data as the bytes of a .bib file (made in a
/// private temporary folder that is removed again). Failures throw
/// EBackDataError with BackUpFailedMessage().
std::string BackUpToBytes();
