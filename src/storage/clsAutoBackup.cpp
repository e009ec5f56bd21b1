// clsAutoBackup: the folder Backups beside the bank — making, checking,
// listing and thinning out the automatic backups of the learner's data.
#include "storage/clsAutoBackup.h"

#include <algorithm>
#include <cassert>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "platform/clsPlatformFile.h"
#include "platform/clsPlatformProcess.h"

#include "shell/clsGlobe.h"
#include "shell/prg.h"
#include "storage/clsLanBs_DbBackUp.h"
#include "storage/clsLanDataSet.h"
#include "storage/clsLanDb_SQLite.h"

namespace {

const char* const NamePrefix = "auto-";
const char* const NameSuffix = ".bib";
// Before NameSuffix in the name of a backup made before an import.
const char* const ImportMark = "-import";
// A backup being written: ".auto-<pid>.part". A file of this form whose
// process is gone is what a killed run left; nobody will finish it.
const char* const PartPrefix = ".auto-";
const char* const PartSuffix = ".part";

std::string PartName(long Pid) { return std::string(PartPrefix) + std::to_string(Pid) + PartSuffix; }

bool EndsWith(const std::string& Text, const std::string& End) {
  return Text.size() >= End.size() && Text.compare(Text.size() - End.size(), End.size(), End) == 0;
}

std::vector<std::string> FolderNames(const std::string& Dir) {
  std::vector<std::string> names;
  std::error_code ec;
  for (auto it = std::filesystem::directory_iterator(PlatformPath(Dir), ec);
       !ec && it != std::filesystem::directory_iterator(); it.increment(ec))
    names.push_back(PlatformPathText(it->path().filename()));
  return names;
}

void RemovePart(const std::string& File) {
  PlatformRemoveFile(File);
  PlatformRemoveFile(File + "-journal");
}

// Leftovers of runs that were killed while writing a backup.
void RemoveDeadParts(const std::string& Dir) {
  for (const std::string& name : FolderNames(Dir)) {
    if (name.rfind(PartPrefix, 0) != 0) continue;
    const size_t end = name.find(PartSuffix);
    if (end == std::string::npos) continue;
    int pid = 0;
    if (!TryStrToInt(name.substr(std::strlen(PartPrefix), end - std::strlen(PartPrefix)), pid) || pid <= 0) continue;
    if (pid == PlatformProcessId() || !PlatformProcessAlive(pid))
      RemovePart(Dir + "/" + name.substr(0, end + std::strlen(PartSuffix)));
  }
}

void Prune(const std::string& DbFileName, const std::string& Spare) {
  const auto all = ListAutoBackups(DbFileName);
  for (size_t i = AutoBackupKeep; i < all.size(); ++i)
    if (all[i].FileName != Spare) PlatformRemoveFile(all[i].FileName);
}

}  // namespace

std::string AutoBackupDir(const std::string& DbFileName) {
  const std::string dir = ExtractFilePath(DbFileName);
  std::string stem = ExtractFileName(DbFileName);
  if (EndsWith(stem, ".db")) stem.resize(stem.size() - 3);
  // The banks of the library share one folder; each keeps its backups apart,
  // under Backups beside the demo bank's, so that they move with the bank.
  for (const char* under : {"Banks/Removed/", "Banks/"}) {
    const std::string tail = std::string("/") + under;
    if (EndsWith(dir, tail)) {
      std::string sub = under;
      sub.erase(0, std::strlen("Banks/"));  // "Removed/" or ""
      return dir.substr(0, dir.size() - tail.size() + 1) + "Backups/" + sub + stem;
    }
  }
  return dir + "Backups";
}

std::string AutoBackupName(double D, bool BeforeImport) {
  int y, mo, d, h, mi, s, ms;
  DecodeDateTime(D, y, mo, d, h, mi, s, ms);
  return Format("%s%04d%02d%02d-%02d%02d%02d%s%s", NamePrefix, y, mo, d, h, mi, s, BeforeImport ? ImportMark : "",
                NameSuffix);
}

bool AutoBackupBeforeImport(const std::string& Name) {
  return EndsWith(Name, std::string(ImportMark) + NameSuffix) && !AutoBackupMoment(Name).empty();
}

std::string AutoBackupMoment(const std::string& Plain) {
  // auto-YYYYMMDD-HHMMSS.bib: 5 + 8 + 1 + 6 + 4 bytes; the mark of a backup
  // before an import may stand before ".bib".
  std::string Name = Plain;
  const std::string marked = std::string(ImportMark) + NameSuffix;
  if (EndsWith(Name, marked)) Name = Name.substr(0, Name.size() - marked.size()) + NameSuffix;
  if (Name.size() != 24 || Name.rfind(NamePrefix, 0) != 0 || !EndsWith(Name, NameSuffix) || Name[13] != '-') return "";
  const std::string date = Name.substr(5, 8), time = Name.substr(14, 6);
  for (char c : date + time)
    if (c < '0' || c > '9') return "";
  TDateTime check;
  if (!TryEncodeDate(std::stoi(date.substr(0, 4)), std::stoi(date.substr(4, 2)), std::stoi(date.substr(6, 2)), check))
    return "";
  if (std::stoi(time.substr(0, 2)) > 23 || std::stoi(time.substr(2, 2)) > 59 || std::stoi(time.substr(4, 2)) > 59)
    return "";
  return date.substr(0, 4) + "-" + date.substr(4, 2) + "-" + date.substr(6, 2) + " " + time.substr(0, 2) + ":" +
         time.substr(2, 2) + ":" + time.substr(4, 2);
}

std::vector<TAutoBackupInfo> ListAutoBackups(const std::string& DbFileName) {
  const std::string dir = AutoBackupDir(DbFileName);
  std::vector<TAutoBackupInfo> list;
  for (const std::string& name : FolderNames(dir)) {
    const std::string moment = AutoBackupMoment(name);
    if (moment.empty()) continue;
    const std::string file = dir + "/" + name;
    const TPlatformFileFacts facts = PlatformFileFacts(file);
    if (!facts.Regular) continue;
    list.push_back({file, moment, facts.Size, AutoBackupBeforeImport(name)});
  }
  // The moment is fixed-width, so text order is time order.
  std::sort(list.begin(), list.end(),
            [](const TAutoBackupInfo& A, const TAutoBackupInfo& B) { return A.Moment > B.Moment; });
  return list;
}

bool AutoBackupDue(const std::string& DbFileName) {
  const std::string today = FormatDateText(Date());
  for (const TAutoBackupInfo& b : ListAutoBackups(DbFileName))
    if (b.Moment.compare(0, today.size(), today) == 0) return false;
  return true;
}

bool BackUpFileIntact(const std::string& FileName) {
  if (!FileExists(FileName)) return false;
  try {
    TLanDb_SQLite db(FileName);
    auto rows = db.GetDataSet("PRAGMA integrity_check");
    if (rows->RecordCount() != 1) return false;
    rows->First();
    return rows->Fields(0).AsString() == "ok";
  } catch (const std::exception&) {
    return false;
  }
}

std::string MakeAutoBackup(const std::string& DbFileName, const std::string& Spare, TAutoBackupKind Kind) {
  assert(Globe && DbFileName == Globe->DbFileName && "clsAutoBackup: the backup path copies Globe's bank");
  const std::string dir = AutoBackupDir(DbFileName);
  // A library bank's folder lies one or two levels below Backups.
  for (const std::string& up :
       {ExtractFilePath(ExtractFilePath(dir).substr(0, ExtractFilePath(dir).size() - 1)), ExtractFilePath(dir)})
    if (!up.empty() && !DirectoryExists(up)) PlatformMakePrivateFolder(up);
  if (!DirectoryExists(dir) && !PlatformMakePrivateFolder(dir) && !DirectoryExists(dir))
    throw EInOutError(Format("不能建立文件夹%s：%s", dir, std::strerror(errno)));
  RemoveDeadParts(dir);

  const std::string part = dir + "/" + PartName(PlatformProcessId());
  RemovePart(part);
  try {
    BackUpLearnerData(part, Kind != TAutoBackupKind::LearnerData);
    if (!BackUpFileIntact(part)) throw ESQLiteException(Format("备份文件%s没有通过完整性检查", part));
    if (!PlatformSyncFile(part)) throw EInOutError(Format("不能把备份文件%s写入磁盘：%s", part, std::strerror(errno)));

    const bool beforeImport = Kind == TAutoBackupKind::BeforeImport;
    TDateTime moment = Now();
    std::string file = dir + "/" + AutoBackupName(moment, beforeImport);
    // Two backups in one second (a restore right after the start) must not
    // replace each other: the older one may hold the only copy of the data.
    // Nor may two share a moment under the two name forms: the list orders
    // them by it.
    auto taken = [&] {
      return FileExists(dir + "/" + AutoBackupName(moment, false)) ||
             FileExists(dir + "/" + AutoBackupName(moment, true));
    };
    for (int i = 0; i < 120 && taken(); ++i) {
      moment += EncodeTime(0, 0, 1);
      file = dir + "/" + AutoBackupName(moment, beforeImport);
    }
    if (FileExists(file)) throw EInOutError(Format("文件%s已经存在", file));
    if (!PlatformReplaceFile(part, file))
      throw EInOutError(Format("不能把备份文件改名为%s：%s", file, std::strerror(errno)));
    // A rename is only as durable as the folder that records it.
    PlatformSyncFolder(dir);
    Prune(DbFileName, Spare);
    return file;
  } catch (...) {
    RemovePart(part);
    throw;
  }
}

std::string AutoBackupAtStart(const std::string& DbFileName) {
  if (!AutoBackupDue(DbFileName)) return "";
  return MakeAutoBackup(DbFileName);
}
