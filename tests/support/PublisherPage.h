// PublisherPage: the report page of a publisher's site as such sites serve
// it, for the tests of the web submission.
#pragma once

#include <string>

#include "shell/prg.h"

// A publisher's report page in GBK, as such sites serve it.
inline std::string GbkReportPage(const std::string& Action = "RegInfo_Save.asp", const std::string& Method = "post") {
  return Utf8ToGbk(
      "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=gb2312\">"
      "<title>错误信息登记</title></head><body><p>请填写错误信息</p>"
      "<form name=\"form1\" method=\"" +
      Method + "\" action=\"" + Action +
      "\">"
      "<input type=\"hidden\" name=\"Kind\" value=\"题库\">"
      "<textarea name=\"Info\" rows=\"5\"></textarea>"
      "<input type=\"text\" name=\"Version\" value=\"\">"
      "<input type=\"checkbox\" name=\"Mail\" value=\"1\">"
      "<input type=\"reset\" name=\"Clear\" value=\"重填\">"
      "<input type=\"submit\" name=\"Add\" value=\"提交\">"
      "</form></body></html>");
}
