// The publisher's report page as the error report reads it before sending:
// its charset, its text, and the form submission built from it. The page is
// whatever the server sends, so the header's charset is taken from the
// input's first line ("" when it is the whole input).
#include <cstddef>
#include <cstdint>
#include <string>

#include "feedback/clsWebAddress.h"
#include "feedback/clsWebCharset.h"
#include "feedback/clsWebForm.h"
#include "shell/prg.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  const std::string input(reinterpret_cast<const char*>(Data), Size);
  const size_t nl = input.find('\n');
  const std::string contentType = nl == std::string::npos ? "" : input.substr(0, nl);
  const std::string body = nl == std::string::npos ? input : input.substr(nl + 1);

  const std::string charset = PageCharset(contentType, body);
  std::string html;
  try {
    html = DecodePage(body, charset);
  } catch (const EConvertError&) {
    return 0;  // a charset nobody knows: the submission fails before parsing
  }
  (void)PageText(html);
  TWebFormPost post;
  std::string why;
  if (BuildInfoFormPost(html, "http://127.0.0.1:8765/report/add.asp", charset, "题目有误：第3题答案应为B",
                        "LorvaneSample2027版", post, why))
    (void)ParseWebURL(post.URL);
  return 0;
}
