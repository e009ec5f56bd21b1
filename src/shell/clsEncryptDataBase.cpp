// clsEncryptDataBase: writes the standard or the locked 16-byte header.
#include "shell/clsEncryptDataBase.h"

#include <cerrno>
#include <cstring>

#include "platform/clsPlatformFile.h"
#include "shell/prg.h"

const unsigned char StandardDbHeader[16] = {'S', 'Q', 'L', 'i', 't', 'e', ' ', 'f',
                                            'o', 'r', 'm', 'a', 't', ' ', '3', 0};
// Never change: every bank locked by an earlier build carries these bytes.
const unsigned char LockedDbHeader[16] = {'L',  'o',  'r',  'v',  'a', 'n', 'e', 0x1A,
                                          0xB7, 0x3C, 0x5E, 0x91, 'Z', 'X', 'T', 'Y'};

static bool WriteHeader(const std::string& FileName, const unsigned char* Header) {
  TPlatformFile file;
  if (!file.Open(FileName, TPlatformOpen::Write)) return false;
  // A file without any write permission counts as locked even for a user
  // (root) who could write it anyway: the learner marked it read-only, and
  // the program must not change what they protected.
  const TPlatformFileFacts facts = file.Facts();
  if (!facts.Regular || facts.WriteProtected) return false;
  const bool written = file.WriteAt(0, Header, 16);
  const int err = errno;
  const bool closed = file.Close();
  if (!written) throw EInOutError("写入数据库文件头失败：" + FileName + ": " + std::strerror(err));
  if (!closed) throw EInOutError("写入数据库文件头失败：" + FileName);
  return true;
}

bool UnlockDbHeader(const std::string& FileName) { return WriteHeader(FileName, StandardDbHeader); }

bool LockDbHeader(const std::string& FileName) { return WriteHeader(FileName, LockedDbHeader); }
