// The argument reader: one message per kind of fault, at the top level and
// inside an object, and the values it lets through.
#include "browser/clsApiArgs.h"

#include <functional>
#include <string>

#include <gtest/gtest.h>

using json = nlohmann::json;

namespace {

// Runs the read and returns the text of the EApiBadRequest it throws, or "(accepted)" when nothing
// is thrown; any other exception leaves the function and fails the test.
std::string Refusal(const std::function<void()>& Read) {
  try {
    Read();
  } catch (const EApiBadRequest& e) {
    return e.what();
  }
  return "(accepted)";
}

TEST(ApiArgs, EachKindOfFaultHasOneMessage) {
  // big is 2^64 - 1, beyond any signed 64-bit integer; f is a fraction; ls mixes text and a
  // number.
  const json args = json::parse(R"({"s":"x","i":7,"b":true,"l":[true,false],"n":null,"o":{"k":1},
                                    "big":18446744073709551615,"f":1.5,"ls":["a",2]})");
  const TApiArgs in(args);
  const TApiArgs obj = in.Object("o");
  // A reader given a name uses it in its messages where the unnamed reader says "参数".
  const TApiArgs nested(args, "过滤条件");
  struct Case {
    const char* what;
    std::function<void()> read;
    const char* message;
  };
  const Case cases[] = {
      {"missing", [&] { in.Str("url"); }, "缺少参数url"},
      {"text wanted", [&] { in.Str("i"); }, "参数i应是文本"},
      {"integer wanted", [&] { in.Int("s"); }, "参数s应是整数"},
      {"fraction is no integer", [&] { in.Int("f"); }, "参数f应是整数"},
      {"integer beyond 64 bits", [&] { in.Int("big"); }, "参数big超出范围"},
      {"logical wanted", [&] { in.Bool("n"); }, "参数n应是逻辑值"},
      {"list wanted", [&] { in.List("o"); }, "参数o应是列表"},
      {"object wanted", [&] { in.Object("l"); }, "参数l应是对象"},
      {"below range", [&] { in.IntIn("i", 8, 9); }, "参数i超出范围"},
      {"list of other size", [&] { in.BoolList("l", 3); }, "参数l与列表不符"},
      {"texts only", [&] { in.StrList("ls"); }, "参数ls只能是文本"},
      {"refused by the caller", [&] { in.Refuse("direction", "只能是+或-"); }, "参数direction只能是+或-"},
      {"missing inside an object", [&] { obj.Int("x"); }, "参数o缺少x"},
      {"named object, wrong kind", [&] { nested.Int("s"); }, "过滤条件的s应是整数"},
      {"named object, missing", [&] { nested.Str("KeyWord"); }, "过滤条件缺少KeyWord"},
      {"not an object at all", [&] { TApiArgs(json::array(), "查询条件").MustBeObject(); }, "查询条件应是对象"},
      {"missing from a non-object", [&] { TApiArgs(json(3)).Str("a"); }, "参数应是对象"},
  };
  // Each case must give exactly its message; the case name is printed on failure.
  for (const Case& c : cases) EXPECT_EQ(Refusal(c.read), c.message) << c.what;
}

TEST(ApiArgs, ValuesOfTheRightKindPassThrough) {
  const json args = json::parse(R"({"s":"文本","i":-1,"b":false,"l":[true,false],"ls":["12px","3em"],"o":{"k":5}})");
  const TApiArgs in(args);
  EXPECT_EQ(in.Str("s"), "文本");
  // -1 equals the lower bound and is accepted, so IntIn's lower bound is inclusive.
  EXPECT_EQ(in.IntIn("i", -1, 1000000), -1);
  EXPECT_FALSE(in.Bool("b"));
  EXPECT_EQ(in.BoolList("l", 2), (std::vector<bool>{true, false}));
  EXPECT_EQ(in.StrList("ls"), (std::vector<std::string>{"12px", "3em"}));
  EXPECT_EQ(in.Object("o").Int("k"), 5);
  // Has answers whether a key is present without throwing.
  EXPECT_TRUE(in.Has("o"));
  EXPECT_FALSE(in.Has("nothing"));
}

}  // namespace
