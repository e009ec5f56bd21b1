// TestProcess: what some tests need of the system beyond the program's own
// platform layer — child processes that are killed, permission bits, links,
// size limits and small disks. Only POSIX systems have all of it; on others
// each call reports failure, and a test that needs it begins with
// SKIP_WITHOUT_POSIX().
#pragma once

#include <functional>
#include <string>

/// Whether the calls below work on this system.
bool TestHasPosix();

#define SKIP_WITHOUT_POSIX() \
  if (!TestHasPosix()) GTEST_SKIP() << "needs child processes, signals, modes or links of a POSIX system"

/// Starts a child process that runs Body, hands the text Body returns to the
/// parent (in Said) and then waits to be killed. Returns its id, -1 on failure.
long TestStartChild(const std::function<std::string()>& Body, std::string& Said);

/// Runs Body in a child process to its end and returns the text Body
/// returned ("" when the child died first).
std::string TestRunChild(const std::function<std::string()>& Body);

/// Kills the child Pid at once (as a crash would) and waits for its end.
void TestKillChild(long Pid);

/// Ends the calling process at once, as a kill does: no destructor runs, no
/// file is closed in order. For a child's Body.
[[noreturn]] void TestDieNow();

/// The id of a process that has ended; -1 when none can be made.
long TestGoneProcessId();

/// The id of another process that runs for as long as the test does (the
/// test's parent).
long TestOtherLiveProcessId();

/// chmod Path Mode; false on failure.
bool TestSetMode(const std::string& Path, unsigned Mode);

/// The permission bits of Path (links followed); 0 when it cannot be read.
unsigned TestModeOf(const std::string& Path);

/// Makes Link a symbolic link to Target; false on failure.
bool TestSymlink(const std::string& Target, const std::string& Link);

/// Lets no file of this process grow past Bytes: a write beyond fails with
/// EFBIG instead of ending the process. For a child's Body.
bool TestLimitFileSize(unsigned long long Bytes);

/// Mounts a tmpfs of Size ("192k") on the folder Folder (only root may);
/// false when it cannot be mounted. Undone by TestUnmount.
bool TestMountSmallDisk(const std::string& Folder, const char* Size);
void TestUnmount(const std::string& Folder);
