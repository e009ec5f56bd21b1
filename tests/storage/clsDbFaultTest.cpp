// Tests of the learner's words for a failed operation on the bank file.
#include "storage/clsDbFault.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "support/FixtureBank.h"

TEST(DbFault, NamesWhatHappenedAndWhatToDo) {
  const TDbPlace writable{"/home/x/Data/Maindb.db", true, true};
  const TDbPlace roFolder{"/home/x/Data/Maindb.db", false, true};
  const TDbPlace roFile{"/home/x/Data/Maindb.db", true, false};
  const struct {
    int Code;
    TDbPlace Place;
    const char* Reason;  // "" = a fault of the program, left to it
    const char* ToDo;    // a piece of the advice
  } cases[] = {
      {SQLITE_BUSY, writable, "题库文件正被另一个程序使用，等了几秒仍没有空出来", "请关闭其他正在使用题库的程序"},
      {SQLITE_BUSY | (2 << 8), writable, "题库文件正被另一个程序使用，等了几秒仍没有空出来", "后再试一次"},
      {SQLITE_FULL, writable, "磁盘已满", "请清理出一些磁盘空间"},
      // The journal cannot be made beside a bank that is itself writable.
      {SQLITE_CANTOPEN, roFolder, "题库所在的文件夹/home/x/Data/是只读的，不能写入", "允许写入"},
      {SQLITE_READONLY, roFile, "题库文件/home/x/Data/Maindb.db是只读的，不能写入", "允许写入"},
      {SQLITE_READONLY, writable, "题库文件/home/x/Data/Maindb.db不能写入", "允许写入"},
      {SQLITE_IOERR, writable, "读写题库文件时出错", "请检查磁盘"},
      {SQLITE_CORRUPT, writable, "题库文件已经损坏", "用自动备份恢复题库"},
      {SQLITE_ERROR, writable, "", ""},
      {0, writable, "", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DbFaultReason(c.Code, c.Place), c.Reason) << c.Code;
    const std::string text = DbFaultText(c.Code, c.Place);
    if (*c.Reason == '\0') {
      EXPECT_EQ(text, "") << c.Code;
    } else {
      EXPECT_EQ(text.rfind(c.Reason, 0), 0u) << text;
      EXPECT_NE(text.find(c.ToDo), std::string::npos) << text;
    }
  }
}

TEST(DbFault, ThePlaceIsReadFromTheDisk) {
  TFixtureDir d;
  const TDbPlace missing = DbPlaceOf(d.Path() + "Maindb.db");
  EXPECT_TRUE(missing.FolderWritable);
  EXPECT_FALSE(missing.FileWritable);
  const TDbPlace none = DbPlaceOf("");
  EXPECT_TRUE(none.FolderWritable && none.FileWritable);
}
