// clsDbFault: owns the learner's words for the faults of the bank file — a
// lock held elsewhere, a full disk, a folder or file that cannot be written,
// a failing disk, a damaged file.
#include "storage/clsDbFault.h"

#include <sqlite3.h>

#include "platform/clsPlatformFile.h"
#include "shell/prg.h"

TDbPlace DbPlaceOf(const std::string& DbFileName) {
  TDbPlace p;
  p.DbFileName = DbFileName;
  if (DbFileName.empty()) return p;
  const std::string folder = ExtractFilePath(DbFileName);
  p.FolderWritable = PlatformCanWrite(folder.empty() ? std::string(".") : folder);
  p.FileWritable = PlatformCanWrite(DbFileName);
  return p;
}

std::string DbFaultReason(int Code, const TDbPlace& Place) {
  switch (Code & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED: return "题库文件正被另一个程序使用，等了几秒仍没有空出来";
    case SQLITE_FULL: return "磁盘已满";
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_CANTOPEN:
      // Every write makes a journal beside the bank, so a folder that takes
      // no new file stops the writes of a bank that is itself writable.
      if (!Place.FolderWritable) return "题库所在的文件夹" + ExtractFilePath(Place.DbFileName) + "是只读的，不能写入";
      if (!Place.FileWritable) return "题库文件" + Place.DbFileName + "是只读的，不能写入";
      return "题库文件" + Place.DbFileName + "不能写入";
    case SQLITE_IOERR: return "读写题库文件时出错";
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB: return "题库文件已经损坏";
    default: return std::string();
  }
}

std::string DbFaultText(int Code, const TDbPlace& Place) {
  const std::string reason = DbFaultReason(Code, Place);
  if (reason.empty()) return reason;
  switch (Code & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED: return reason + "。请关闭其他正在使用题库的程序（例如另一个知行题苑或数据库工具）后再试一次。";
    case SQLITE_FULL:
      return reason + "，题库无法写入，刚才的操作没有完成，原有数据没有改动。请清理出一些磁盘空间后再试一次。";
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_CANTOPEN: return reason + "，刚才的操作没有完成。请在文件属性中允许写入后再试一次。";
    case SQLITE_IOERR:
      return reason + "，可能是磁盘故障或存储设备已被拔出，刚才的操作没有完成。请检查磁盘后重新启动本软件。";
    default: return reason + "。请退出本软件后重新启动，启动时可以用自动备份恢复题库。";
  }
}
