// clsCreateTest: fragment templates, escaping and post-data decoding of the
// test page.
#include "testbuild/clsCreateTest.h"

#include <sqlite3.h>

#include <cassert>
#include <string>
#include <vector>

#include "shell/prg.h"

// The fragment templates of a test page, exactly as pages carry them.
static const char* const StyleHeaderTemplate =
    R"T(<TABLE width="95%" border=0 align="center" cellPadding=0 cellSpacing=3><TR><TD class="TestStyleExplain">[StyleExplain]</TD></TR></TABLE>)T";
static const char* const TestBlockTemplate =
    R"T(<TABLE width="95%" border=0 align="center" cellPadding=0 cellSpacing=3><TR><TD class="TestMainTitle"><SPAN id="[MaintitleSpandID]">[MaintitleHTML]</SPAN></TD></TR><TR><TD class="TestContent">[ItemsHTML]</TD></TR></TABLE>)T";
static const char* const ChoiceItemTemplate =
    R"T(<input type="[ReplyItemType]" id="[ReplyItemID]" name="[ReplyItemName]" value="[ReplyItemValue]"/><label for="[ReplyItemID]">[ReplyItemCaption]</label>)T";
static const char* const TextAreaTemplate =
    R"T(<textarea name="[ReplyItemName]" cols="86" rows="5" class="FlatInput"></textarea>)T";
static const char* const TextInputTemplate =
    R"T(答案：<input name="[ReplyItemName]" type="text" class="FlatInput" size="80" maxlength="200"/>)T";
static const char* const AnswerInputTemplate = R"T(<input name="[AnswerID]" type="hidden" value="[Answer]">)T";
static const char* const ToolBarTemplate =
    R"T(<TABLE width="95%" border=0 cellPadding=0 cellSpacing=3 id="ToolBar[AllTestID]"><TR>  <TD class="TestToolBar" ><a href="http://Test.html[ShowHideAnswer]Data=[ShowAnswerID],[AnswerID]"><span id="[ShowAnswerID]" class="ShowAnswer">显示答案</span></a>&nbsp;<a href="http://Test.html[FavTest]AllTestID=[AllTestID]"><span class="ShowAnswer">收藏本题</span></a>&nbsp;<a href="http://Test.html[StartTest]AllTestID=[AllTestID]"><span class="ShowAnswer">星级评定</span></a>&nbsp;<a href="http://Test.html[ReportError]AllTestID=[AllTestID]&Answer=[AnswerReport]"><span class="ShowAnswer">错误反馈</span></a></TD></TR></TABLE><span id="[AnswerID]" style="display:none"><TABLE width="95%" border=0 align="center" cellPadding=0 cellSpacing=3><TR>  <TD class="HideAnswer">正确答案:[AnswerDisplay]</TD></TR></TABLE></span><TABLE width="95%" border=0 align="center" cellPadding=0 cellSpacing=3><TR>  <TD><div class="TestFG"></div></TD></TR></TABLE>)T";
static const char* const GroupHeaderTemplate =
    R"T(<TABLE width="95%" border=0 align="center" cellPadding=0 cellSpacing=3><TR><TD class="TestMainTitle">[TestNum]</TD></TR><TR><TD class="TestContent">[FrontTitle]</TD></TR></TABLE>)T";
static const char* const SelectRowTemplate =
    R"T(<tr><td width="7%"><select name="[ReplyItemName]">    <option value="">答案</option>    <option value="A">A</option>    <option value="B">B</option>    <option value="C">C</option>    <option value="D">D</option>    <option value="E">E</option>  </select></td><td width="93%"><SPAN id="[BTitleSpandID]" class="TestContent">[BTitle]</SPAN></td></tr>)T";

// ---------------------------------------------------------------------------
// Free functions
// ---------------------------------------------------------------------------

// Letters compared without regard to case, in place: a page fills several
// templates per question, so the placeholders are not copied to compare.
static bool PlaceholderAt(std::string_view Template, size_t At, std::string_view Placeholder) {
  if (Placeholder.empty() || Template.size() - At < Placeholder.size()) return false;
  for (size_t i = 0; i < Placeholder.size(); ++i) {
    unsigned char A = static_cast<unsigned char>(Template[At + i]);
    unsigned char B = static_cast<unsigned char>(Placeholder[i]);
    if (A >= 'a' && A <= 'z') A = static_cast<unsigned char>(A - 'a' + 'A');
    if (B >= 'a' && B <= 'z') B = static_cast<unsigned char>(B - 'a' + 'A');
    if (A != B) return false;
  }
  return true;
}

std::string FillTemplate(std::string_view Template, std::initializer_list<TTemplateValue> Values) {
  size_t Extra = 0;
  for (const TTemplateValue& V : Values) Extra += V.Value.size();
  std::string Out;
  Out.reserve(Template.size() + Extra);
  size_t Pos = 0;
  while (Pos < Template.size()) {
    size_t Open = Template.find('[', Pos);
    if (Open == std::string_view::npos) break;
    Out.append(Template, Pos, Open - Pos);
    const TTemplateValue* Hit = nullptr;
    size_t HitLen = 0;
    for (const TTemplateValue& V : Values) {
      std::string_view P(V.Placeholder);
      if (PlaceholderAt(Template, Open, P)) {
        Hit = &V;
        HitLen = P.size();
        break;
      }
    }
    if (Hit) {
      Out += Hit->Value;
      Pos = Open + HitLen;
    } else {
      Out += '[';
      Pos = Open + 1;
    }
  }
  Out.append(Template, Pos, std::string_view::npos);
  return Out;
}

namespace {

// Whether the character starting at Text[I] is one of the scripts written
// without blanks (from U+2E80 on: CJK, kana, hangul, full-width forms), where
// a browser may break a line between any two characters.
bool BreaksAnywhere(const std::string& Text, size_t I) {
  const auto c = static_cast<unsigned char>(Text[I]);
  if (c >= 0xE3 && c < 0xF8) return true;
  return c == 0xE2 && I + 1 < Text.size() && static_cast<unsigned char>(Text[I + 1]) >= 0xBA;
}

// A stretch of Latin-script text longer than this, its words joined by
// non-breaking blanks, would run past the right edge of the window.
constexpr size_t kLongLatinStretch = 40;

// For each byte of Text: whether a blank there may become an ordinary,
// breakable one — it lies in a stretch without line breaks, tabs and
// characters of scripts written without blanks that is longer than
// kLongLatinStretch. The short stretches of a Chinese text keep the
// non-breaking blanks they always had, so their pages stay as they were.
std::vector<bool> BreakableBlanks(const std::string& Text) {
  std::vector<bool> out(Text.size(), false);
  size_t start = 0;
  auto close = [&](size_t end) {
    if (end - start > kLongLatinStretch)
      for (size_t k = start; k < end; ++k) out[k] = Text[k] == ' ';
  };
  for (size_t i = 0; i < Text.size(); ++i) {
    const char c = Text[i];
    if (c == '\r' || c == '\n' || c == '\t' || BreaksAnywhere(Text, i)) {
      close(i);
      start = i + 1;
    }
  }
  close(Text.size());
  return out;
}

}  // namespace

std::string HTMLEncode(const std::string& Text) {
  // One pass gives the same text as the chain of replacements ("&" first,
  // line breaks, quotes, blanks): no later step's character occurs in an
  // earlier step's output. The one exception is a long stretch of
  // Latin-script words: its last blank of each run is an ordinary one, so the
  // browser can wrap it inside the window.
  std::vector<bool> breakable;
  if (Text.size() > kLongLatinStretch && Text.find(' ') != std::string::npos) breakable = BreakableBlanks(Text);
  std::string Out;
  Out.reserve(Text.size() + Text.size() / 4);
  for (size_t i = 0; i < Text.size(); ++i) {
    char C = Text[i];
    switch (C) {
      case '&': Out += "&amp;"; break;
      case '<': Out += "&lt;"; break;
      case '>': Out += "&gt;"; break;
      case '\r':
        Out += "<br>";
        if (i + 1 < Text.size() && Text[i + 1] == '\n') ++i;
        break;
      case '\n': Out += "<br>"; break;
      case '"': Out += "&quot;"; break;
      case '\t': Out += "&nbsp;&nbsp;&nbsp;&nbsp;"; break;
      case ' ':
        if (!breakable.empty() && breakable[i] && (i + 1 == Text.size() || Text[i + 1] != ' ')) Out += ' ';
        else
          Out += "&nbsp;";
        break;
      case '\'': Out += "&#39;"; break;
      default: Out += C;
    }
  }
  return Out;
}

// Escapes a text put between the double quotes of an attribute, so that the
// browser reads back exactly the text (answers are free text in the bank).
static std::string AttributeEncode(const std::string& Text) {
  if (Text.find_first_of("&\"<>") == std::string::npos) return Text;
  std::string Out;
  for (char C : Text) {
    switch (C) {
      case '&': Out += "&amp;"; break;
      case '"': Out += "&quot;"; break;
      case '<': Out += "&lt;"; break;
      case '>': Out += "&gt;"; break;
      default: Out += C;
    }
  }
  return Out;
}

int64_t HexToInt(const std::string& Hex) {
  int64_t Value = 0;
  int64_t Weight = 1;
  for (size_t i = Hex.size(); i-- > 0;) {
    char C = Hex[i];
    int Digit;
    if (C >= '0' && C <= '9') Digit = C - '0';
    else if (C >= 'A' && C <= 'F')
      Digit = C - 'A' + 10;
    else if (C >= 'a' && C <= 'f')
      Digit = C - 'a' + 10;
    else
      throw EConvertError(std::string("Invalid hex character ") + C);
    Value += Digit * Weight;
    Weight *= 16;
  }
  return Value;
}

std::string URLDecode(const std::string& Text) {
  std::string Out;
  Out.reserve(Text.size());
  size_t i = 0;
  while (i < Text.size()) {
    if (Text[i] != '%') {
      Out += Text[i++];
      continue;
    }
    std::string Hex = Text.substr(i + 1, 2);
    Out += static_cast<char>(HexToInt(Hex) & 0xFF);
    i += 1 + Hex.size();
  }
  return Out;
}

std::string PostDataToText(const std::string& PostData) {
  if (PostData.empty()) return "";
  std::string Text = URLDecode(PostData);
  std::string Out;
  Out.reserve(Text.size());
  for (char C : Text)
    if (C != '\0') Out += C;
  return Out;
}

std::vector<int> DrawAtRandom(std::vector<int> IDs, int Count, std::mt19937_64& Rng) {
  size_t Take = Count < 0 ? IDs.size() : std::min(IDs.size(), static_cast<size_t>(Count));
  // The first Take steps of a Fisher-Yates shuffle.
  for (size_t i = 0; i < Take; ++i) {
    std::uniform_int_distribution<size_t> Pick(i, IDs.size() - 1);
    std::swap(IDs[i], IDs[Pick(Rng)]);
  }
  IDs.resize(Take);
  return IDs;
}

// ---------------------------------------------------------------------------
// TCreateTest
// ---------------------------------------------------------------------------

TCreateTest::TCreateTest()
    : testImages_(std::make_unique<TTestImages>()), getHTMLID_(std::make_unique<TCreateTest_GetHTMLID>()) {}

TCreateTest::~TCreateTest() = default;

std::vector<int> TCreateTest::DrawRandomIDs(int StyleID, const std::string& Extra) {
  // A style may hold tens of thousands of questions: their ids go straight
  // into the vector rather than through a result set.
  std::string SQL = SelectCandidateIDsSQL(StyleID, Extra);
  sqlite3_stmt* Stmt = nullptr;
  if (sqlite3_prepare_v2(Handle(), SQL.c_str(), -1, &Stmt, nullptr) != SQLITE_OK) {
    sqlite3_finalize(Stmt);
    RaiseError("Error executing SQL", SQL);
  }
  std::vector<int> IDs;
  int Rc;
  while ((Rc = sqlite3_step(Stmt)) == SQLITE_ROW) IDs.push_back(sqlite3_column_int(Stmt, 0));
  sqlite3_finalize(Stmt);
  if (Rc != SQLITE_DONE) RaiseError("Could not retrieve data", SQL);
  static thread_local std::mt19937_64 Rng{std::random_device{}()};
  return DrawAtRandom(std::move(IDs), -1, Rng);
}

std::string TCreateTest::FormatMainTitle(const std::string& Title, int TestNo) const {
  return IntToStr(TestNo) + NumberSeparator + HTMLEncode(Title);
}

void TCreateTest::AddReplyItem(const std::string& Letter, const std::string& Text, TReplyItemArr& Items) const {
  if (Text.empty()) return;
  Items.push_back(TReplyItemRec{Letter, Text});
}

std::string TCreateTest::BuildChoiceItems(const TReplyItemArr& Items, const std::string& ReplyName,
                                          THTMLItemType ItemType) const {
  const char* TypeText;
  switch (ItemType) {
    case siRadio: TypeText = "radio"; break;
    case siCheckbox: TypeText = "checkbox"; break;
    default: ShowInfoAndAbort("只处理AHTML_ItemType=(siRadio,siCheckbox)的情况。");
  }
  std::string Out;
  for (size_t i = 0; i < Items.size(); ++i) {
    if (i > 0) Out += "<br />";
    const TReplyItemRec& Item = Items[i];
    Out += FillTemplate(ChoiceItemTemplate,
                        {{"[ReplyItemType]", TypeText},
                         {"[ReplyItemID]", ReplyName + "_" + Item.Value},
                         {"[ReplyItemName]", ReplyName},
                         {"[ReplyItemValue]", Item.Value},
                         {"[ReplyItemCaption]", Item.Value + OptionSeparator + HTMLEncode(Item.Caption)}});
  }
  return Out;
}

std::string TCreateTest::BuildTextArea(const std::string& ReplyName) const {
  return FillTemplate(TextAreaTemplate, {{"[ReplyItemName]", ReplyName}});
}

std::string TCreateTest::BuildTextInput(const std::string& ReplyName) const {
  return FillTemplate(TextInputTemplate, {{"[ReplyItemName]", ReplyName}});
}

std::string TCreateTest::BuildTestBlock(const std::string& ColorID, const std::string& MainTitleHTML,
                                        const std::string& ItemsHTML) const {
  return FillTemplate(
      TestBlockTemplate,
      {{"[MaintitleHTML]", MainTitleHTML}, {"[MaintitleSpandID]", ColorID}, {"[ItemsHTML]", ItemsHTML}});
}

std::string TCreateTest::BuildAnswerInput(const TItemNameInfoRec& Info, const std::string& Answer) const {
  return FillTemplate(AnswerInputTemplate,
                      {{"[AnswerID]", getHTMLID_->GetAnswerID(Info)}, {"[Answer]", AttributeEncode(Answer)}});
}

std::string TCreateTest::BuildToolBar(const TItemNameInfoRec& Info, const std::string& Answer,
                                      const std::string& Explain) const {
  std::string Display = Answer;
  if (!Explain.empty()) Display += "　解题思路：" + Explain;
  // The report link is limited as the error report's answer field is: 50
  // bytes of the 8-bit text the report is stored and sent in.
  std::string Report = GbkLength(Answer) > 50 ? std::string("文字过长......") : Answer;
  return FillTemplate(ToolBarTemplate, {{"[AllTestID]", Trim(IntToStr(Info.AllTestID))},
                                        {"[AnswerID]", getHTMLID_->GetAnswerID(Info)},
                                        {"[ShowAnswerID]", getHTMLID_->GetShowButtonID(Info)},
                                        {"[AnswerDisplay]", HTMLEncode(Display)},
                                        {"[AnswerReport]", AttributeEncode(Report)}});
}

std::string TCreateTest::BuildStyleHeader(int StyleID, int StyleNo) {
  // The style catalogue's explanation, read on this builder's connection: a
  // catalogue object would open a connection of its own per section and drop
  // the catalogue cache the assembler is using.
  std::string Explain;
  auto Data = GetDataSet(Format("SELECT [Explain] FROM [Style] WHERE [StyleID]=%d", StyleID));
  if (Data->RecordCount() > 0) {
    Data->First();
    Explain = Trim(Data->Fields(0).AsString());
  }
  return FillTemplate(StyleHeaderTemplate, {{"[StyleExplain]", ChineseNumeral(StyleNo) + SectionSeparator + Explain}});
}

std::string TCreateTest::FillGroupHeader(const std::string& TestNum, const std::string& FrontTitle) const {
  return FillTemplate(GroupHeaderTemplate, {{"[TestNum]", TestNum}, {"[FrontTitle]", FrontTitle}});
}

std::string TCreateTest::FillSelectRow(const std::string& ReplyName, const std::string& ColorID,
                                       const std::string& TitleHTML) const {
  return FillTemplate(SelectRowTemplate,
                      {{"[ReplyItemName]", ReplyName}, {"[BTitleSpandID]", ColorID}, {"[BTitle]", TitleHTML}});
}

std::string TCreateTest::RenderSingleQuestion(int AllTestID, int ImgID, const std::string& MainTitle,
                                              const TReplyItemArr& Options, TAnswerInputKind Kind,
                                              const std::string& Answer, const std::string& Explain,
                                              TTestNumberRec& Num) const {
  std::string Title = FormatMainTitle(MainTitle, Num.TestNo);
  ++Num.TestNo;
  TItemNameInfoRec Info{AllTestID, NoChildTable, NoChildTableID, Num.StyleID};
  std::string ReplyName = getHTMLID_->GetReplyID(Info);
  std::string Inputs;
  switch (Kind) {
    case aiRadio: Inputs = BuildChoiceItems(Options, ReplyName, siRadio); break;
    case aiCheckbox: Inputs = BuildChoiceItems(Options, ReplyName, siCheckbox); break;
    case aiTextArea: Inputs = BuildTextArea(ReplyName); break;
    case aiTextInput: Inputs = BuildTextInput(ReplyName); break;
  }
  if (ImgID > 0) {
    ReplaceImages(Title);
    ReplaceImages(Inputs);
  }
  std::string Out = BuildTestBlock(getHTMLID_->GetColorID(Info), Title, Inputs);
  std::string ToolBar = BuildToolBar(Info, Answer, Explain);
  // Answers and explanations may show pictures too.
  if (ImgID > 0) ReplaceImages(ToolBar);
  Out += ToolBar;
  Out += BuildAnswerInput(Info, Answer);
  return Out;
}

std::string TCreateTest::FinishSection(const std::string& Body, TTestNumberRec& Num) {
  std::string Header = BuildStyleHeader(Num.StyleID, Num.StyleNo);
  ++Num.StyleNo;
  return Header + Body;
}

void TCreateTest::ReplaceImages(std::string& HTML) const { testImages_->ReplaceImages(HTML); }

std::string TCreateTest::JoinOptionList(const TReplyItemArr& Items) const {
  std::string Out;
  for (size_t i = 0; i < Items.size(); ++i) {
    if (i > 0) Out += "<br />";
    Out += Items[i].Value + OptionSeparator + Items[i].Caption;
  }
  return Out;
}

std::string TCreateTest::TextField(TLanDataSet& Data, const char* Name) {
  return Trim(Data.FieldByName(Name).AsString());
}
