// Helpers of the page tests: the fragments of a test page spelled out as the
// page protocol defines them, so an expected page reads like the page itself.
#pragma once

#include <string>

#include "shell/prg.h"

// Gives "ID_<AllTestID>_<Child>_<ChildID>_<StyleID>". For example, Base(6, 2, "A3TESTITEM", 1) is
// "ID_6_A3TESTITEM_1_2". The defaults give the name of a single question, such as
// "ID_7_NoChildTable_0_2".
inline std::string Base(int AllTestID, int StyleID, const std::string& Child = "NoChildTable", int ChildID = 0) {
  return "ID_" + std::to_string(AllTestID) + "_" + Child + "_" + std::to_string(ChildID) + "_" +
         std::to_string(StyleID);
}

inline std::string StyleHeader(const std::string& Explain) {
  return R"(<TABLE width="95%" border=0 align="center" cellPadding=0 cellSpacing=3><TR><TD class="TestStyleExplain">)" +
         Explain + "</TD></TR></TABLE>";
}

// The title sits in a span whose id is Base + "_Color". Title and Items are inserted as given, so
// callers pass text already escaped the way the builder escapes it.
inline std::string Block(const std::string& Base, const std::string& Title, const std::string& Items) {
  return R"(<TABLE width="95%" border=0 align="center" cellPadding=0 cellSpacing=3><TR><TD class="TestMainTitle"><SPAN id=")" +
         Base + "_Color\">" + Title + R"(</SPAN></TD></TR><TR><TD class="TestContent">)" + Items + "</TD></TR></TABLE>";
}

// Every option shares the name Base_Reply, so the radio buttons form one group. Each option's own
// id Base_Reply_Letter ties its label to it, and the label reads "A．text".
inline std::string Option(const std::string& Type, const std::string& Base, const std::string& Letter,
                          const std::string& Text) {
  std::string Id = Base + "_Reply_" + Letter;
  return "<input type=\"" + Type + "\" id=\"" + Id + "\" name=\"" + Base + "_Reply\" value=\"" + Letter +
         "\"/><label for=\"" + Id + "\">" + Letter + "．" + Text + "</label>";
}

// The answer goes into the hidden input's value unescaped, so quotes must already be &quot;.
inline std::string AnswerInput(const std::string& Base, const std::string& Answer) {
  return "<input name=\"" + Base + "_Answer\" type=\"hidden\" value=\"" + Answer + "\">";
}

// Display appears inside the hidden span after "正确答案:". Report goes into the ReportError link as
// its Answer parameter. The spacing inside the raw strings, such as the two blanks after <TR>, has
// to match the builder's output exactly.
inline std::string ToolBar(int AllTestID, const std::string& Base, const std::string& Display,
                           const std::string& Report) {
  std::string Id = std::to_string(AllTestID);
  return R"(<TABLE width="95%" border=0 cellPadding=0 cellSpacing=3 id="ToolBar)" + Id +
         R"("><TR>  <TD class="TestToolBar" ><a href="http://Test.html[ShowHideAnswer]Data=)" + Base + "_ShowButton," +
         Base + R"(_Answer"><span id=")" + Base +
         R"(_ShowButton" class="ShowAnswer">显示答案</span></a>&nbsp;<a href="http://Test.html[FavTest]AllTestID=)" +
         Id + R"("><span class="ShowAnswer">收藏本题</span></a>&nbsp;<a href="http://Test.html[StartTest]AllTestID=)" +
         Id +
         R"("><span class="ShowAnswer">星级评定</span></a>&nbsp;<a href="http://Test.html[ReportError]AllTestID=)" +
         Id + "&Answer=" + Report + R"("><span class="ShowAnswer">错误反馈</span></a></TD></TR></TABLE><span id=")" +
         Base +
         R"(_Answer" style="display:none"><TABLE width="95%" border=0 align="center" cellPadding=0 cellSpacing=3><TR>  <TD class="HideAnswer">正确答案:)" +
         Display +
         R"(</TD></TR></TABLE></span><TABLE width="95%" border=0 align="center" cellPadding=0 cellSpacing=3><TR>  <TD><div class="TestFG"></div></TD></TR></TABLE>)";
}

inline std::string GroupHeader(const std::string& TestNum, const std::string& FrontTitle) {
  return R"(<TABLE width="95%" border=0 align="center" cellPadding=0 cellSpacing=3><TR><TD class="TestMainTitle">)" +
         TestNum + R"(</TD></TR><TR><TD class="TestContent">)" + FrontTitle + "</TD></TR></TABLE>";
}

// The select always lists A to E after an empty "答案" choice, however many shared options the group
// has.
inline std::string SelectRow(const std::string& Base, const std::string& Title) {
  return R"(<tr><td width="7%"><select name=")" + Base +
         R"(_Reply">    <option value="">答案</option>    <option value="A">A</option>    <option value="B">B</option>    <option value="C">C</option>    <option value="D">D</option>    <option value="E">E</option>  </select></td><td width="93%"><SPAN id=")" +
         Base + R"(_Color" class="TestContent">)" + Title + "</SPAN></td></tr>";
}

inline const char* ItemTableOpen() {
  return R"(<table width="95%" border="0" align="center" cellPadding="0" cellSpacing="3">)";
}

/// The [AllTestHTML] part of a built page (between the form's tags).
inline std::string PageBody(const std::string& Page) {
  // If "<form" is missing, Start wraps round to 0. It is only used once both tags have been found.
  size_t Open = Page.find("<form");
  size_t Start = Page.find('>', Open) + 1;
  size_t End = Page.find("</form>");
  if (Open == std::string::npos || End == std::string::npos) return "";
  std::string Body = Page.substr(Start, End - Start);
  // The template puts the sections on a line of their own.
  while (!Body.empty() && (Body.front() == '\r' || Body.front() == '\n')) Body.erase(0, 1);
  while (!Body.empty() && (Body.back() == '\r' || Body.back() == '\n')) Body.pop_back();
  // The body without the line breaks the template puts around it.
  return Body;
}
