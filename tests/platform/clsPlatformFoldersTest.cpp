// Tests of the folders the system gives the program: where it runs from,
// the temporary and runtime folders, the learner's data folder, and private
// temporary folders under a Chinese name with a space.
#include "platform/clsPlatformFolders.h"

#include <gtest/gtest.h>

#include "platform/clsPlatformFile.h"
#include "platform/clsPlatformProcess.h"
#include "support/FixtureBank.h"
#include "support/TestProcess.h"

TEST(PlatformFolders, EveryFolderEndsWithASlash) {
  for (const std::string& f : {PlatformExecutableFolder(), PlatformTempFolder()}) {
    ASSERT_FALSE(f.empty());
    EXPECT_EQ(f.back(), '/') << f;
    EXPECT_TRUE(PlatformFileFacts(f).Folder) << f;
  }
  EXPECT_EQ(PlatformExecutableFolder().find('\\'), std::string::npos);
}

TEST(PlatformFolders, ATempFolderIsNewAndPrivate) {
  TFixtureDir dir;
  const std::string parent = dir.Path() + "备考 资料/";
  ASSERT_TRUE(PlatformMakePrivateFolder(parent));
  const std::string a = PlatformMakeTempFolder(parent, "lorvane-bib-");
  const std::string b = PlatformMakeTempFolder(parent, "lorvane-bib-");
  ASSERT_FALSE(a.empty());
  EXPECT_NE(a, b);
  EXPECT_EQ(a.rfind(parent + "lorvane-bib-", 0), 0u) << a;
  EXPECT_EQ(a.size(), (parent + "lorvane-bib-").size() + 7);
  EXPECT_TRUE(PlatformFileFacts(a).Folder);
  if (TestHasPosix()) {
    EXPECT_EQ(TestModeOf(a), 0700u);
  }
  EXPECT_EQ(PlatformMakeTempFolder(parent + "没有/", "x-"), "");
}

// The desktop's folders of a POSIX session, as the XDG variables name them.
TEST(PlatformFolders, TheDataAndRuntimeFoldersFollowTheSession) {
  SKIP_WITHOUT_POSIX();
  const std::string oldXdg = PlatformEnv("XDG_DATA_HOME"), oldHome = PlatformEnv("HOME"),
                    oldRuntime = PlatformEnv("XDG_RUNTIME_DIR");
  TFixtureDir dir;
  PlatformSetEnv("XDG_DATA_HOME", dir.Path() + "数据");
  EXPECT_EQ(PlatformLearnerDataFolder(), dir.Path() + "数据/lorvane/");
  PlatformSetEnv("XDG_DATA_HOME", "");
  PlatformSetEnv("HOME", "/home/张三");
  EXPECT_EQ(PlatformLearnerDataFolder(), "/home/张三/.local/share/lorvane/");
  PlatformSetEnv("XDG_RUNTIME_DIR", dir.Path());
  EXPECT_EQ(PlatformRuntimeFolder(), dir.Path());
  PlatformSetEnv("XDG_DATA_HOME", oldXdg);
  PlatformSetEnv("HOME", oldHome);
  PlatformSetEnv("XDG_RUNTIME_DIR", oldRuntime);
}
