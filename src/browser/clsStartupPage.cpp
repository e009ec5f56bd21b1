// clsStartupPage: the built-in start-up fault page. It needs nothing from
// Menu/, since a missing Menu/ is one reason to show it.
#include "browser/clsStartupPage.h"

#include "shell/clsHtmlText.h"

// A row is added only for a non-empty File or Cause, so the table may be empty; each value, like
// FaultMessage below, passes through HtmlText before it goes into the page.
std::string StartupFaultPage(const TStartupReport& R) {
  std::string rows;
  if (!R.File.empty()) rows += "<tr><th>位置</th><td id=\"faultFile\">" + HtmlText(R.File) + "</td></tr>";
  if (!R.Cause.empty()) rows += "<tr><th>原因</th><td id=\"faultCause\">" + HtmlText(R.Cause) + "</td></tr>";
  // The page carries inline style only and no script, and its last line tells the learner the
  // program has exited.
  return "<!DOCTYPE html>\n<html lang=\"zh-CN\"><head><meta charset=\"utf-8\">"
         "<title>知行题苑 — 无法启动</title><style>"
         "body{font:14px/1.6 \"Noto Sans CJK SC\",sans-serif;margin:0;background:#f3f3f3;color:#222}"
         "main{max-width:640px;margin:48px auto;background:#fff;border:1px solid #ccc;padding:20px 28px}"
         "h1{font-size:18px;margin:0 0 12px;color:#a40000}"
         "th{text-align:left;vertical-align:top;padding-right:12px;white-space:nowrap;font-weight:normal;color:#666}"
         "td{word-break:break-all}"
         "</style></head><body><main><h1>知行题苑无法启动</h1>"
         "<p id=\"faultMessage\">" +
         HtmlText(R.FaultMessage) + "</p><table>" + rows +
         "</table>"
         "<p>程序已经退出。可以关闭这个窗口。</p></main></body></html>\n";
}
