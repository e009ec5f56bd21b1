// clsCreateTest: the base of the per-type question builders and the page
// protocol they share — the fragment templates every question is drawn from,
// the escaping of bank texts, and the decoding of the form data a test page
// posts back. No other unit invents markup for questions.
#pragma once

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <random>
#include <unordered_map>
#include <string>
#include <string_view>
#include <vector>

#include "shell/dtTest.h"
#include "shell/ufrmProgress.h"
#include "storage/clsLanBs_Main.h"
#include "testbuild/clsCreateTest_GetHTMLID.h"
#include "testbuild/clsTestImages.h"
#include "testbuild/prgSQL.h"

/// Running numbers while one page is built. The assembler owns it and hands
/// it to each builder by reference; a builder that renders at least one
/// question advances TestNo per question (per item in a group) and StyleNo
/// by one; a builder that renders nothing leaves both alone.
struct TTestNumberRec {
  int StyleNo = 1;  // number of the next style section
  int TestNo = 1;   // number of the next question or group item
  int StyleID = 0;  // style being rendered; set by the caller before each call
};

/// The kind of input of a choice question's options.
enum THTMLItemType : int {
  siRadio = 0,
  siCheckbox = 1,
};

/// Escapes a bank text for display: & < > first, then CR LF / CR / LF as
/// "<br>", then " as &quot;, a tab as four &nbsp;, a space as &nbsp;, ' as
/// &#39;. Everything else (full-width space included) passes unchanged.
std::string HTMLEncode(const std::string& Text);

/// Value of a hexadecimal text (0-9, A-F, a-f); "" gives 0. Throws
/// EConvertError "Invalid hex character X" on any other character.
int64_t HexToInt(const std::string& Hex);
/// Replaces every "%XY" by the byte 0xXY. A "%" with fewer than two
/// characters after it takes what there is ("%" at the end gives a NUL byte).
/// "+" is left as it is. Throws as HexToInt on a non-hex digit after "%".
std::string URLDecode(const std::string& Text);
/// The posted form body of a test page as text: URLDecode of the bytes, then
/// every NUL byte removed. An empty body gives "".
std::string PostDataToText(const std::string& PostData);

/// One placeholder of a template and the text that takes its place.
struct TTemplateValue {
  const char* Placeholder;
  std::string Value;
};
/// Replaces every occurrence of each placeholder (letters compared without
/// regard to case) in one pass over Template. Inserted texts are never scanned
/// again, so a bank text that happens to hold "[ItemsHTML]" stays as it is.
std::string FillTemplate(std::string_view Template, std::initializer_list<TTemplateValue> Values);

/// Count items of IDs drawn uniformly at random without replacement, in
/// random order (every ordered choice equally likely); all of them, shuffled,
/// when Count is negative or at least their number. Rng is advanced.
std::vector<int> DrawAtRandom(std::vector<int> IDs, int Count, std::mt19937_64& Rng);

/// Base of the seven per-type builders: one connection to the bank for its
/// lifetime, the image-mark replacement and the element names.
class TCreateTest : public TLanBs_Main {
 public:
  /// Opens Globe->DbFileName (Globe must exist).
  TCreateTest();
  ~TCreateTest() override;

  TCreateTest_GetHTMLID& GetHTMLID() { return *getHTMLID_; }

  /// Number, "．", escaped title: "3．a&lt;b".
  std::string FormatMainTitle(const std::string& Title, int TestNo) const;
  /// Appends (Letter, Text) to Items unless Text is empty.
  void AddReplyItem(const std::string& Letter, const std::string& Text, TReplyItemArr& Items) const;
  /// One option input + label per item, joined by "<br />"; "" for no items.
  /// An ItemType other than siRadio/siCheckbox aborts the build with
  /// "只处理AHTML_ItemType=(siRadio,siCheckbox)的情况。".
  std::string BuildChoiceItems(const TReplyItemArr& Items, const std::string& ReplyName, THTMLItemType ItemType) const;
  std::string BuildRadioItems(const TReplyItemArr& Items, const std::string& ReplyName) const {
    return BuildChoiceItems(Items, ReplyName, siRadio);
  }
  std::string BuildCheckboxItems(const TReplyItemArr& Items, const std::string& ReplyName) const {
    return BuildChoiceItems(Items, ReplyName, siCheckbox);
  }
  /// The short-answer text area named ReplyName.
  std::string BuildTextArea(const std::string& ReplyName) const;
  /// The fill-in text box named ReplyName.
  std::string BuildTextInput(const std::string& ReplyName) const;
  /// The question block: numbered title in the _Color span, inputs below.
  std::string BuildTestBlock(const std::string& ColorID, const std::string& MainTitleHTML,
                             const std::string& ItemsHTML) const;
  /// The hidden input carrying the correct answer (unescaped).
  std::string BuildAnswerInput(const TItemNameInfoRec& Info, const std::string& Answer) const;
  /// Tool bar, hidden answer display and separator. The error-report link
  /// carries the answer itself when it has at most 50 GBK bytes, else
  /// "文字过长......".
  std::string BuildToolBar(const TItemNameInfoRec& Info, const std::string& Answer, const std::string& Explain) const;
  /// Section header: Chinese numeral of StyleNo, "、", the style's
  /// explanation (trimmed; "" for a StyleID not in Style). StyleNo outside
  /// 1..99 aborts the build (ChineseNumeral).
  std::string BuildStyleHeader(int StyleID, int StyleNo);
  /// Replaces the image marks of HTML by <img> tags (see TTestImages).
  void ReplaceImages(std::string& HTML) const;
  /// Letter, "．", unescaped text per item, joined by "<br />".
  std::string JoinOptionList(const TReplyItemArr& Items) const;

 protected:
  /// How the learner answers a single-stem question.
  enum TAnswerInputKind { aiRadio, aiCheckbox, aiTextArea, aiTextInput };
  /// One single-stem question: block, tool bar with hidden answer display,
  /// hidden answer input. Numbers it with Num.TestNo and advances TestNo.
  /// Options are used by the two choice kinds only.
  std::string RenderSingleQuestion(int AllTestID, int ImgID, const std::string& MainTitle, const TReplyItemArr& Options,
                                   TAnswerInputKind Kind, const std::string& Answer, const std::string& Explain,
                                   TTestNumberRec& Num) const;
  /// The style header (numbered Num.StyleNo) followed by Body; advances
  /// StyleNo. Called only for a section that holds at least one question.
  std::string FinishSection(const std::string& Body, TTestNumberRec& Num);

  /// The group header template with TestNum and FrontTitle put in as given
  /// ("[TestNum]" first); the shared-stem builders compute both.
  std::string FillGroupHeader(const std::string& TestNum, const std::string& FrontTitle) const;
  /// The drop-down row of a shared-option item (values put in as given).
  std::string FillSelectRow(const std::string& ReplyName, const std::string& ColorID,
                            const std::string& TitleHTML) const;

  // The per-type builders differ only in their columns and in how one
  // question (or group) is drawn; the walking of rows and sections is here.

  /// The trimmed text of column Name in the current row.
  static std::string TextField(TLanDataSet& Data, const char* Name);
  /// The rows of SQL in order, ReadRow(Data, Rec) filling one record from the
  /// current row. With a Progress caption each row is reported as a step.
  template <class TRec, class readRow_>
  std::vector<TRec> ReadRows(const std::string& SQL, readRow_ ReadRow, const char* Progress = nullptr) {
    std::vector<TRec> Rows;
    auto Data = GetDataSet(SQL);
    int Count = Data->RecordCount();
    Rows.reserve(static_cast<size_t>(Count));
    for (Data->First(); !Data->Eof(); Data->Next()) {
      ReadRow(*Data, Rows.emplace_back());
      if (Progress) ShowProgress(Data->RecNo(), Count - 1, Progress);
    }
    return Rows;
  }
  /// ReadRows over a select head: the AllTest columns and the explanation
  /// every head carries, then the type's own columns by ReadOwnColumns.
  template <class TRec, class readRow_>
  std::vector<TRec> ReadQuestions(const std::string& SQL, const char* Progress, readRow_ ReadOwnColumns) {
    auto ReadRow = [&](TLanDataSet& Data, TRec& T) {
      T.AllTestID = Data.FieldByName("AllTestID").AsInteger();
      T.EplID = Data.FieldByName("AllTest_EplID").AsInteger();
      T.ImgID = Data.FieldByName("AllTest_ImgID").AsInteger();
      T.Explain = TextField(Data, "Explain");
      ReadOwnColumns(Data, T);
    };
    return ReadRows<TRec>(SQL, ReadRow, Progress);
  }
  /// Up to Count questions of StyleID drawn at random under Extra, read with
  /// Read(SQL) (the builder's ReadTests) in the order drawn. Only the ids of
  /// the style are read to draw from, the texts of the drawn ones alone. The
  /// candidates are shuffled whole and read in that order until Count are
  /// found: one whose question row is missing is skipped, so the questions
  /// that exist are still drawn uniformly.
  template <class read_>
  auto ReadDrawnTests(const char* Head, const TStyleNumRec& StyleNum, const std::string& Extra, read_ Read) {
    decltype(Read(std::string())) Rows;
    if (StyleNum.Count == 0) return Rows;
    std::vector<int> Order = DrawRandomIDs(StyleNum.StyleID, Extra);
    size_t Want = StyleNum.Count < 0 ? Order.size() : static_cast<size_t>(StyleNum.Count);
    std::unordered_map<int, size_t> Place;
    for (size_t i = 0; i < Order.size(); ++i) Place[Order[i]] = i;
    size_t Next = 0;
    while (Rows.size() < Want && Next < Order.size()) {
      size_t Take = std::min(Want - Rows.size(), Order.size() - Next);
      std::vector<int> Batch(Order.begin() + static_cast<std::ptrdiff_t>(Next),
                             Order.begin() + static_cast<std::ptrdiff_t>(Next + Take));
      Next += Take;
      auto Found = Read(SelectByIDsSQL(Head, JoinIDList(Batch), StyleNum.StyleID));
      for (auto& R : Found) Rows.push_back(std::move(R));
    }
    std::stable_sort(Rows.begin(), Rows.end(),
                     [&](const auto& L, const auto& R) { return Place[L.AllTestID] < Place[R.AllTestID]; });
    return Rows;
  }
  /// Every candidate id of StyleID under Extra, shuffled.
  std::vector<int> DrawRandomIDs(int StyleID, const std::string& Extra);

  /// Columns A-F of the current row, trimmed, into Rec.A .. Rec.F.
  template <class TRec>
  static void ReadOptionsAToF(TLanDataSet& Data, TRec& Rec) {
    Rec.A = TextField(Data, "A");
    Rec.B = TextField(Data, "B");
    Rec.C = TextField(Data, "C");
    Rec.D = TextField(Data, "D");
    Rec.E = TextField(Data, "E");
    Rec.F = TextField(Data, "F");
  }
  /// The non-empty options among Rec.A .. Rec.F, in letter order.
  template <class TRec>
  TReplyItemArr OptionsAToF(const TRec& Rec) const {
    TReplyItemArr Options;
    AddReplyItem("A", Rec.A, Options);
    AddReplyItem("B", Rec.B, Options);
    AddReplyItem("C", Rec.C, Options);
    AddReplyItem("D", Rec.D, Options);
    AddReplyItem("E", Rec.E, Options);
    AddReplyItem("F", Rec.F, Options);
    return Options;
  }
  /// A section of single-stem questions answered through Kind, OptionsOf(T)
  /// giving the options of a choice question. "" for no question, Num untouched.
  template <class TRec, class options_>
  std::string RenderQuestionSection(const std::vector<TRec>& Tests, TAnswerInputKind Kind, TTestNumberRec& Num,
                                    options_ OptionsOf) {
    if (Tests.empty()) return "";
    std::string Body;
    for (const TRec& T : Tests)
      Body += RenderSingleQuestion(T.AllTestID, T.ImgID, T.MainTitle, OptionsOf(T), Kind, T.Answer, T.Explain, Num);
    return FinishSection(Body, Num);
  }
  template <class TRec>
  std::string RenderQuestionSection(const std::vector<TRec>& Tests, TAnswerInputKind Kind, TTestNumberRec& Num) {
    return RenderQuestionSection(Tests, Kind, Num, [](const TRec&) { return TReplyItemArr(); });
  }
  /// A section of groups drawn by RenderGroup(Group, Num). A group without
  /// items has nothing to answer and is left out; "" when none is left.
  template <class TGroup, class renderGroup_>
  std::string RenderGroupSection(const std::vector<TGroup>& Groups, TTestNumberRec& Num, renderGroup_ RenderGroup) {
    std::string Body;
    for (const TGroup& Group : Groups) {
      if (Group.Items.empty()) continue;
      Body += RenderGroup(Group, Num);
    }
    if (Body.empty()) return "";
    return FinishSection(Body, Num);
  }
  /// "5．B；6．D" for the answers of Items numbered from FirstNo.
  template <class TItem>
  static std::string JoinGroupAnswer(const std::vector<TItem>& Items, int FirstNo) {
    std::string Out;
    for (size_t i = 0; i < Items.size(); ++i) {
      if (i > 0) Out += AnswerSeparator;
      Out += std::to_string(FirstNo + static_cast<int>(i)) + NumberSeparator + Items[i].Answer;
    }
    return Out;
  }
  /// The tool bar closing a group: it belongs to the group's AllTest row, not
  /// to an item, and shows pictures when the group does.
  template <class TGroup>
  std::string BuildGroupToolBar(const TGroup& Group, const std::string& Answer, int StyleID) const {
    TItemNameInfoRec GroupInfo{Group.AllTestID, NoChildTable, NoChildTableID, StyleID};
    std::string ToolBar = BuildToolBar(GroupInfo, Answer, Group.Explain);
    if (Group.ImgID > 0) ReplaceImages(ToolBar);
    return ToolBar;
  }

 private:
  std::unique_ptr<TTestImages> testImages_;
  std::unique_ptr<TCreateTest_GetHTMLID> getHTMLID_;
};
