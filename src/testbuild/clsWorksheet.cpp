// clsWorksheet: from test page to printable worksheet.
#include "testbuild/clsWorksheet.h"

#include <vector>

#include "shell/prg.h"

// Accepts exactly "end" or "hidden". Any other text returns false and leaves Answers unchanged.
bool ParseWorksheetAnswers(const std::string& Text, TWorksheetAnswers& Answers) {
  if (Text == "end") Answers = TWorksheetAnswers::End;
  else if (Text == "hidden")
    Answers = TWorksheetAnswers::Hidden;
  else
    return false;
  return true;
}

namespace {

// Inserted before </head>: it hides the toolbars and starts the answer section on a new page.
const char* const WorksheetStyle =
    "<style>\n"
    "@page { margin: 15mm 12mm; }\n"
    "#ToolBar1, .TestToolBar { display: none; }\n"
    ".WorksheetAnswers { break-before: page; }\n"
    ".WorksheetNo { display: block; font-weight: bold; margin: 8px 2.5% 0; }\n"
    "</style>\n";

// Removes every <script ...>...</script> (tag names in any letter case).
std::string WithoutScripts(const std::string& page) {
  // A "<script" without a later "</script>" ends the scan, and the rest of the page is kept as it
  // is.
  std::string out;
  size_t p = 0;
  while (true) {
    const size_t open = PosText("<script", page, p);
    if (open == std::string::npos) break;
    const size_t close = PosText("</script>", page, open);
    if (close == std::string::npos) break;
    out += page.substr(p, open - p);
    // 9 is the length of "</script>", so copying resumes right after the closing tag.
    p = close + 9;
  }
  out += page.substr(p);
  return out;
}

// The end of the span whose content starts at From: its matching "</span>"
// (spans inside it counted), npos when none.
size_t SpanEnd(const std::string& page, size_t from) {
  // Nested spans raise depth and closing tags lower it. For "a<span>b</span>c</span>" starting at
  // 0, the inner pair cancels out and the close at index 16 is returned.
  int depth = 1;
  size_t p = from;
  while (true) {
    const size_t open = PosText("<span", page, p);
    const size_t close = PosText("</span>", page, p);
    if (close == std::string::npos) return std::string::npos;
    if (open != std::string::npos && open < close) {
      ++depth;
      p = open + 5;
      continue;
    }
    if (--depth == 0) return close;
    p = close + 7;
  }
}

// The question numbers "N．" that open the questions between From and To.
std::vector<std::string> NumbersBetween(const std::string& page, size_t from, size_t to) {
  std::vector<std::string> numbers;
  // The number follows the tag of the question's colour mark, whatever
  // attributes come after its id.
  const std::string mark = "_Color\"";
  size_t p = from;
  // Only colour marks that start before To are taken.
  while ((p = page.find(mark, p)) != std::string::npos && p < to) {
    p = page.find('>', p);
    if (p == std::string::npos) break;
    ++p;
    size_t q = p;
    while (q < page.size() && page[q] >= '0' && page[q] <= '9') ++q;
    // Digits are kept only when "．" follows them directly, so a run of digits elsewhere in the
    // tag's text is not taken as a question number.
    if (q > p && page.compare(q, 3, "．") == 0) numbers.push_back(page.substr(p, q - p));
  }
  return numbers;
}

// Collects the content of each span whose id starts "ID_" and ends "_Answer". Each one is labelled
// with the question numbers found since the previous answer: numbers 3, 4 and 5 give "第3–5题".
std::string AnswerKey(const std::string& page) {
  std::string key;
  const std::string head = "<span id=\"ID_";
  size_t p = 0, last = 0;
  while ((p = page.find(head, p)) != std::string::npos) {
    const size_t tagEnd = page.find('>', p);
    if (tagEnd == std::string::npos) break;
    const std::string tag = page.substr(p, tagEnd - p);
    const size_t idEnd = tag.find('"', head.size());
    if (idEnd == std::string::npos || tag.compare(idEnd - 7, 7, "_Answer") != 0) {
      p = tagEnd;
      continue;
    }
    const size_t end = SpanEnd(page, tagEnd + 1);
    // An answer span without a matching close ends the scan; the answers already collected are
    // kept.
    if (end == std::string::npos) break;
    const std::vector<std::string> numbers = NumbersBetween(page, last, p);
    std::string label;
    if (numbers.size() == 1) label = "第" + numbers.front() + "题";
    else if (numbers.size() > 1)
      label = "第" + numbers.front() + "–" + numbers.back() + "题";
    key += "<div class=\"WorksheetAnswer\">";
    if (!label.empty()) key += "<span class=\"WorksheetNo\">" + label + "</span>";
    key += page.substr(tagEnd + 1, end - tagEnd - 1) + "</div>\n";
    // The next answer's numbers are sought only after this answer's end, so each question number
    // is labelled once.
    last = end;
    p = end;
  }
  // A page with no answer spans gets no answer section at all.
  if (key.empty()) return key;
  return "<div class=\"WorksheetAnswers\"><div class=\"TestCaption\">参考答案</div>\n" + key + "</div>\n";
}

}  // namespace

std::string MakeWorksheet(const std::string& Page, TWorksheetAnswers Answers) {
  // Scripts are stripped first, so the answer key is taken from the page without them.
  std::string page = WithoutScripts(Page);
  const std::string key = Answers == TWorksheetAnswers::End ? AnswerKey(page) : std::string();
  const size_t headEnd = PosText("</head>", page);
  page.insert(headEnd == std::string::npos ? 0 : headEnd, WorksheetStyle);
  // Searched after the style insert because that insert moves every later position. A page without
  // </body> gets the key appended at its end.
  const size_t bodyEnd = PosText("</body>", page);
  page.insert(bodyEnd == std::string::npos ? page.size() : bodyEnd, key);
  return page;
}
