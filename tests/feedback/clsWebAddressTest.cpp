// Addresses resolved as a browser resolves links and form actions.
#include "feedback/clsWebAddress.h"

#include <gtest/gtest.h>

// Each case resolves against a base with a port, a query and a fragment: the port is kept unless
// the reference names its own host, the fragment is always dropped, a backslash becomes a slash,
// dot segments stop at the root, an empty reference gives the base, and javascript: and file: give
// an empty string.
TEST(WebAddress, ResolvesAddressesAsABrowser) {
  const std::string base = "http://site.example:8080/a/b/page.asp?x=1#top";
  struct Case {
    const char* Ref;
    const char* Want;
  };
  const Case cases[] = {
      {"save.asp", "http://site.example:8080/a/b/save.asp"},
      {"../save.asp?y=2", "http://site.example:8080/a/save.asp?y=2"},
      {"/root.asp", "http://site.example:8080/root.asp"},
      {"?z=3", "http://site.example:8080/a/b/page.asp?z=3"},
      {"", "http://site.example:8080/a/b/page.asp?x=1"},
      {"//other.example/p", "http://other.example/p"},
      {"HTTPS://Other.example/q#frag", "https://Other.example/q"},
      {"sub\\save.asp", "http://site.example:8080/a/b/sub/save.asp"},
      {"./../../../up.asp", "http://site.example:8080/up.asp"},
      {"javascript:submit()", ""},
      {"file:///etc/passwd", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(ResolveWebURL(base, c.Ref), c.Want) << c.Ref;

  // User info is left out of the origin and an IPv6 host keeps its brackets; port 99999 and an ftp
  // address do not parse, and a missing path gives the target "/".
  const TWebURL u = ParseWebURL("http://user:pw@[::1]:81/x");
  ASSERT_TRUE(u.Ok);
  EXPECT_EQ(u.Origin(), "http://[::1]:81");
  EXPECT_FALSE(ParseWebURL("http://host:99999/").Ok);
  EXPECT_FALSE(ParseWebURL("ftp://host/").Ok);
  EXPECT_EQ(ParseWebURL("http://host").Target, "/");
}
