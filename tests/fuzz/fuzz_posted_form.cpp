// The body a test page posts when it is marked: any bytes may arrive, and
// the only allowed failures are the two documented exceptions.
#include <cstddef>
#include <cstdint>
#include <string>

#include "answer/clsDealTest.h"
#include "shell/prg.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  const std::string body(reinterpret_cast<const char*>(Data), Size);
  try {
    TTestUserReplyArr replies = ParsePostedReplies(body);
    const auto type = [](int Id) { return static_cast<ATestStyleType>((Id % 7 + 7) % 7); };
    ScoreReplyArr(
        replies, [](int) { return 1.0; }, type);
    (void)ColourReplyArr(replies, "#0000FF", "#FF0000", type);
    (void)BuildResultRows(SummariseReplyArr(replies, [](int Id) { return std::to_string(Id); }));
    (void)AnsweredTestIDs(replies);
    (void)SumScoresByTest(replies);
  } catch (const EDealTestError&) {
  } catch (const EConvertError&) {
  }
  return 0;
}
