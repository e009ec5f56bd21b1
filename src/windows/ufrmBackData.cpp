// ufrmBackData: the backup/restore dialog and the command that follows it.
#include "windows/ufrmBackData.h"

#include <sqlite3.h>

#include <cassert>
#include <cerrno>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "platform/clsPlatformFile.h"
#include "platform/clsPlatformFolders.h"
#include "shell/clsGlobe.h"
#include "shell/prg.h"
#include "storage/clsBankLibrary.h"
#include "storage/clsLanBs_DbBackUp.h"
#include "storage/clsLanDb_SQLite.h"

namespace {

bool HasExtension(const std::string& FileName) {
  const std::string name = ExtractFileName(FileName);
  const size_t dot = name.rfind('.');
  return dot != std::string::npos && dot > 0 && dot + 1 < name.size();
}

// The file's extension with its dot (".bib"), "" when it has none.
std::string FileExtension(const std::string& FileName) {
  if (!HasExtension(FileName)) return "";
  const std::string name = ExtractFileName(FileName);
  return name.substr(name.rfind('.'));
}

// A private folder for files that pass between the browser and the program:
// other users of the machine cannot read the learner's data there.
std::string MakeTempFolder() {
  const std::string folder = PlatformMakeTempFolder(PlatformTempFolder(), "lorvane-bib-");
  if (folder.empty()) throw EInOutError("不能建立临时文件夹" + PlatformTempFolder() + "lorvane-bib-XXXXXX");
  return folder;
}

void RemoveTempFolder(const std::string& Folder, const std::string& File) {
  if (!File.empty()) PlatformRemoveFile(File);
  if (!Folder.empty()) PlatformRemoveFolder(Folder);
}

}  // namespace

TBackDataMode& BackDataMode() {
  static TBackDataMode mode = bdBackUp;
  return mode;
}

std::string DefaultBackUpFileName(double D) { return FormatDateCN(D) + "数据备份.bib"; }

TfrmBackData::TfrmBackData() : Mode(BackDataMode()) {
  Caption = Mode == bdBackUp ? BackUpCaption : RestoreCaption;
  TabSheet1Caption = Caption;
  ClientWidth = 417;
  ClientHeight = 236;
  if (Mode == bdRestore && Globe) {
    AutoBackups = ListAutoBackups(Globe->DbFileName);
    ClientHeight += 150;  // the list of automatic backups
  }
}

TfrmBackData::~TfrmBackData() { ClearUploadedFile(); }

void TfrmBackData::btnSetFileClick() {
  Question.clear();
  PendingFile.clear();
  std::string name = ExpandUserPath(edtFileName);
  if (Mode == bdRestore) {
    if (name.empty()) ShowInfoAndAbort(BadBackUpFileMessage);
    if (!PlatformPath(name).is_absolute() || !FileExists(name)) ShowFmtAndAbort(NoFileMessage, name);
    ClearUploadedFile();
    edtFileName = name;
    return;
  }
  const std::string proposed = DefaultBackUpFileName(Date());
  if (name.empty()) name = HomeFolder() + proposed;
  else if (name.back() == '/' || DirectoryExists(name))
    name = IncludeTrailingPathDelimiter(name) + proposed;
  else if (!HasExtension(name))
    name += ".bib";
  if (!PlatformPath(name).is_absolute() || !DirectoryExists(ExtractFilePath(name)))
    ShowInfoAndAbort(BadBackUpFileMessage);
  if (BackUpTargetReady(name)) edtFileName = name;
}

bool TfrmBackData::BackUpTargetReady(const std::string& Name) {
  // The bank's folder holds the bank, its journal and lock and the automatic
  // backups: a backup written there could replace the very data it copies.
  if (InBankFolder(Name)) ShowFmtAndAbort(BankFolderRefusal, Name, ExtractFilePath(Globe->DbFileName));
  const TPlatformFileFacts facts = PlatformFileFacts(Name, false);
  if (!facts.Exists) return true;  // a new file
  if (!facts.Regular && !facts.Link) ShowInfoAndAbort(BadBackUpFileMessage);
  if (Name == overwriteConsent_) return true;
  // What a save dialog for *.bib offers to replace: a backup, never a
  // document or a program's file that happens to bear the typed name.
  if (!SameText(FileExtension(Name), ".bib")) ShowFmtAndAbort(NotBackUpFileMessage, Name);
  PendingFile = Name;
  Question = Format(OverwriteQuestion, Name);
  return false;
}

void TfrmBackData::OverwriteAnswer(bool Yes) {
  assert(!PendingFile.empty() && "ufrmBackData: no question was asked");
  const std::string file = PendingFile;
  Question.clear();
  PendingFile.clear();
  if (!Yes) return;
  // Only the consent: the old file stays until a new backup has been
  // written and checked beside it, so a failed or cancelled backup loses
  // nothing.
  overwriteConsent_ = file;
  edtFileName = file;
}

void TfrmBackData::btnOKClick() {
  Question.clear();
  PendingFile.clear();
  if (Mode == bdRestore) {
    if (HasUpload()) {
      ModalResult = mrOK;
      return;
    }
    const std::string name = ExpandUserPath(edtFileName);
    if (name.empty() || !PlatformPath(name).is_absolute() || !FileExists(name)) ShowFmtAndAbort(NoFileMessage, name);
    edtFileName = name;
    ModalResult = mrOK;
    return;
  }
  std::string name = ExpandUserPath(edtFileName);
  if (name.empty() || name.back() == '/' || !PlatformPath(name).is_absolute() ||
      !DirectoryExists(ExtractFilePath(name)))
    ShowInfoAndAbort(BadBackUpFileMessage);
  // The path field stands for a save dialog, which gives the default
  // extension and never overwrites a file without asking.
  if (!HasExtension(name)) name += ".bib";
  if (DirectoryExists(name)) ShowInfoAndAbort(BadBackUpFileMessage);
  edtFileName = name;
  if (BackUpTargetReady(name)) ModalResult = mrOK;
}

void TfrmBackData::SetUploadedFile(const std::string& Name, const std::string& Bytes) {
  assert(Mode == bdRestore && "ufrmBackData: uploads are for restores");
  ClearUploadedFile();
  uploadDir_ = MakeTempFolder();
  uploadFile_ = uploadDir_ + "upload.bib";
  std::ofstream out(PlatformPath(uploadFile_), std::ios::binary);
  out.write(Bytes.data(), static_cast<std::streamsize>(Bytes.size()));
  out.close();
  if (!out) {
    ClearUploadedFile();
    throw EInOutError("不能保存上传的文件");
  }
  edtFileName = ExtractFileName(Name);
}

void TfrmBackData::ClearUploadedFile() {
  RemoveTempFolder(uploadDir_, uploadFile_);
  uploadDir_.clear();
  uploadFile_.clear();
}

std::string TfrmBackData::FileName() const { return HasUpload() ? uploadFile_ : edtFileName; }

std::string TfrmBackData::AutoBackupLine(const TAutoBackupInfo& Backup) {
  return Backup.Moment + (Backup.BeforeImport ? BeforeImportMark : "");
}

std::string TfrmBackData::AutoBackupQuestion(const TAutoBackupInfo& Backup) {
  if (Backup.BeforeImport) return Format(RestoreImportQuestion, Backup.Moment);
  return Format(RestoreAutoQuestion, Backup.Moment);
}

std::string TfrmBackData::AutoBackupFile(const std::string& Name) const {
  // Looked up afresh: the list the dialog showed may have been thinned out
  // by a restore since, and a name from the browser is never a path.
  if (Globe)
    for (const TAutoBackupInfo& b : ListAutoBackups(Globe->DbFileName))
      if (ExtractFileName(b.FileName) == Name) return b.FileName;
  ShowFmtAndAbort(AutoBackupGoneMessage, Name);
}

namespace {

// What a message of the access layer says about a file given to restore.
// The first row whose text occurs in the message decides.
struct TRestoreReason {
  const char* Text;
  const char* Reason;
};
const TRestoreReason RestoreReasons[] = {
    {"file not found", "找不到这个文件"},
    {"is newer than", "这个备份文件由较新版本的软件制作，本软件不能还原它，请先升级软件"},
    {"file is not a database", "这个文件不是数据备份文件：它不是数据库文件，或者文件头已经损坏"},
    {"file is encrypted", "这个文件不是数据备份文件：它不是数据库文件，或者文件头已经损坏"},
    {"malformed", "这个文件已经损坏，里面的数据读不出来"},
    {"columns but", "这个文件中数据表的结构与本软件的数据备份不同"},
    {"no such column", "这个文件中数据表的结构与本软件的数据备份不同"},
    {"has no column", "这个文件中数据表的结构与本软件的数据备份不同"},
    {"不能将", "这个文件中有不正确的数据"},
    {"constraint failed", "这个文件中有不正确的数据"},
    {"datatype mismatch", "这个文件中有不正确的数据"},
    {"locked", "题库文件正被另一个程序使用，等了几秒仍没有空出来，请稍后再试"},
    {"busy", "题库文件正被另一个程序使用，等了几秒仍没有空出来，请稍后再试"},
    {"full", "磁盘空间不足，还原的数据写不进题库，请清理磁盘后再试"},
    {"readonly", "题库文件是只读的，还原的数据写不进去"},
    {"disk I/O error", "读写文件时出错"},
    {"unable to open", "这个文件打不开"},
};

std::string RestoreReason(const std::string& Error) {
  // "no such table: History" names what the file lacks; "MainDb.History"
  // would be the bank's own table, which says the bank is damaged.
  const std::string noTable = "no such table: ";
  if (const size_t at = Error.find(noTable); at != std::string::npos) {
    std::string table = Error.substr(at + noTable.size());
    table = table.substr(0, table.find_first_of(" \"'\n"));
    if (table.rfind("MainDb.", 0) == 0) return Format("题库文件缺少数据表%s，题库已经损坏", table.substr(7));
    return Format("这个文件缺少数据表%s，它不是本软件的数据备份文件，或者备份不完整", table);
  }
  for (const TRestoreReason& r : RestoreReasons)
    if (Error.find(r.Text) != std::string::npos) return r.Reason;
  return "这个文件不能用来还原数据";
}

}  // namespace

std::string RestoreFailedMessage(const std::string& Error) {
  return Format("数据还原失败：%s。原来的数据没有改变。\n（%s）", RestoreReason(Error), Error);
}

std::string RestoreRefusedMessage(const std::string& Reason) {
  return Format("数据还原失败：%s原来的数据没有改变。", Reason);
}

namespace {

bool IsAscii(const std::string& Text) {
  for (char c : Text)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}

// The error number or SQLite result code behind a failure, 0 when none.
int ErrnoOf(const std::exception& E) {
  const auto* io = dynamic_cast<const EBackUpIOError*>(&E);
  return io ? io->Errno : 0;
}
int SQLiteCodeOf(const std::exception& E) {
  const auto* sql = dynamic_cast<const ESQLiteException*>(&E);
  return sql ? sql->Code : 0;
}

// The refusal of a restore (a value the program could not read), the
// failure to read the file, or the failure to write the bank.
[[noreturn]] void ThrowRestoreFault(const ESQLiteException& E) {
  if (dynamic_cast<const EBackUpRefused*>(&E)) throw EBackDataError(RestoreRefusedMessage(E.what()));
  throw EBackDataError(RestoreFailedMessage(E.what()));
}

}  // namespace

std::string BackUpFaultReason(const std::exception& E, const std::string& Folder) {
  const int err = ErrnoOf(E), code = SQLiteCodeOf(E);
  if (PlatformDiskFull(err) || code == SQLITE_FULL)
    return "磁盘空间不足，备份文件写不下。请清理磁盘，或把备份保存到别的磁盘";
  if (err == EROFS || code == SQLITE_READONLY)
    return Format("文件夹%s是只读的，不能在那里保存备份。请选择别的文件夹", Folder);
  if (err == EACCES || err == EPERM || code == SQLITE_PERM || code == SQLITE_CANTOPEN)
    return Format("没有在文件夹%s中写文件的权限。请选择别的文件夹", Folder);
  if (code == SQLITE_BUSY || code == SQLITE_LOCKED)
    return "题库文件正被另一个程序使用，等了几秒仍没有空出来。请稍后再试";
  if (code == SQLITE_CORRUPT || code == SQLITE_NOTADB)
    return "题库文件已经损坏，里面的数据读不出来。请重新启动本软件，按提示用自动备份恢复";
  if (err == EIO || code == SQLITE_IOERR) return "读写磁盘时出错。请检查磁盘，或把备份保存到别的地方";
  // Our own texts (a folder that cannot be made, a refusal) are sentences
  // already; a library's English text is not.
  if (!IsAscii(E.what())) return E.what();
  return "备份文件没有写成。请换一个文件夹再试";
}

std::string BackUpFailedMessage(const std::exception& E, const std::string& Folder) {
  return Format("数据备份失败：%s。已有的文件没有改变。\n（%s）", BackUpFaultReason(E, Folder), E.what());
}

std::string RunBackDataCommand(TBackDataMode Mode, const std::string& FileName, const std::string& ShownName) {
  if (Mode == bdRestore) {
    // A file that cannot be restored is refused before the automatic backup:
    // a wrong file tried again and again must not push the older automatic
    // backups out of the list.
    try {
      CheckBackUpFile(FileName);
    } catch (const ESQLiteException& e) {
      ThrowRestoreFault(e);
    }
    // A wrong file chosen must never cost the learner the data of today:
    // they go into an automatic backup first, which the dialog offers back;
    // with the questions, when the restore is going to replace them.
    const bool questions = BackUpHoldsQuestions(FileName);
    try {
      MakeAutoBackup(Globe->DbFileName, FileName,
                     questions ? TAutoBackupKind::WithQuestions : TAutoBackupKind::LearnerData);
    } catch (const std::exception& e) {
      throw EBackDataError(Format(PreRestoreBackUpFailed, BackUpFaultReason(e, AutoBackupDir(Globe->DbFileName))) +
                           (IsAscii(e.what()) ? Format("\n（%s）", e.what()) : std::string()));
    }
    try {
      RestoreLearnerData(FileName);
    } catch (const ESQLiteException& e) {
      ThrowRestoreFault(e);
    }
    if (!questions) return TfrmBackData::RestoreDoneMessage;
    // 题库管理 shows the bank's question count; the restore is done either
    // way, and the list reads the facts again when the file changes.
    try {
      TBankLibrary(Globe->AppPath).RefreshFacts(Globe->DbFileName);
    } catch (const std::exception&) {
    }
    return TfrmBackData::RestoreQuestionsDoneMessage;
  }
  try {
    WriteBackUpFile(FileName);
  } catch (const std::exception& e) {
    throw EBackDataError(BackUpFailedMessage(e, ExtractFilePath(FileName)));
  }
  return Format(TfrmBackData::BackUpDoneMessage, ShownName.empty() ? FileName : ShownName);
}

std::string BackUpToBytes() {
  const std::string folder = MakeTempFolder();
  const std::string file = folder + "backup.bib";
  std::string bytes;
  try {
    BackUpLearnerData(file);
    std::ifstream in(PlatformPath(file), std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    if (!in) throw EInOutError("不能读取备份文件" + file);
    bytes = s.str();
  } catch (const std::exception& e) {
    RemoveTempFolder(folder, file);
    throw EBackDataError(BackUpFailedMessage(e, folder));
  }
  RemoveTempFolder(folder, file);
  return bytes;
}
