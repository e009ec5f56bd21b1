// clsCreateTest_A3TEST: case groups of one style.
#include "testbuild/clsCreateTest_A3TEST.h"

#include "shell/prg.h"
#include "shell/ufrmProgress.h"
#include "testbuild/prgSQL.h"

const char* const A3TESTSelectHead =
    "SELECT A.[AllTestID],A.EplID AS [AllTest_EplID],A.ImgID AS [AllTest_ImgID],B.[A3TESTID],B.[FrontTitle],C.[Explain] FROM [AllTest] A INNER JOIN  [A3TEST] B ON A.[TableID]=B.[A3TESTID] LEFT JOIN [Explain] C ON A.[EplID]=C.[EplID]";

std::string TCreateTest_A3TEST::CreateTestByIDs(const std::string& IDs, TTestNumberRec& Num) {
  return RenderTests(ReadTests(SelectByIDsSQL(A3TESTSelectHead, IDs, Num.StyleID)), Num);
}

std::string TCreateTest_A3TEST::CreateTestByChapter(int CptID, TTestNumberRec& Num, const std::string& Extra) {
  return RenderTests(ReadTests(SelectByChapterSQL(A3TESTSelectHead, CptID, Num.StyleID, Extra)), Num);
}

std::string TCreateTest_A3TEST::CreateTestRandom(const TStyleNumRec& StyleNum, const std::string& Extra,
                                                 TTestNumberRec& Num) {
  return RenderTests(ReadTests(SelectRandomSQL(A3TESTSelectHead, StyleNum.StyleID, StyleNum.Count, Extra)), Num);
}

TA3TestArr TCreateTest_A3TEST::ReadTests(const std::string& SQL) {
  TA3TestArr Tests;
  auto Data = GetDataSet(SQL);
  int Count = Data->RecordCount();
  if (Count == 0) return Tests;
  Tests.reserve(static_cast<size_t>(Count));
  int i = 0;
  for (Data->First(); !Data->Eof(); Data->Next(), ++i) {
    TA3TestRec T;
    T.AllTestID = Data->FieldByName("AllTestID").AsInteger();
    T.EplID = Data->FieldByName("AllTest_EplID").AsInteger();
    T.ImgID = Data->FieldByName("AllTest_ImgID").AsInteger();
    T.A3TestID = Data->FieldByName("A3TESTID").AsInteger();
    T.FrontTitle = Trim(Data->FieldByName("FrontTitle").AsString());
    T.Explain = Trim(Data->FieldByName("Explain").AsString());
    T.Items = ReadItems(T.A3TestID);
    Tests.push_back(std::move(T));
    ShowProgress(i, Count - 1, "正在生成A3型题...");
  }
  return Tests;
}

TA3TestItemArr TCreateTest_A3TEST::ReadItems(int A3TestID) {
  TA3TestItemArr Items;
  auto Data = GetDataSet(Format(
      "SELECT [A3TestItemID],[A3TestID],[Maintitle],[ItemOrder],[A],[B],[C],[D],[E],[F],[Answer],[ItemNum],[Imgid],[EplID],[OrderID] FROM [A3TestItem] WHERE [A3TestID]=%d ORDER BY [ItemOrder] ASC",
      A3TestID));
  Items.reserve(static_cast<size_t>(Data->RecordCount()));
  for (Data->First(); !Data->Eof(); Data->Next()) {
    TA3TestItemRec I;
    I.A3TestItemID = Data->FieldByName("A3TestItemID").AsInteger();
    I.A3TestID = Data->FieldByName("A3TestID").AsInteger();
    I.MainTitle = Trim(Data->FieldByName("Maintitle").AsString());
    I.ItemOrder = Data->FieldByName("ItemOrder").AsInteger();
    I.A = Trim(Data->FieldByName("A").AsString());
    I.B = Trim(Data->FieldByName("B").AsString());
    I.C = Trim(Data->FieldByName("C").AsString());
    I.D = Trim(Data->FieldByName("D").AsString());
    I.E = Trim(Data->FieldByName("E").AsString());
    I.F = Trim(Data->FieldByName("F").AsString());
    I.Answer = Trim(Data->FieldByName("Answer").AsString());
    I.ItemNum = Data->FieldByName("ItemNum").AsInteger();
    I.ImgID = Data->FieldByName("Imgid").AsInteger();
    I.EplID = Data->FieldByName("EplID").AsInteger();
    I.OrderID = Data->FieldByName("OrderID").AsInteger();
    Items.push_back(std::move(I));
  }
  return Items;
}

std::string TCreateTest_A3TEST::BuildGroupHeader(const TA3TestRec& Group, int FirstNo) {
  int Last = FirstNo + static_cast<int>(Group.Items.size()) - 1;
  return FillGroupHeader(Format("（%d-%d题共用题干）", FirstNo, Last), HTMLEncode(Group.FrontTitle));
}

std::string TCreateTest_A3TEST::BuildGroupAnswer(const TA3TestItemArr& Items, int FirstNo) const {
  std::string Out;
  for (size_t i = 0; i < Items.size(); ++i) {
    if (i > 0) Out += AnswerSeparator;
    Out += IntToStr(FirstNo + static_cast<int>(i)) + NumberSeparator + Items[i].Answer;
  }
  return Out;
}

std::string TCreateTest_A3TEST::RenderGroup(const TA3TestRec& Group, TTestNumberRec& Num) {
  int FirstNo = Num.TestNo;
  std::string Header = BuildGroupHeader(Group, FirstNo);
  std::string ItemsHTML;
  for (const TA3TestItemRec& Item : Group.Items) {
    std::string Title = FormatMainTitle(Item.MainTitle, Num.TestNo);
    ++Num.TestNo;
    TItemNameInfoRec Info{Group.AllTestID, TableA3TESTITEM, Item.A3TestItemID, Num.StyleID};
    TReplyItemArr Options;
    AddReplyItem("A", Item.A, Options);
    AddReplyItem("B", Item.B, Options);
    AddReplyItem("C", Item.C, Options);
    AddReplyItem("D", Item.D, Options);
    AddReplyItem("E", Item.E, Options);
    AddReplyItem("F", Item.F, Options);
    // One letter means one right option; anything else (several letters, or
    // none at all) lets the learner tick several.
    THTMLItemType Kind = Trim(Item.Answer).size() == 1 ? siRadio : siCheckbox;
    std::string Inputs = BuildChoiceItems(Options, GetHTMLID().GetReplyID(Info), Kind);
    if (Item.ImgID > 0) {
      ReplaceImages(Title);
      ReplaceImages(Inputs);
    }
    ItemsHTML += BuildTestBlock(GetHTMLID().GetColorID(Info), Title, Inputs);
    ItemsHTML += BuildAnswerInput(Info, Item.Answer);
  }
  if (Group.ImgID > 0) {
    ReplaceImages(Header);
    ReplaceImages(ItemsHTML);
  }
  TItemNameInfoRec GroupInfo{Group.AllTestID, NoChildTable, NoChildTableID, Num.StyleID};
  std::string ToolBar = BuildToolBar(GroupInfo, BuildGroupAnswer(Group.Items, FirstNo), Group.Explain);
  if (Group.ImgID > 0) ReplaceImages(ToolBar);
  return Header + ItemsHTML + ToolBar;
}

std::string TCreateTest_A3TEST::RenderTests(const TA3TestArr& Tests, TTestNumberRec& Num) {
  std::string Body;
  for (const TA3TestRec& Group : Tests) {
    if (Group.Items.empty()) continue;
    Body += RenderGroup(Group, Num);
  }
  if (Body.empty()) return "";
  return FinishSection(Body, Num);
}
