// clsCreateTest_BTEST: shared-option groups of one style.
#include "testbuild/clsCreateTest_BTEST.h"

#include "shell/prg.h"
#include "testbuild/prgSQL.h"

// There is no Answer column here: each answer lives on an item. B holds the group stem and the
// options A–F shared by all its items.
const char* const BTESTSelectHead =
    "SELECT A.[AllTestID],A.EplID AS [AllTest_EplID],A.ImgID AS [AllTest_ImgID],B.[BTESTID],B.[MainTitle],B.[A],B.[B],B.[C],B.[D],B.[E],B.[F],B.[ItemNum],C.[Explain] FROM [AllTest] A INNER JOIN  [BTEST] B ON A.[TableID]=B.[BTESTID] LEFT JOIN [Explain] C ON A.[EplID]=C.[EplID]";

std::string TCreateTest_BTEST::CreateTestByIDs(const std::string& IDs, TTestNumberRec& Num) {
  return RenderTests(ReadTests(SelectByIDsSQL(BTESTSelectHead, IDs, Num.StyleID)), Num);
}

// Num.StyleID must already be set, as it filters the chapter query.
std::string TCreateTest_BTEST::CreateTestByChapter(int CptID, TTestNumberRec& Num, const std::string& Extra) {
  return RenderTests(ReadTests(SelectByChapterSQL(BTESTSelectHead, CptID, Num.StyleID, Extra)), Num);
}

std::string TCreateTest_BTEST::CreateTestRandom(const TStyleNumRec& StyleNum, const std::string& Extra,
                                                TTestNumberRec& Num) {
  // StyleNum.Count limits groups; every drawn group brings all of its items.
  return RenderTests(
      ReadDrawnTests(BTESTSelectHead, StyleNum, Extra, [this](const std::string& SQL) { return ReadTests(SQL); }), Num);
}

// Items are read per group row, one extra query each, while the group query is still being walked.
TBTestArr TCreateTest_BTEST::ReadTests(const std::string& SQL) {
  return ReadQuestions<TBTestRec>(SQL, "正在生成B型题...", [this](TLanDataSet& Data, TBTestRec& T) {
    T.BTestID = Data.FieldByName("BTESTID").AsInteger();
    T.MainTitle = TextField(Data, "MainTitle");
    ReadOptionsAToF(Data, T);
    T.ItemNum = Data.FieldByName("ItemNum").AsInteger();
    T.Items = ReadItems(T.BTestID);
  });
}

// The ItemOrder sort fixes item numbering and the order of the group answer.
TBTestItemArr TCreateTest_BTEST::ReadItems(int BTestID) {
  std::string SQL = Format(
      "SELECT [BTESTItemID],[BTESTID],[BTitle],[ItemOrder],[Answer],[Imgid],[EplID],[OrderID] FROM [BTESTItem] WHERE [BTESTID]=%d ORDER BY [ItemOrder] ASC",
      BTestID);
  // No progress caption, so item rows are not reported as steps.
  return ReadRows<TBTestItemRec>(SQL, [](TLanDataSet& Data, TBTestItemRec& I) {
    I.BTESTItemID = Data.FieldByName("BTESTItemID").AsInteger();
    I.BTESTID = Data.FieldByName("BTESTID").AsInteger();
    I.BTitle = TextField(Data, "BTitle");
    I.ItemOrder = Data.FieldByName("ItemOrder").AsInteger();
    I.Answer = TextField(Data, "Answer");
    I.ImgID = Data.FieldByName("Imgid").AsInteger();
    I.EplID = Data.FieldByName("EplID").AsInteger();
    I.OrderID = Data.FieldByName("OrderID").AsInteger();
  });
}

// The group picture switch is applied to the header here, so RenderGroup does not repeat it for
// the header.
std::string TCreateTest_BTEST::BuildGroupHeader(const TBTestRec& Group, int FirstNo) {
  std::string OptionList = JoinOptionList(OptionsAToF(Group));
  // The stem is escaped, but the option list goes in as JoinOptionList gives it, unescaped. With
  // no stem, the header text is the option list alone, e.g. "A．x<br />B．y".
  std::string FrontTitle = Group.MainTitle.empty() ? OptionList : HTMLEncode(Group.MainTitle) + "<br />" + OptionList;
  // Example: FirstNo 3 with two items gives Last 4 and "（3-4题共用备选答案）".
  int Last = FirstNo + static_cast<int>(Group.Items.size()) - 1;
  std::string Header = FillGroupHeader(Format("（%d-%d题共用备选答案）", FirstNo, Last), FrontTitle);
  if (Group.ImgID > 0) ReplaceImages(Header);
  return Header;
}

std::string TCreateTest_BTEST::BuildGroupAnswer(const TBTestItemArr& Items, int FirstNo) const {
  return JoinGroupAnswer(Items, FirstNo);
}

std::string TCreateTest_BTEST::BuildSelectRow(const TItemNameInfoRec& Info, const std::string& TitleHTML) {
  // Reply and colour names come from Info, so each item's drop-down is its own answer field.
  return FillSelectRow(GetHTMLID().GetReplyID(Info), GetHTMLID().GetColorID(Info), TitleHTML);
}

std::string TCreateTest_BTEST::RenderGroup(const TBTestRec& Group, TTestNumberRec& Num) {
  // FirstNo is captured before TestNo advances, so the header range and the answer numbers match
  // the item titles.
  int FirstNo = Num.TestNo;
  std::string Out = BuildGroupHeader(Group, FirstNo);
  // All item rows of the group go into this one table, closed after the loop.
  Out += R"T(<table width="95%" border="0" align="center" cellPadding="0" cellSpacing="3">)T";
  for (const TBTestItemRec& Item : Group.Items) {
    std::string Title = FormatMainTitle(Item.BTitle, Num.TestNo);
    ++Num.TestNo;
    // The group's picture switch covers its items' texts.
    if (Group.ImgID > 0) ReplaceImages(Title);
    // The group's AllTestID plus the item table and item row id make each item's names unique
    // within the page.
    TItemNameInfoRec Info{Group.AllTestID, TableBTESTITEM, Item.BTESTItemID, Num.StyleID};
    Out += BuildSelectRow(Info, Title);
    // Each hidden answer input sits right after its row, inside the table.
    Out += BuildAnswerInput(Info, Item.Answer);
  }
  Out += "</table>";
  // The tool bar follows the closed table and shows the answers of all items, counted from
  // FirstNo.
  return Out + BuildGroupToolBar(Group, BuildGroupAnswer(Group.Items, FirstNo), Num.StyleID);
}

std::string TCreateTest_BTEST::RenderTests(const TBTestArr& Tests, TTestNumberRec& Num) {
  // RenderGroupSection skips groups without items. It adds the style header and advances StyleNo
  // only when at least one group rendered.
  return RenderGroupSection(Tests, Num,
                            [this](const TBTestRec& Group, TTestNumberRec& N) { return RenderGroup(Group, N); });
}
