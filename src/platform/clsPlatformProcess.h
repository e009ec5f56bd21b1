// clsPlatformProcess: this process and others — ids, whether a process still
// runs — and the process's environment.
#pragma once

#include <string>

/// The id of this process (positive).
long PlatformProcessId();

/// False only when the system says no process Pid exists any more; a process
/// of another user, or one the system will not say anything about, counts as
/// alive, so nothing of a running program is taken for a dead one's. Pid <= 0
/// is never a process: false.
bool PlatformProcessAlive(long Pid);

/// The environment variable Name as UTF-8; empty when not set.
std::string PlatformEnv(const char* Name);

/// Sets the environment variable Name to Value (UTF-8) for this process and
/// the programs it starts; an empty Value removes it. False when the system
/// refuses (errno).
bool PlatformSetEnv(const char* Name, const std::string& Value);
