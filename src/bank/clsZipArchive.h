// clsZipArchive: the members of a zip archive held in memory — a Word
// (.docx) or Excel (.xlsx) file is one — read with libzip, which checks each
// member's sizes and CRC. A learner's file is not trusted: an archive with
// too many members, a member that inflates beyond a limit, or one whose data
// does not match its headers is refused with a fault in Chinese instead of
// being read.
#pragma once

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>

/// A fault of the archive, its text in Chinese for the learner
/// ("不是有效的Word文件：…").
class EZipFault : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

/// What an archive may hold before it is taken for hostile.
struct TZipLimits {
  int64_t MaxMembers = 10000;             // an office file has dozens
  uint64_t MaxMemberBytes = 64ull << 20;  // one member, inflated
};

class TZipArchive {
 public:
  /// Opens Bytes (copied) as a zip archive. Kind names the file in faults
  /// ("Word", "Excel"). Throws EZipFault when Bytes is no zip archive, is
  /// damaged (libzip's consistency checks) or holds more members than
  /// Limits allows.
  explicit TZipArchive(std::string Bytes, const std::string& Kind, TZipLimits Limits = {});
  ~TZipArchive();
  TZipArchive(const TZipArchive&) = delete;
  TZipArchive& operator=(const TZipArchive&) = delete;

  /// Whether a member of that exact name (e.g. "word/document.xml") exists.
  bool Has(const std::string& Name) const;

  /// The inflated bytes of member Name. Throws EZipFault when it is missing,
  /// declares or inflates to more than MaxMemberBytes (the read stops at the
  /// limit, whatever the header says), or its data is damaged (a wrong CRC or
  /// size, a broken deflate stream).
  std::string Read(const std::string& Name) const;

 private:
  struct TImpl;
  std::unique_ptr<TImpl> impl_;
};
