// Tests of the backup/restore dialog: how the path field is checked in both
// modes, the overwrite question, uploads, and the command after OK.
#include "windows/ufrmBackData.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cerrno>
#include <fstream>
#include <functional>

#include "platform/clsPlatformFile.h"
#include "platform/clsPlatformFolders.h"
#include "platform/clsPlatformProcess.h"
#include "shell/prg.h"
#include "storage/clsLanBs_DbBackUp.h"
#include "storage/clsLanDb_SQLite.h"
#include "support/FixtureBank.h"
#include "support/TempBank.h"
#include "support/TestHelpers.h"
#include "support/TestProcess.h"

namespace {

// The user's own folder is a folder of the test while the object lives.
class TTempHome {
 public:
  TTempHome() {
    old_ = PlatformEnv(PlatformHomeVariable());
    had_ = !old_.empty();
    PlatformSetEnv(PlatformHomeVariable(), dir_.Path());
  }
  ~TTempHome() { PlatformSetEnv(PlatformHomeVariable(), had_ ? old_ : std::string()); }
  const std::string& Path() const { return dir_.Path(); }

 private:
  TFixtureDir dir_;
  bool had_ = false;
  std::string old_;
};

void Touch(const std::string& File, const std::string& Text = "x") { std::ofstream(PlatformPath(File)) << Text; }

std::unique_ptr<TfrmBackData> Dialog(TBackDataMode Mode) {
  BackDataMode() = Mode;
  return std::make_unique<TfrmBackData>();
}

}  // namespace

TEST(BackDataTest, CaptionsFollowTheMode) {
  EXPECT_EQ(Dialog(bdBackUp)->Caption, "数据备份");
  EXPECT_EQ(Dialog(bdBackUp)->TabSheet1Caption, "数据备份");
  EXPECT_EQ(Dialog(bdRestore)->Caption, "数据还原");
  EXPECT_EQ(Dialog(bdRestore)->TabSheet1Caption, "数据还原");
}

TEST(BackDataTest, DefaultNameIsTheDayFollowedByBackUp) {
  EXPECT_EQ(DefaultBackUpFileName(EncodeDate(2024, 3, 5)), "2024年03月05日数据备份.bib");
}

TEST(BackDataTest, BackUpSetFileProposesAndCompletesNames) {
  TTempHome home;
  const std::string today = DefaultBackUpFileName(Date());
  const std::string h = home.Path();
  PlatformMakePrivateFolder(h + "备份");
  const struct {
    std::string Typed, Field, Abort;
  } Cases[] = {
      {"", h + today, ""},
      {"~", h + today, ""},
      {h + "备份", h + "备份/" + today, ""},
      {h + "备份/", h + "备份/" + today, ""},
      {"~/备份/我的", h + "备份/我的.bib", ""},
      {"  " + h + "a.bak  ", h + "a.bak", ""},
      {h + "没有/a.bib", h + "没有/a.bib", "请填写正确的数据备份文件"},
      {"a.bib", "a.bib", "请填写正确的数据备份文件"},
  };
  for (const auto& c : Cases) {
    SCOPED_TRACE(c.Typed);
    auto form = Dialog(bdBackUp);
    form->edtFileName = c.Typed;
    EXPECT_EQ(AbortMessage([&] { form->btnSetFileClick(); }), c.Abort);
    EXPECT_EQ(form->edtFileName, c.Abort.empty() ? c.Field : c.Typed);
    EXPECT_EQ(form->Question, "");
  }
}

// 是 to the question only records the consent: the old file stays (also
// when the dialog is then closed), and only that very name may be replaced.
TEST(BackDataTest, OverwriteAnswerDeletesNothingAndAgreesToThatNameOnly) {
  TTempHome home;
  const std::string file = home.Path() + "旧.bib", other = home.Path() + "别的.bib";
  Touch(file, "old");
  Touch(other, "other");
  for (bool yes : {false, true}) {
    SCOPED_TRACE(yes);
    auto form = Dialog(bdBackUp);
    form->edtFileName = file;
    form->btnSetFileClick();
    EXPECT_EQ(form->Question, "文件" + file + "已经存在，是否覆盖原文件？");
    form->edtFileName = "typed meanwhile";
    form->OverwriteAnswer(yes);
    EXPECT_EQ(form->Question, "");
    EXPECT_EQ(LoadFileBytes(file), "old");
    EXPECT_EQ(form->edtFileName, yes ? file : "typed meanwhile");

    // OK on the agreed name goes through at once; on another existing name
    // it asks again.
    form->edtFileName = file;
    form->btnOKClick();
    EXPECT_EQ(form->ModalResult, yes ? mrOK : mrNone);
    EXPECT_EQ(form->Question, yes ? "" : "文件" + file + "已经存在，是否覆盖原文件？");
    form->ModalResult = mrNone;
    form->edtFileName = other;
    form->btnOKClick();
    EXPECT_EQ(form->ModalResult, mrNone);
    EXPECT_EQ(form->Question, "文件" + other + "已经存在，是否覆盖原文件？");
  }
  EXPECT_EQ(LoadFileBytes(file), "old");
  EXPECT_EQ(LoadFileBytes(other), "other");
}

// Names a backup may never take, through "..." or OK: the bank's folder (the
// bank, its working files, the automatic backups), and an existing file
// that is no backup.
TEST(BackDataTest, BackUpTargetsInTheBanksFolderOrOverOtherFilesAreRefused) {
  TTempBank bank;
  TTempHome home;
  const std::string data = bank.Home() + "Data/";
  const std::string h = home.Path();
  Touch(h + "论文.docx", "my thesis");
  PlatformMakePrivateFolder(data + "Backups");
  const struct {
    std::string Typed, Abort;
  } Cases[] = {
      {data + "Maindb.db", Format(BankFolderRefusal, data + "Maindb.db", data)},
      {data + "Maindb", Format(BankFolderRefusal, data + "Maindb.bib", data)},
      {data + "Backups/x.bib", Format(BankFolderRefusal, data + "Backups/x.bib", data)},
      {bank.Home() + "Data/../Data/.lorvane.lock",
       Format(BankFolderRefusal, bank.Home() + "Data/../Data/.lorvane.lock", data)},
      {h + "论文.docx",
       "文件" + h + "论文.docx已经存在，它不是数据备份文件（*.bib），不能用备份覆盖它。请换一个文件名。"},
  };
  for (const auto& c : Cases) {
    SCOPED_TRACE(c.Typed);
    for (bool viaSetFile : {true, false}) {
      auto form = Dialog(bdBackUp);
      form->edtFileName = c.Typed;
      EXPECT_EQ(AbortMessage([&] { viaSetFile ? form->btnSetFileClick() : form->btnOKClick(); }), c.Abort);
      EXPECT_EQ(form->Question, "");
      EXPECT_EQ(form->ModalResult, mrNone);
    }
  }
  EXPECT_EQ(LoadFileBytes(h + "论文.docx"), "my thesis");
  EXPECT_EQ(bank.Value("PRAGMA integrity_check"), "ok");
}

TEST(BackDataTest, BackUpOKChecksFolderAndAsksBeforeOverwriting) {
  TTempHome home;
  const std::string h = home.Path();
  Touch(h + "有.bib");
  const struct {
    std::string Typed, Field, Abort, Question;
    TModalResult Result;
  } Cases[] = {
      {h + "新.bib", h + "新.bib", "", "", mrOK},
      {"~/新", h + "新.bib", "", "", mrOK},
      {"新.bib", "新.bib", "请填写正确的数据备份文件", "", mrNone},
      {"", "", "请填写正确的数据备份文件", "", mrNone},
      {h, h, "请填写正确的数据备份文件", "", mrNone},
      {h + "无/x.bib", h + "无/x.bib", "请填写正确的数据备份文件", "", mrNone},
      {h + "有.bib", h + "有.bib", "", "文件" + h + "有.bib已经存在，是否覆盖原文件？", mrNone},
  };
  for (const auto& c : Cases) {
    SCOPED_TRACE(c.Typed);
    auto form = Dialog(bdBackUp);
    form->edtFileName = c.Typed;
    EXPECT_EQ(AbortMessage([&] { form->btnOKClick(); }), c.Abort);
    EXPECT_EQ(form->edtFileName, c.Field);
    EXPECT_EQ(form->Question, c.Question);
    EXPECT_EQ(form->ModalResult, c.Result);
  }
  // After 是 the OK goes through; the old file is still there for the
  // backup to replace.
  auto form = Dialog(bdBackUp);
  form->edtFileName = h + "有.bib";
  form->btnOKClick();
  form->OverwriteAnswer(true);
  form->btnOKClick();
  EXPECT_EQ(form->ModalResult, mrOK);
  EXPECT_TRUE(FileExists(h + "有.bib"));
}

TEST(BackDataTest, RestoreAcceptsOnlyAnExistingFile) {
  TTempHome home;
  const std::string h = home.Path();
  Touch(h + "备份.bib");
  const struct {
    std::string Typed, Abort;
  } Cases[] = {
      {h + "备份.bib", ""},
      {"~/备份.bib", ""},
      {h + "没有.bib", "文件" + h + "没有.bib不存在，请填写正确的数据备份文件。"},
      {h, "文件" + h + "不存在，请填写正确的数据备份文件。"},
      {"备份.bib", "文件备份.bib不存在，请填写正确的数据备份文件。"},
  };
  for (const auto& c : Cases) {
    SCOPED_TRACE(c.Typed);
    for (bool viaSetFile : {true, false}) {
      auto form = Dialog(bdRestore);
      form->edtFileName = c.Typed;
      EXPECT_EQ(AbortMessage([&] { viaSetFile ? form->btnSetFileClick() : form->btnOKClick(); }), c.Abort);
      EXPECT_EQ(form->edtFileName, c.Abort.empty() ? h + "备份.bib" : c.Typed);
      if (!viaSetFile) {
        EXPECT_EQ(form->ModalResult, c.Abort.empty() ? mrOK : mrNone);
      }
    }
  }
}

TEST(BackDataTest, UploadIsTheFileToRestoreUntilDroppedAndGoesWithTheDialog) {
  auto form = Dialog(bdRestore);
  form->SetUploadedFile("C:\\fakepath\\2024年备份.bib", "bytes");
  form->SetUploadedFile("2024年备份.bib", "SQLite format 3");
  const std::string file = form->FileName();
  EXPECT_EQ(form->edtFileName, "2024年备份.bib");
  ASSERT_TRUE(FileExists(file));
  EXPECT_EQ(LoadTextFile(file), "SQLite format 3\r\n");
  EXPECT_EQ(AbortMessage([&] { form->btnOKClick(); }), "");
  EXPECT_EQ(form->ModalResult, mrOK);
  form.reset();
  EXPECT_FALSE(FileExists(file));
  EXPECT_FALSE(DirectoryExists(ExtractFilePath(file)));

  form = Dialog(bdRestore);
  form->SetUploadedFile("a.bib", "x");
  const std::string dropped = form->FileName();
  form->ClearUploadedFile();
  EXPECT_FALSE(FileExists(dropped));
  form->edtFileName = "/nowhere/a.bib";
  EXPECT_EQ(form->FileName(), "/nowhere/a.bib");
}

TEST(BackDataCommandTest, BackUpThenRestoreReportsAndBringsDataBack) {
  TTempBank bank;
  bank.Exec("INSERT INTO UserNote VALUES (1,'笔记'); UPDATE UserSetting SET TestBgColor='#010203'");
  TFixtureDir dir;
  const std::string file = dir.Path() + "b.bib";
  EXPECT_EQ(RunBackDataCommand(bdBackUp, file), "数据成功备份在[" + file + "]文件中，将保存好此文件。");
  bank.Exec("DELETE FROM UserNote; UPDATE UserSetting SET TestBgColor=''");
  EXPECT_EQ(RunBackDataCommand(bdRestore, file), "数据还原成功。");
  EXPECT_EQ(bank.Value("SELECT UserNote||TestBgColor FROM UserNote, UserSetting"), "笔记#010203");

  // The download: the same backup as bytes, which restore as a file would.
  const std::string bytes = BackUpToBytes();
  EXPECT_EQ(bytes.substr(0, 16), std::string("SQLite format 3\0", 16));
  bank.Exec("DELETE FROM UserNote");
  const std::string downloaded = dir.Path() + "downloaded.bib";
  std::ofstream(PlatformPath(downloaded), std::ios::binary) << bytes;
  RunBackDataCommand(bdRestore, downloaded);
  EXPECT_EQ(bank.Value("SELECT UserNote FROM UserNote"), "笔记");
}

// Every restore first puts the present data into an automatic backup, which
// the restore dialog lists and restores from: a wrong file chosen costs
// nothing.
TEST(BackDataAutoTest, RestoreKeepsThePresentDataInAnAutomaticBackupToGoBackTo) {
  TTempBank bank;
  bank.Exec("INSERT INTO UserNote VALUES (1,'今天的笔记')");
  TFixtureDir dir;
  const std::string old = dir.Path() + "old.bib";
  bank.Exec("UPDATE UserSetting SET TestBgColor='#AABBCC'");
  RunBackDataCommand(bdBackUp, old);  // a backup without today's note
  ExecOnFile(old, "DELETE FROM UserNote");

  EXPECT_EQ(RunBackDataCommand(bdRestore, old), "数据还原成功。");
  EXPECT_EQ(bank.Value("SELECT COUNT(*) FROM UserNote"), "0");

  auto form = Dialog(bdRestore);
  ASSERT_EQ(form->AutoBackups.size(), 1u);
  EXPECT_GT(form->ClientHeight, 236);
  const std::string name = ExtractFileName(form->AutoBackups[0].FileName);
  EXPECT_EQ(form->AutoBackupFile(name), form->AutoBackups[0].FileName);
  EXPECT_EQ(RunBackDataCommand(bdRestore, form->AutoBackupFile(name)), "数据还原成功。");
  EXPECT_EQ(bank.Value("SELECT UserNote FROM UserNote"), "今天的笔记");
  EXPECT_EQ(ListAutoBackups(bank.DbFileName()).size(), 2u);  // that restore kept one too

  // Only names of the list, as they are on disk now; a path is no name.
  for (const std::string& bad : std::vector<std::string>{"auto-20200101-000000.bib", "../Maindb.db", "/" + name, old})
    EXPECT_EQ(AbortMessage([&] { form->AutoBackupFile(bad); }), "自动备份" + bad + "已经不存在了。") << bad;
  EXPECT_TRUE(Dialog(bdBackUp)->AutoBackups.empty());
}

TEST(BackDataAutoTest, NoRestoreWithoutTheBackupBeforeIt) {
  TTempBank bank;
  bank.Exec("INSERT INTO UserNote VALUES (1,'今天的笔记')");
  TFixtureDir dir;
  const std::string old = dir.Path() + "old.bib";
  RunBackDataCommand(bdBackUp, old);
  ExecOnFile(old, "DELETE FROM UserNote");
  std::ofstream(PlatformPath(AutoBackupDir(bank.DbFileName()))) << "a file where the folder belongs";
  try {
    RunBackDataCommand(bdRestore, old);
    ADD_FAILURE() << "restored without a backup before";
  } catch (const EBackDataError& e) {
    EXPECT_EQ(std::string(e.what()).rfind("数据还原没有进行：还原之前不能先把现在的数据自动备份（", 0), 0u) << e.what();
  }
  EXPECT_EQ(bank.Value("SELECT COUNT(*) FROM UserNote"), "1");
}

// What the learner reads about a file that cannot be restored: the reason in
// Chinese, that nothing changed, and the library's text for help.
TEST(BackDataAutoTest, RestoreFailuresSayInChineseWhatIsWrongWithTheFile) {
  const struct {
    const char* Error;
    const char* Reason;
  } Cases[] = {
      {"Error executing SQL \"SELECT * FROM [History] LIMIT 0\" : file is not a database",
       "这个文件不是数据备份文件：它不是数据库文件，或者文件头已经损坏"},
      {"Error executing SQL \"SELECT * FROM [History] LIMIT 0\" : no such table: History",
       "这个文件缺少数据表History，它不是本软件的数据备份文件，或者备份不完整"},
      {"Error executing SQL \"DELETE FROM MainDb.[ReplyLog]\" : no such table: MainDb.ReplyLog",
       "题库文件缺少数据表ReplyLog，题库已经损坏"},
      {"Error executing SQL \"SELECT * FROM [AllTest] LIMIT 0\" : database disk image is malformed",
       "这个文件已经损坏，里面的数据读不出来"},
      {"Error executing SQL \"INSERT INTO MainDb.[History] SELECT * FROM [History]\" : table History has 12 "
       "columns but 2 values were supplied",
       "这个文件中数据表的结构与本软件的数据备份不同"},
      {"不能将'vielleicht'转换为逻辑值", "这个文件中有不正确的数据"},
      {"Error executing SQL statement \"INSERT ...\" : NOT NULL constraint failed: History.Caption",
       "这个文件中有不正确的数据"},
      {"Error executing SQL \"ATTACH DATABASE ? AS MainDb\" : database is locked",
       "题库文件正被另一个程序使用，等了几秒仍没有空出来，请稍后再试"},
      {"Error executing SQL statement \"COMMIT;\" : database or disk is full",
       "磁盘空间不足，还原的数据写不进题库，请清理磁盘后再试"},
      {"Failed to open database \"/a/b.bib\" : file not found", "找不到这个文件"},
      {"backup format 2 is newer than 1", "这个备份文件由较新版本的软件制作，本软件不能还原它，请先升级软件"},
      {"something nobody foresaw", "这个文件不能用来还原数据"},
  };
  for (const auto& c : Cases)
    EXPECT_EQ(RestoreFailedMessage(c.Error),
              std::string("数据还原失败：") + c.Reason + "。原来的数据没有改变。\n（" + c.Error + "）");

  // Through the command: a text file given to restore.
  TTempBank bank;
  bank.Exec("INSERT INTO UserNote VALUES (1,'笔记')");
  TFixtureDir dir;
  const std::string text = dir.Path() + "notes.bib";
  std::ofstream(PlatformPath(text)) << "这不是数据库，只是一段文字。\n";
  try {
    RunBackDataCommand(bdRestore, text);
    ADD_FAILURE() << "restored a text file";
  } catch (const EBackDataError& e) {
    EXPECT_NE(std::string(e.what()).find("这个文件不是数据备份文件"), std::string::npos) << e.what();
    EXPECT_NE(std::string(e.what()).find("file is not a database"), std::string::npos) << e.what();
  }
  EXPECT_EQ(bank.Value("SELECT UserNote FROM UserNote"), "笔记");
}

// A file with a value the program could not read back is refused before
// anything happens, the automatic backup before a restore included: a wrong
// file tried again and again must not push older automatic backups out.
TEST(BackDataAutoTest, ARestoreRefusedForAValueSaysWhereAndChangesNothing) {
  TTempBank bank;
  bank.Exec(
      "INSERT INTO History VALUES (1,'第一章',2,1,'2024-03-01 08:00:00','2024-03-01 08:10:00',-1,1,1,3,1,"
      "'2024-03-01');"
      "INSERT INTO UserNote VALUES (1,'笔记')");
  TFixtureDir dir;
  const std::string file = dir.Path() + "b.bib";
  RunBackDataCommand(bdBackUp, file);
  ExecOnFile(file, "UPDATE History SET ReplyDate='garbage'");
  bank.Exec("DELETE FROM UserNote");
  try {
    RunBackDataCommand(bdRestore, file);
    ADD_FAILURE() << "restored";
  } catch (const EBackDataError& e) {
    EXPECT_EQ(
        std::string(e.what()),
        "数据还原失败：备份文件中History表第1行的ReplyDate不是有效的日期（garbage），无法还原。原来的数据没有改变。");
  }
  EXPECT_EQ(bank.Value("SELECT COUNT(*) FROM UserNote"), "0");
  EXPECT_TRUE(ListAutoBackups(bank.DbFileName()).empty());
}

// What the learner reads when a backup could not be written: what happened
// and what to do, in Chinese, the library's own text only after it.
TEST(BackDataCommandTest, BackUpFailuresSayInChineseWhatHappenedAndWhatToDo) {
  const std::string folder = "/home/学生/备份/";
  const struct {
    std::function<void()> Throw;
    std::string Reason;
  } Cases[] = {
      {[] { throw ESQLiteException("Error executing SQL \"COMMIT;\" : database or disk is full", SQLITE_FULL); },
       "磁盘空间不足，备份文件写不下。请清理磁盘，或把备份保存到别的磁盘"},
      {[] { throw EBackUpIOError("不能把文件a改名为b：No space left on device", ENOSPC); },
       "磁盘空间不足，备份文件写不下。请清理磁盘，或把备份保存到别的磁盘"},
      {[] { throw EBackUpIOError("不能在文件夹x中建立临时文件：Read-only file system", EROFS); },
       "文件夹" + folder + "是只读的，不能在那里保存备份。请选择别的文件夹"},
      {[] { throw ESQLiteException("attempt to write a readonly database", SQLITE_READONLY); },
       "文件夹" + folder + "是只读的，不能在那里保存备份。请选择别的文件夹"},
      {[] { throw EBackUpIOError("不能在文件夹x中建立临时文件：Permission denied", EACCES); },
       "没有在文件夹" + folder + "中写文件的权限。请选择别的文件夹"},
      {[] { throw ESQLiteException("Failed to open database \"x\" : unable to open database file", SQLITE_CANTOPEN); },
       "没有在文件夹" + folder + "中写文件的权限。请选择别的文件夹"},
      {[] { throw ESQLiteException("database is locked", SQLITE_BUSY); },
       "题库文件正被另一个程序使用，等了几秒仍没有空出来。请稍后再试"},
      {[] { throw ESQLiteException("database disk image is malformed", SQLITE_CORRUPT); },
       "题库文件已经损坏，里面的数据读不出来。请重新启动本软件，按提示用自动备份恢复"},
      {[] { throw EBackUpIOError("不能把文件a写入磁盘：Input/output error", EIO); },
       "读写磁盘时出错。请检查磁盘，或把备份保存到别的地方"},
      {[] { throw EInOutError("不能建立文件夹/x/Backups：File exists"); }, "不能建立文件夹/x/Backups：File exists"},
      {[] { throw ESQLiteException("something nobody foresaw"); }, "备份文件没有写成。请换一个文件夹再试"},
  };
  for (const auto& c : Cases) {
    try {
      c.Throw();
    } catch (const std::exception& e) {
      SCOPED_TRACE(e.what());
      EXPECT_EQ(BackUpFailedMessage(e, folder),
                "数据备份失败：" + c.Reason + "。已有的文件没有改变。\n（" + e.what() + "）");
    }
  }
}

// A disk too small for the new backup: the old backup of that name stays as
// it was, no temporary file is left, and the learner reads why in Chinese.
// A real full file system (tmpfs) needs root and mount; elsewhere the test
// is skipped.
TEST(BackDataCommandTest, BackUpOntoAFullDiskKeepsTheOldBackUp) {
  TTempBank bank;
  TFixtureDir dir;
  const std::string disk = dir.Path() + "disk";
  ASSERT_TRUE(PlatformMakePrivateFolder(disk));
  if (!TestMountSmallDisk(disk, "192k")) GTEST_SKIP() << "a small tmpfs needs root and mount";
  struct TUnmount {
    std::string Path;
    ~TUnmount() { TestUnmount(Path); }
  } unmount{disk};

  const std::string file = disk + "/备份.bib";
  bank.Exec("INSERT INTO UserNote VALUES (1,'旧的笔记')");
  RunBackDataCommand(bdBackUp, file);
  const std::string old = LoadFileBytes(file);
  bank.Exec("INSERT INTO UserNote VALUES (2, hex(randomblob(150000)))");  // 300 KB: more than the disk
  try {
    RunBackDataCommand(bdBackUp, file);
    ADD_FAILURE() << "a backup larger than the disk was written";
  } catch (const EBackDataError& e) {
    EXPECT_EQ(std::string(e.what()).rfind("数据备份失败：磁盘空间不足，备份文件写不下。", 0), 0u) << e.what();
  }
  EXPECT_EQ(LoadFileBytes(file), old);
  EXPECT_EQ(FolderFiles(disk), std::vector<std::string>{"备份.bib"});
}
