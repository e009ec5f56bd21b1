// Tests of the backup/restore dialog: how the path field is checked in both
// modes, the overwrite question, uploads, and the command after OK.
#include "windows/ufrmBackData.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <fstream>

#include "shell/prg.h"
#include "support/FixtureBank.h"
#include "support/TempBank.h"
#include "support/TestHelpers.h"

namespace {

// HOME points at a folder of the test while the object lives.
class TTempHome {
 public:
  TTempHome() {
    const char* old = ::getenv("HOME");
    had_ = old != nullptr;
    if (had_) old_ = old;
    ::setenv("HOME", dir_.Path().c_str(), 1);
  }
  ~TTempHome() {
    if (had_) ::setenv("HOME", old_.c_str(), 1);
    else ::unsetenv("HOME");
  }
  const std::string& Path() const { return dir_.Path(); }

 private:
  TFixtureDir dir_;
  bool had_ = false;
  std::string old_;
};

void Touch(const std::string& File, const std::string& Text = "x") { std::ofstream(File) << Text; }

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
  ::mkdir((h + "备份").c_str(), 0700);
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

TEST(BackDataTest, OverwriteQuestionDeletesOnlyOnYes) {
  TTempHome home;
  const std::string file = home.Path() + "旧.bib";
  for (bool yes : {false, true}) {
    SCOPED_TRACE(yes);
    Touch(file);
    auto form = Dialog(bdBackUp);
    form->edtFileName = file;
    form->btnSetFileClick();
    EXPECT_EQ(form->Question, "文件" + file + "已经存在，是否覆盖原文件？");
    EXPECT_TRUE(FileExists(file));  // nothing happens before the answer
    form->edtFileName = "typed meanwhile";
    form->OverwriteAnswer(yes);
    EXPECT_EQ(form->Question, "");
    EXPECT_EQ(FileExists(file), !yes);
    EXPECT_EQ(form->edtFileName, yes ? file : "typed meanwhile");
  }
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
  // After 是 the OK goes through and the name is free for the backup.
  auto form = Dialog(bdBackUp);
  form->edtFileName = h + "有.bib";
  form->btnOKClick();
  form->OverwriteAnswer(true);
  form->btnOKClick();
  EXPECT_EQ(form->ModalResult, mrOK);
  EXPECT_FALSE(FileExists(h + "有.bib"));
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
  std::ofstream(downloaded, std::ios::binary) << bytes;
  RunBackDataCommand(bdRestore, downloaded);
  EXPECT_EQ(bank.Value("SELECT UserNote FROM UserNote"), "笔记");
}
