// A file given to restore: any bytes, since the learner may pick any file.
// Restore must refuse what is no backup and never fault on what is.
//
// With LORVANE_FUZZ_WRITE_SEED=FILE the program only writes a backup of the
// sample bank with some learner data to FILE (the seed of this target).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "FuzzSupport.h"
#include "shell/clsGlobe.h"
#include "storage/clsLanBs_DbBackUp.h"
#include "storage/clsLanDb_SQLite.h"
#include "support/FixtureBank.h"
#include "support/TestHelpers.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  static TFixtureBank bank{TFixtureFiles(FuzzSampleBankFiles())};
  if (const char* seed = std::getenv("LORVANE_FUZZ_WRITE_SEED")) {
    ExecOnFile(bank.DbFileName(),
               "INSERT INTO History (HistoryID,Caption,TestNum,RightTestNum,ReplyStartTime,ReplyEndTime,"
               "Cptid,TestKind,Score,UserScore,ReplyDate) VALUES (1,'第一章',2,1,46000.5,46000.6,1,0,2,1,46000);"
               "INSERT INTO ReplyLog (ReplyLogID,HistoryID,AllTestID,ChildTableName,ChildTableID,Answer,Reply,"
               "Score,UserScore,IsRight) VALUES (1,1,1,'ATEST',1,'B','B',1,1,1),(2,1,2,'XTEST',1,'AC','A',2,0,0);"
               "INSERT INTO UserNote (UserNoteID,UserNote) VALUES (1,'记住：12～20次');"
               "UPDATE AllTest SET TestedNum=1,IsFav=1,Star=2,UserNoteID=1 WHERE AllTestID=1;"
               "UPDATE Chapter SET TestedNum=1 WHERE CptID=1; UPDATE Style SET Score=3 WHERE StyleID=2;"
               "INSERT INTO ReportError (ReportErrorID,AllTestID,Answer,RightAnswer,OtherError) "
               "VALUES (1,1,'B','C','解析有误');");
    std::filesystem::remove(seed);
    BackUpLearnerData(seed);
    std::exit(0);
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  const std::string file = FuzzScratchDir() + "given.bib";
  FuzzWriteFile(file, std::string(reinterpret_cast<const char*>(Data), Size));
  try {
    RestoreLearnerData(file);
  } catch (const ESQLiteException&) {
  }
  return 0;
}
