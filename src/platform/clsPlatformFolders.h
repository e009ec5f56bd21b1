// clsPlatformFolders: the folders the system gives this program — where its
// executable lies, where the learner's data live, where the session's lock
// files go and where temporary files go. Every name is UTF-8 with "/"
// between its parts and ends with "/".
#pragma once

#include <string>

/// The folder of the running executable; "./" when the system cannot tell.
std::string PlatformExecutableFolder();

/// The folder of the learner's own data: `$XDG_DATA_HOME/lorvane/` (only an
/// absolute XDG_DATA_HOME counts), else `$HOME/.local/share/lorvane/`; on
/// Windows the roaming application data folder + `Lorvane/`. Not created
/// here. Empty when the system names no such folder (no absolute HOME).
std::string PlatformLearnerDataFolder();

/// The user's own folder, where "~" leads: `$HOME/`; on Windows
/// `%USERPROFILE%\` (the profile folder when that is unset). "/" when the
/// system names none.
std::string PlatformHomeFolder();
/// The environment variable that names the user's own folder.
const char* PlatformHomeVariable();

/// A folder private to this user for files that live as long as the
/// session (the instance lock): `$XDG_RUNTIME_DIR/` when set and a folder,
/// else `/tmp/lorvane-<uid>/`, created mode 0700 and trusted only while it is
/// a real folder of this user that nobody else may enter; on Windows the
/// user's temporary folder. Empty when no trusted folder exists.
std::string PlatformRuntimeFolder();

/// The folder for temporary files: `$TMPDIR/` when set, else `/tmp/`; on
/// Windows the user's temporary folder. Never empty.
std::string PlatformTempFolder();

/// Creates a new folder `<Parent><Prefix>XXXXXX` (X: letters and digits)
/// that only this user may enter and returns its name with "/". Empty when
/// it cannot be made; errno tells why.
std::string PlatformMakeTempFolder(const std::string& Parent, const std::string& Prefix);
