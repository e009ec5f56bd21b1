// Tests of the locks between programs: lock files held shared or exclusive
// (two objects of this process stand for two programs), claimed files and
// their names, and the instance lock.
#include "platform/clsPlatformLock.h"

#include <gtest/gtest.h>

#include "platform/clsPlatformFile.h"
#include "support/FixtureBank.h"

namespace {

// dir is declared before folder because folder's initializer calls dir.Path() and members are
// built in declaration order.
class PlatformLockTest : public ::testing::Test {
 protected:
  TFixtureDir dir;
  std::string folder = dir.Path() + "备考 资料/";
  void SetUp() override { ASSERT_TRUE(PlatformMakePrivateFolder(folder)); }
};

}  // namespace

TEST_F(PlatformLockTest, SharedLocksGoTogetherAndAnExclusiveOneStandsAlone) {
  const std::string name = folder + ".lorvane.lock";
  TPlatformLockFile a, b;
  ASSERT_TRUE(a.Open(name));
  ASSERT_TRUE(b.Open(name));
  // Open creates the lock file when it is missing.
  EXPECT_TRUE(PlatformFileFacts(name).Regular) << "created";

  EXPECT_EQ(a.TryLock(TLockMode::Shared), TLockTry::Taken);
  EXPECT_EQ(b.TryLock(TLockMode::Shared), TLockTry::Taken);
  // b's own shared lock does not block b's upgrade; only a's shared lock does.
  EXPECT_EQ(b.TryLock(TLockMode::Exclusive), TLockTry::Held) << "a still shares it";
  a.Unlock();
  EXPECT_EQ(b.TryLock(TLockMode::Exclusive), TLockTry::Taken);
  EXPECT_EQ(a.TryLock(TLockMode::Shared), TLockTry::Held);
  EXPECT_EQ(a.TryLock(TLockMode::Exclusive), TLockTry::Held);
  // Closing b drops its exclusive lock, so a can take the lock again.
  b.Close();  // the holder ends
  EXPECT_EQ(a.TryLock(TLockMode::Exclusive), TLockTry::Taken);
  EXPECT_TRUE(a.Lock(TLockMode::Shared)) << "back to shared, nobody in the way";
  // b reopens the same name and shares the lock with a, who holds it shared again.
  EXPECT_TRUE(b.Open(name));
  EXPECT_TRUE(b.Lock(TLockMode::Shared));
}

TEST_F(PlatformLockTest, AClaimedFileIsKnownByItsNameUntilRemovedOrReplaced) {
  std::string name = folder + "题库.db.tmp-";
  TPlatformLockFile claim;
  // CreateUnique appends six characters to name in place, so name afterwards is the actual file's
  // name.
  ASSERT_TRUE(claim.CreateUnique(name));
  EXPECT_EQ(name.size(), (folder + "题库.db.tmp-").size() + 6);
  EXPECT_EQ(claim.TryLock(TLockMode::Exclusive), TLockTry::Taken);
  EXPECT_TRUE(claim.IsNamedBy(name));

  TPlatformLockFile cleaner;
  ASSERT_TRUE(cleaner.OpenExisting(name));
  // A second opener of the claimed file sees it Held, which is how a cleaner tells a file in work
  // from a leftover one.
  EXPECT_EQ(cleaner.TryLock(TLockMode::Exclusive), TLockTry::Held) << "in work";
  EXPECT_TRUE(cleaner.IsNamedBy(name));

  // Removed while claimed, and another file made under the name.
  ASSERT_TRUE(PlatformRemoveFile(name));
  // This check is skipped where the system keeps a removed file's name while the file is still
  // open.
  if (PlatformFileFacts(name).Exists) GTEST_SKIP() << "a removed file keeps its name here while it is open";
  EXPECT_FALSE(claim.IsNamedBy(name));
  std::string other = name;
  TPlatformFile f;
  ASSERT_TRUE(f.Open(other, TPlatformOpen::Create));
  ASSERT_TRUE(f.Close());
  // A new file under the old name is not the claimed one, so IsNamedBy stays false.
  EXPECT_FALSE(claim.IsNamedBy(name));
  claim.Close();
  EXPECT_FALSE(claim.IsNamedBy(name));
}

TEST_F(PlatformLockTest, OpenExistingTakesOnlyAPlainFile) {
  TPlatformLockFile lock;
  EXPECT_FALSE(lock.OpenExisting(folder + "没有"));
  EXPECT_FALSE(lock.OpenExisting(dir.Path() + "备考 资料"));
  EXPECT_FALSE(lock.IsOpen());
  // A lock that never opened answers Failed, not Held, so callers can tell no file from a busy
  // one.
  EXPECT_EQ(lock.TryLock(TLockMode::Shared), TLockTry::Failed);
}

TEST(PlatformInstanceLock, TheFirstHoldsItUntilItLetsGo) {
  // A suffix from the address of a local keeps this name apart from other instance-lock names.
  const std::string name = "lorvane-PlatformLockTest" + std::to_string(reinterpret_cast<std::uintptr_t>(&name));
  TPlatformInstanceLock first, second;
  ASSERT_EQ(first.Take(name), TInstanceTry::Taken);
  // Two objects in one process stand for two programs: the second is refused while the first holds
  // the lock.
  EXPECT_EQ(second.Take(name), TInstanceTry::HeldElsewhere);
  first.Release();
  EXPECT_EQ(second.Take(name), TInstanceTry::Taken);
  EXPECT_EQ(first.Take(name), TInstanceTry::HeldElsewhere);
}
