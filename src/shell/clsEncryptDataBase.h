// clsEncryptDataBase: the header lock of the database file.
#pragma once

#include <string>

// The standard SQLite header: "SQLite format 3" followed by one NUL byte.
extern const unsigned char StandardDbHeader[16];
// The locked header of this program (16 bytes, not beginning with
// "SQLite format 3"); the same in every build.
extern const unsigned char LockedDbHeader[16];

// Open the file for writing only (never created), write the 16 bytes at
// offset 0, close. False when the file cannot be opened for writing
// (missing, read-only, no permission); a write error after a successful open
// throws EInOutError (shell/prg.h).
bool UnlockDbHeader(const std::string& FileName);  // writes StandardDbHeader
bool LockDbHeader(const std::string& FileName);    // writes LockedDbHeader
