// clsEncryptDataBase: writes the standard or the locked 16-byte header.
#include "shell/clsEncryptDataBase.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "shell/prg.h"

const unsigned char StandardDbHeader[16] = {'S', 'Q', 'L', 'i', 't', 'e', ' ', 'f',
                                            'o', 'r', 'm', 'a', 't', ' ', '3', 0};
// Never change: every bank locked by an earlier build carries these bytes.
const unsigned char LockedDbHeader[16] = {'L',  'o',  'r',  'v',  'a', 'n', 'e', 0x1A,
                                          0xB7, 0x3C, 0x5E, 0x91, 'Z', 'X', 'T', 'Y'};

static bool WriteHeader(const std::string& FileName, const unsigned char* Header) {
  int fd = ::open(FileName.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return false;
  // A file without any write permission counts as locked even for a user
  // (root) who could write it anyway: the learner marked it read-only, and
  // the program must not change what they protected.
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || (st.st_mode & 0222) == 0) {
    ::close(fd);
    return false;
  }
  ssize_t n;
  do {
    n = ::pwrite(fd, Header, 16, 0);
  } while (n < 0 && errno == EINTR);
  int err = errno;
  int rc = ::close(fd);
  if (n != 16) throw EInOutError("写入数据库文件头失败：" + FileName + ": " + std::strerror(err));
  if (rc != 0) throw EInOutError("写入数据库文件头失败：" + FileName);
  return true;
}

bool UnlockDbHeader(const std::string& FileName) { return WriteHeader(FileName, StandardDbHeader); }

bool LockDbHeader(const std::string& FileName) { return WriteHeader(FileName, LockedDbHeader); }
