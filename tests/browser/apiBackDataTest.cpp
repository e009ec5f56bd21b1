// Tests of the backup dialog's operations as a caller with the key can drive
// them: the overwrite answer deletes nothing, a file is replaced only through
// the question about that file, and the bank's folder is never a target.
#include "browser/apiBackData.h"

#include <gtest/gtest.h>

#include <fstream>

#include "shell/prg.h"
#include "storage/clsLanBs_DbBackUp.h"
#include "support/FixtureBank.h"
#include "support/TempBank.h"
#include "platform/clsPlatformFile.h"

using json = nlohmann::json;

namespace {

class BackDataOperations : public ::testing::Test {
 protected:
  BackDataOperations() {
    RegisterBackDataOperations(reg);
    TApiReply r = Run("OpenBackupDialog");
    EXPECT_EQ(r.Status, 200) << r.Body.dump();
    window = r.Body["result"]["window"].get<std::string>();
  }
  TApiReply Run(const std::string& Op, json Args = json::object()) {
    if (!window.empty()) Args["window"] = window;
    return RunApiOperation(reg, forms, Op, Args.dump());
  }

  TTempBank bank;
  TFixtureDir dir;
  TApiRegistry reg;
  TFormStore forms;
  std::string window;
};

}  // namespace

TEST_F(BackDataOperations, AnOverwriteWithoutItsQuestionIsRefusedAndYesDeletesNothing) {
  const std::string file = dir.Path() + "旧备份.bib";
  std::ofstream(PlatformPath(file)) << "old backup";

  TApiReply r = Run("backdata.overwrite", {{"yes", true}});
  EXPECT_EQ(r.Status, 400) << r.Body.dump();
  EXPECT_EQ(LoadFileBytes(file), "old backup");

  r = Run("backdata.setfile", {{"edtFileName", file}});
  ASSERT_EQ(r.Status, 200) << r.Body.dump();
  EXPECT_EQ(r.Body["result"]["question"], "文件" + file + "已经存在，是否覆盖原文件？");
  r = Run("backdata.overwrite", {{"yes", true}});
  ASSERT_EQ(r.Status, 200) << r.Body.dump();
  EXPECT_EQ(LoadFileBytes(file), "old backup");

  // The OK after 是 writes the new backup over it, whole.
  r = Run("backdata.ok", {{"edtFileName", file}});
  ASSERT_EQ(r.Status, 200) << r.Body.dump();
  EXPECT_EQ(r.Body["result"]["ModalResult"], 1);
  EXPECT_EQ(LoadFileBytes(file).substr(0, 15), "SQLite format 3");
}

// Whatever path the caller sends: the bank, its folder, and files other than
// backups stay as they were.
TEST_F(BackDataOperations, NoOperationWritesIntoTheBanksFolderOrOverAnotherFile) {
  const std::string data = bank.Home() + "Data/";
  const std::string other = dir.Path() + "notes.txt";
  std::ofstream(PlatformPath(other)) << "my notes";
  const std::string bankBytes = LoadFileBytes(bank.DbFileName());
  for (const std::string& target : {bank.DbFileName(), data + "new.bib", other}) {
    SCOPED_TRACE(target);
    for (const char* op : {"backdata.setfile", "backdata.ok"}) {
      TApiReply r = Run(op, {{"edtFileName", target}});
      EXPECT_EQ(r.Status, 200) << r.Body.dump();
      EXPECT_TRUE(r.Body.value("aborted", false)) << r.Body.dump();
      const std::string info = r.Body.value("info", "");
      EXPECT_TRUE(info == Format(BankFolderRefusal, target, data) ||
                  info == "文件" + other + "已经存在，它不是数据备份文件（*.bib），不能用备份覆盖它。请换一个文件名。")
          << info;
      EXPECT_EQ(Run("backdata.overwrite", {{"yes", true}}).Status, 400);
    }
  }
  EXPECT_EQ(LoadFileBytes(bank.DbFileName()), bankBytes);
  EXPECT_FALSE(FileExists(data + "new.bib"));
  EXPECT_EQ(LoadFileBytes(other), "my notes");
}
