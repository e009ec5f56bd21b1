// clsPlatformText (posix side): charset conversion through iconv, which
// knows every charset name glibc lists (iconv --list).
#include "platform/clsPlatformText.h"

#include <iconv.h>

#include <cerrno>

namespace {

class TIconv {
 public:
  TIconv(const std::string& To, const std::string& From) : cd_(iconv_open(To.c_str(), From.c_str())) {}
  ~TIconv() {
    if (Ok()) iconv_close(cd_);
  }
  TIconv(const TIconv&) = delete;
  TIconv& operator=(const TIconv&) = delete;
  bool Ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
  iconv_t Handle() const { return cd_; }

 private:
  iconv_t cd_;
};

}  // namespace

bool PlatformConvertCharset(const std::string& Text, const std::string& From, const std::string& To,
                            const TBadBytesHandler& OnBad, std::string& Out) {
  TIconv h(To, From);
  if (!h.Ok()) return false;
  char* in = const_cast<char*>(Text.data());
  size_t inLeft = Text.size();
  char buf[4096];
  while (inLeft > 0) {
    char* o = buf;
    size_t oLeft = sizeof buf;
    const size_t r = iconv(h.Handle(), &in, &inLeft, &o, &oLeft);
    Out.append(buf, static_cast<size_t>(o - buf));
    if (r != static_cast<size_t>(-1)) break;
    if (errno == E2BIG) continue;
    // EILSEQ (no character of the source, or none of the target) or EINVAL
    // (a character cut off at the end).
    size_t skip = OnBad(reinterpret_cast<const unsigned char*>(in), inLeft, Out);
    if (skip == 0) return true;
    if (skip > inLeft) skip = 1;
    in += skip;
    inLeft -= skip;
    iconv(h.Handle(), nullptr, nullptr, nullptr, nullptr);
  }
  // The closing shift sequence of a stateful target charset.
  char* o = buf;
  size_t oLeft = sizeof buf;
  iconv(h.Handle(), nullptr, nullptr, &o, &oLeft);
  Out.append(buf, static_cast<size_t>(o - buf));
  return true;
}

bool PlatformKnowsCharset(const std::string& Name) {
  TIconv h("UTF-8", Name);
  return h.Ok();
}
