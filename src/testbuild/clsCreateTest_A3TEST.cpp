// clsCreateTest_A3TEST: case groups of one style.
#include "testbuild/clsCreateTest_A3TEST.h"

#include "shell/prg.h"
#include "testbuild/prgSQL.h"

// A is the AllTest row, B the case group it points to through TableID, C its explanation by EplID.
// The LEFT JOIN keeps a group that has no explanation row. The aliases AllTest_EplID and
// AllTest_ImgID are the names ReadQuestions reads.
const char* const A3TESTSelectHead =
    "SELECT A.[AllTestID],A.EplID AS [AllTest_EplID],A.ImgID AS [AllTest_ImgID],B.[A3TESTID],B.[FrontTitle],C.[Explain] FROM [AllTest] A INNER JOIN  [A3TEST] B ON A.[TableID]=B.[A3TESTID] LEFT JOIN [Explain] C ON A.[EplID]=C.[EplID]";

// Num.StyleID must already hold the section's style, because it filters the query.
// BuildStyleSection sets it before calling.
std::string TCreateTest_A3TEST::CreateTestByIDs(const std::string& IDs, TTestNumberRec& Num) {
  return RenderTests(ReadTests(SelectByIDsSQL(A3TESTSelectHead, IDs, Num.StyleID)), Num);
}

std::string TCreateTest_A3TEST::CreateTestByChapter(int CptID, TTestNumberRec& Num, const std::string& Extra) {
  return RenderTests(ReadTests(SelectByChapterSQL(A3TESTSelectHead, CptID, Num.StyleID, Extra)), Num);
}

// ReadDrawnTests draws AllTest ids of groups, so StyleNum.Count limits groups. Each drawn group
// brings all of its items.
std::string TCreateTest_A3TEST::CreateTestRandom(const TStyleNumRec& StyleNum, const std::string& Extra,
                                                 TTestNumberRec& Num) {
  return RenderTests(
      ReadDrawnTests(A3TESTSelectHead, StyleNum, Extra, [this](const std::string& SQL) { return ReadTests(SQL); }),
      Num);
}

// Items are read inside the row callback, one extra query per group. A query returning n groups
// therefore runs n+1 queries.
TA3TestArr TCreateTest_A3TEST::ReadTests(const std::string& SQL) {
  return ReadQuestions<TA3TestRec>(SQL, "正在生成A3型题...", [this](TLanDataSet& Data, TA3TestRec& T) {
    T.A3TestID = Data.FieldByName("A3TESTID").AsInteger();
    T.FrontTitle = TextField(Data, "FrontTitle");
    T.Items = ReadItems(T.A3TestID);
  });
}

// The ItemOrder sort fixes both the numbering of the items and the order of the group answer.
TA3TestItemArr TCreateTest_A3TEST::ReadItems(int A3TestID) {
  std::string SQL = Format(
      "SELECT [A3TestItemID],[A3TestID],[Maintitle],[ItemOrder],[A],[B],[C],[D],[E],[F],[Answer],[ItemNum],[Imgid],[EplID],[OrderID] FROM [A3TestItem] WHERE [A3TestID]=%d ORDER BY [ItemOrder] ASC",
      A3TestID);
  // No progress caption is passed, so item rows are not reported as steps.
  return ReadRows<TA3TestItemRec>(SQL, [](TLanDataSet& Data, TA3TestItemRec& I) {
    I.A3TestItemID = Data.FieldByName("A3TestItemID").AsInteger();
    I.A3TestID = Data.FieldByName("A3TestID").AsInteger();
    I.MainTitle = TextField(Data, "Maintitle");
    I.ItemOrder = Data.FieldByName("ItemOrder").AsInteger();
    ReadOptionsAToF(Data, I);
    I.Answer = TextField(Data, "Answer");
    I.ItemNum = Data.FieldByName("ItemNum").AsInteger();
    I.ImgID = Data.FieldByName("Imgid").AsInteger();
    I.EplID = Data.FieldByName("EplID").AsInteger();
    I.OrderID = Data.FieldByName("OrderID").AsInteger();
  });
}

// Example: FirstNo 5 with three items gives Last 7 and "（5-7题共用题干）". Only groups with items get
// here, so Last is never below FirstNo.
std::string TCreateTest_A3TEST::BuildGroupHeader(const TA3TestRec& Group, int FirstNo) {
  int Last = FirstNo + static_cast<int>(Group.Items.size()) - 1;
  return FillGroupHeader(Format("（%d-%d题共用题干）", FirstNo, Last), HTMLEncode(Group.FrontTitle));
}

std::string TCreateTest_A3TEST::BuildGroupAnswer(const TA3TestItemArr& Items, int FirstNo) const {
  return JoinGroupAnswer(Items, FirstNo);
}

std::string TCreateTest_A3TEST::RenderGroup(const TA3TestRec& Group, TTestNumberRec& Num) {
  // FirstNo is captured before the loop advances TestNo. The header and the group answer both
  // count from it, so they match the item titles.
  int FirstNo = Num.TestNo;
  std::string Header = BuildGroupHeader(Group, FirstNo);
  std::string ItemsHTML;
  for (const TA3TestItemRec& Item : Group.Items) {
    std::string Title = FormatMainTitle(Item.MainTitle, Num.TestNo);
    ++Num.TestNo;
    // The group's AllTestID plus the item table and item row id name the item. Each item therefore
    // gets its own reply and colour names and is scored on its own.
    TItemNameInfoRec Info{Group.AllTestID, TableA3TESTITEM, Item.A3TestItemID, Num.StyleID};
    TReplyItemArr Options = OptionsAToF(Item);
    // One letter means one right option; anything else (several letters, or
    // none at all) lets the learner tick several.
    THTMLItemType Kind = Trim(Item.Answer).size() == 1 ? siRadio : siCheckbox;
    std::string Inputs = BuildChoiceItems(Options, GetHTMLID().GetReplyID(Info), Kind);
    // The item's own picture switch covers its title and options. Replacement runs after escaping,
    // so the inserted <img> tags are not escaped.
    if (Item.ImgID > 0) {
      ReplaceImages(Title);
      ReplaceImages(Inputs);
    }
    ItemsHTML += BuildTestBlock(GetHTMLID().GetColorID(Info), Title, Inputs);
    ItemsHTML += BuildAnswerInput(Info, Item.Answer);
  }
  // The group's switch covers the header and every item, whatever the items' own ImgID.
  if (Group.ImgID > 0) {
    ReplaceImages(Header);
    ReplaceImages(ItemsHTML);
  }
  // The tool bar comes last and carries the answers of all items, numbered from FirstNo.
  return Header + ItemsHTML + BuildGroupToolBar(Group, BuildGroupAnswer(Group.Items, FirstNo), Num.StyleID);
}

std::string TCreateTest_A3TEST::RenderTests(const TA3TestArr& Tests, TTestNumberRec& Num) {
  return RenderGroupSection(Tests, Num,
                            [this](const TA3TestRec& Group, TTestNumberRec& N) { return RenderGroup(Group, N); });
}
