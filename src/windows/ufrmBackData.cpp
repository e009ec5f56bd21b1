// ufrmBackData: the backup/restore dialog and the command that follows it.
#include "windows/ufrmBackData.h"

#include <stdlib.h>
#include <unistd.h>

#include <cassert>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "shell/prg.h"
#include "storage/clsLanBs_DbBackUp.h"

namespace {

std::string HomeFolder() {
  const char* home = ::getenv("HOME");
  return home && *home ? IncludeTrailingPathDelimiter(home) : std::string("/");
}

bool HasExtension(const std::string& FileName) {
  const std::string name = ExtractFileName(FileName);
  const size_t dot = name.rfind('.');
  return dot != std::string::npos && dot > 0 && dot + 1 < name.size();
}

// A private folder for files that pass between the browser and the program:
// other users of the machine cannot read the learner's data there.
std::string MakeTempFolder() {
  const char* tmp = ::getenv("TMPDIR");
  std::string pattern = IncludeTrailingPathDelimiter(tmp && *tmp ? tmp : "/tmp") + "lorvane-bib-XXXXXX";
  if (!::mkdtemp(pattern.data())) throw EInOutError("不能建立临时文件夹" + pattern);
  return pattern + "/";
}

void RemoveTempFolder(const std::string& Folder, const std::string& File) {
  if (!File.empty()) std::remove(File.c_str());
  if (!Folder.empty()) ::rmdir(Folder.c_str());
}

}  // namespace

TBackDataMode& BackDataMode() {
  static TBackDataMode mode = bdBackUp;
  return mode;
}

std::string DefaultBackUpFileName(double D) { return FormatDateCN(D) + "数据备份.bib"; }

std::string ExpandBackUpPath(const std::string& Text) {
  const std::string path = Trim(Text);
  if (path == "~") return HomeFolder();
  if (path.rfind("~/", 0) == 0) return HomeFolder() + path.substr(2);
  return path;
}

TfrmBackData::TfrmBackData() : Mode(BackDataMode()) {
  Caption = Mode == bdBackUp ? BackUpCaption : RestoreCaption;
  TabSheet1Caption = Caption;
  ClientWidth = 417;
  ClientHeight = 236;
}

TfrmBackData::~TfrmBackData() { ClearUploadedFile(); }

void TfrmBackData::btnSetFileClick() {
  Question.clear();
  PendingFile.clear();
  std::string name = ExpandBackUpPath(edtFileName);
  if (Mode == bdRestore) {
    if (name.empty()) ShowInfoAndAbort(BadBackUpFileMessage);
    if (name.front() != '/' || !FileExists(name)) ShowFmtAndAbort(NoFileMessage, name);
    ClearUploadedFile();
    edtFileName = name;
    return;
  }
  const std::string proposed = DefaultBackUpFileName(Date());
  if (name.empty()) name = HomeFolder() + proposed;
  else if (name.back() == '/' || DirectoryExists(name)) name = IncludeTrailingPathDelimiter(name) + proposed;
  else if (!HasExtension(name)) name += ".bib";
  if (name.front() != '/' || !DirectoryExists(ExtractFilePath(name))) ShowInfoAndAbort(BadBackUpFileMessage);
  if (FileExists(name)) {
    PendingFile = name;
    Question = Format(OverwriteQuestion, name);
    return;
  }
  edtFileName = name;
}

void TfrmBackData::OverwriteAnswer(bool Yes) {
  assert(!PendingFile.empty() && "ufrmBackData: no question was asked");
  const std::string file = PendingFile;
  Question.clear();
  PendingFile.clear();
  if (!Yes) return;
  if (std::remove(file.c_str()) != 0 && FileExists(file)) throw EBackDataError(Format(CannotDeleteMessage, file));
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
    const std::string name = ExpandBackUpPath(edtFileName);
    if (name.empty() || name.front() != '/' || !FileExists(name)) ShowFmtAndAbort(NoFileMessage, name);
    edtFileName = name;
    ModalResult = mrOK;
    return;
  }
  std::string name = ExpandBackUpPath(edtFileName);
  if (name.empty() || name.back() == '/' || name.front() != '/' || !DirectoryExists(ExtractFilePath(name)))
    ShowInfoAndAbort(BadBackUpFileMessage);
  // The path field stands for a save dialog, which gives the default
  // extension and never overwrites a file without asking.
  if (!HasExtension(name)) name += ".bib";
  if (DirectoryExists(name)) ShowInfoAndAbort(BadBackUpFileMessage);
  edtFileName = name;
  if (FileExists(name)) {
    PendingFile = name;
    Question = Format(OverwriteQuestion, name);
    return;
  }
  ModalResult = mrOK;
}

void TfrmBackData::SetUploadedFile(const std::string& Name, const std::string& Bytes) {
  assert(Mode == bdRestore && "ufrmBackData: uploads are for restores");
  ClearUploadedFile();
  uploadDir_ = MakeTempFolder();
  uploadFile_ = uploadDir_ + "upload.bib";
  std::ofstream out(uploadFile_, std::ios::binary);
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

std::string RunBackDataCommand(TBackDataMode Mode, const std::string& FileName, const std::string& ShownName) {
  if (Mode == bdRestore) {
    RestoreLearnerData(FileName);
    return TfrmBackData::RestoreDoneMessage;
  }
  BackUpLearnerData(FileName);
  return Format(TfrmBackData::BackUpDoneMessage, ShownName.empty() ? FileName : ShownName);
}

std::string BackUpToBytes() {
  const std::string folder = MakeTempFolder();
  const std::string file = folder + "backup.bib";
  std::string bytes;
  try {
    BackUpLearnerData(file);
    std::ifstream in(file, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    if (!in) throw EInOutError("不能读取备份文件");
    bytes = s.str();
  } catch (...) {
    RemoveTempFolder(folder, file);
    throw;
  }
  RemoveTempFolder(folder, file);
  return bytes;
}
