// The learner's style sheet css/main.css: whatever it holds, reading the
// display settings must not fault, a sheet written back must keep its rules,
// and settings saved into a sheet with a .TestBody rule must read back.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "FuzzSupport.h"
#include "answer/clsCSS.h"
#include "answer/ufrmSetHTMLSetting.h"

namespace {

bool SameSetting(const TTestHtmlSetting& A, const TTestHtmlSetting& B) {
  return A.BackgroundColor == B.BackgroundColor && A.FontFamily == B.FontFamily && A.FontSize == B.FontSize &&
         A.FontColor == B.FontColor && A.LineHeight == B.LineHeight;
}

[[noreturn]] void Fail(const char* What) {
  std::fprintf(stderr, "style sheet: %s\n", What);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  const std::string text(reinterpret_cast<const char*>(Data), Size);
  (void)CleanText(text);
  (void)ParseStyles(text);

  const TRuleCollection rules = ParseRules(text);
  if (ParseRules(RulesToText(rules)).size() != rules.size()) Fail("a written sheet lost or gained rules");

  const std::string file = FuzzScratchDir() + "main.css";
  FuzzWriteFile(file, text);
  (void)ReadSettings(file);
  bool hasBody = false;
  for (const TRuleRec& r : rules) hasBody |= CleanText(r.Selector) == TestBodySelector;
  const TTestHtmlSetting wanted{"#123456", "\"A B\",serif", "18px", "#ABCDEF", "150%"};
  SaveSettings(file, wanted);
  if (hasBody && !SameSetting(ReadSettings(file), wanted)) Fail("saved settings do not read back");
  return 0;
}
