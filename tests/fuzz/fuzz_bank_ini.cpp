// bank.ini of a bank source as `lorvane-bank build` reads it; the chapter
// and info files of the test bank sit beside it, so a sound header reaches
// the chapter parser too. Faults are reports, never crashes.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "FuzzSupport.h"
#include "bank/clsBankSource.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  std::filesystem::copy(FuzzSampleBankDir(), FuzzScratchDir() + "src", std::filesystem::copy_options::recursive);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  const std::string dir = FuzzScratchDir() + "src";
  FuzzWriteFile(dir + "/bank.ini", std::string(reinterpret_cast<const char*>(Data), Size));
  TBankFaults faults;
  (void)ReadBankSource(dir, "", faults);
  for (const TBankFault& f : faults) (void)FormatBankFault(f, dir);
  return 0;
}
