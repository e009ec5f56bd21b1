// Tests of the fixture other suites build their banks with.
#include "support/FixtureBank.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "bank/clsBankStmt.h"
#include "shell/clsEncryptDataBase.h"
#include "shell/clsGlobe.h"
#include "storage/clsLanDb_SQLite.h"
#include "platform/clsPlatformFile.h"

namespace fs = std::filesystem;

// Builds a FixtureBank from in-memory files. While it lives, Globe points at its database and
// image folder. When it goes out of scope, Globe is reset to null and its home folder is removed.
TEST(FixtureBankTest, BuildsAnUnlockedInstallationThatGlobePointsAt) {
  std::string home;
  {
    // c2.txt is listed before c1.txt, yet c1's question gets AllTestID 1 and CptID 1. Chapters
    // follow the file names, not the order given or the "== 7" heading.
    FixtureBank bank({{"chapters/c2.txt", "== 7\nQ: 判断\nA: 对\nB: 错\nAnswer: A\n"},
                      {"chapters/c1.txt", "== 1\nQ: [x.gif]\nA: 甲\nB: 乙\nAnswer: B\n"},
                      {"images/x.gif", "GIF89a"},
                      {"Menu/Model/Extra.html", "<p>[内容]</p>"}});
    home = bank.Home();
    ASSERT_NE(Globe, nullptr);
    EXPECT_EQ(Globe->DbFileName, bank.DbFileName());
    EXPECT_EQ(Globe->ImagePath, bank.ImagePath());
    EXPECT_EQ(Globe->AppInfo.AppName, "知行题苑·测试题库");

    std::ifstream db(PlatformPath(bank.DbFileName()), std::ios::binary);
    char header[16];
    db.read(header, 16);
    // The first 16 bytes equal StandardDbHeader, so the file is left unlocked and SQLite opens it
    // below without UnlockDbHeader.
    EXPECT_EQ(std::string(header, 16), std::string(reinterpret_cast<const char*>(StandardDbHeader), 16));

    EXPECT_TRUE(fs::is_regular_file(bank.ImagePath() + "x.gif"));
    EXPECT_TRUE(fs::is_regular_file(bank.MenuPath() + "Model/Extra.html"));

    // Default catalogue: chapters by file name, styles by type value + 1.
    TLanDb_SQLite conn(bank.DbFileName());
    TBankStmt s(conn.Handle(),
                "SELECT A.AllTestID,A.CptID,S.Type,A.ImgID FROM AllTest A JOIN Style S ON S.StyleID=A.StyleID "
                "ORDER BY A.AllTestID");
    std::vector<std::string> rows;
    while (s.Step()) rows.push_back(s.Text(0) + "|" + s.Text(1) + "|" + s.Text(2) + "|" + s.Text(3));
    // The question with the [x.gif] mark has ImgID 1 and the judgment question has ImgID 0; their
    // style types are ATEST and PDTEST.
    EXPECT_EQ(rows, (std::vector<std::string>{"1|1|ATEST|1", "2|2|PDTEST|0"}));
  }
  EXPECT_EQ(Globe, nullptr);
  EXPECT_FALSE(fs::exists(home));
}

// Construction throws a runtime_error whose message holds the fault with file, line and question
// number; FAIL is reached only if nothing is thrown.
TEST(FixtureBankTest, AFaultySourceThrowsWithItsFaults) {
  try {
    FixtureBank bank({{"chapters/c1.txt", "== 1\nQ: 缺答案\nA: 甲\nB: 乙\n"}});
    FAIL() << "no exception";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("chapters/c1.txt:1: question 1: missing Answer"), std::string::npos)
        << e.what();
  }
}
