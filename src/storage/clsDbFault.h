// clsDbFault: what a failed database operation means for the learner. SQLite
// says what went wrong in English and in terms of files it keeps; the learner
// needs to hear, in Chinese, what happened to the bank and what to do.
#pragma once

#include <string>

/// What the file system allows where the bank lives, as far as it matters
/// for a failed write.
struct TDbPlace {
  std::string DbFileName;
  bool FolderWritable = true;  // new files (SQLite's journal) can be made beside the bank
  bool FileWritable = true;    // the bank file itself can be written
};

/// DbFileName's place as it is now (all writable for "": no bank named).
TDbPlace DbPlaceOf(const std::string& DbFileName);

/// The reason, as a clause to go into a longer sentence ("磁盘已满"), of a
/// failure with SQLite's primary result Code on the bank at Place; "" for a
/// code the learner cannot act upon (a fault of the program).
std::string DbFaultReason(int Code, const TDbPlace& Place);

/// The same as a whole message: what happened, then what to do; "" where
/// DbFaultReason is "".
std::string DbFaultText(int Code, const TDbPlace& Place);
