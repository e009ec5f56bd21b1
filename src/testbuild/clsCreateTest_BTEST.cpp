// clsCreateTest_BTEST: shared-option groups of one style.
#include "testbuild/clsCreateTest_BTEST.h"

#include "shell/prg.h"
#include "shell/ufrmProgress.h"
#include "testbuild/prgSQL.h"

const char* const BTESTSelectHead =
    "SELECT A.[AllTestID],A.EplID AS [AllTest_EplID],A.ImgID AS [AllTest_ImgID],B.[BTESTID],B.[MainTitle],B.[A],B.[B],B.[C],B.[D],B.[E],B.[F],B.[ItemNum],C.[Explain] FROM [AllTest] A INNER JOIN  [BTEST] B ON A.[TableID]=B.[BTESTID] LEFT JOIN [Explain] C ON A.[EplID]=C.[EplID]";

std::string TCreateTest_BTEST::CreateTestByIDs(const std::string& IDs, TTestNumberRec& Num) {
  return RenderTests(ReadTests(SelectByIDsSQL(BTESTSelectHead, IDs, Num.StyleID)), Num);
}

std::string TCreateTest_BTEST::CreateTestByChapter(int CptID, TTestNumberRec& Num, const std::string& Extra) {
  return RenderTests(ReadTests(SelectByChapterSQL(BTESTSelectHead, CptID, Num.StyleID, Extra)), Num);
}

std::string TCreateTest_BTEST::CreateTestRandom(const TStyleNumRec& StyleNum, const std::string& Extra,
                                                TTestNumberRec& Num) {
  return RenderTests(ReadTests(SelectRandomSQL(BTESTSelectHead, StyleNum.StyleID, StyleNum.Count, Extra)), Num);
}

TBTestArr TCreateTest_BTEST::ReadTests(const std::string& SQL) {
  TBTestArr Tests;
  auto Data = GetDataSet(SQL);
  int Count = Data->RecordCount();
  if (Count == 0) return Tests;
  Tests.reserve(static_cast<size_t>(Count));
  int i = 0;
  for (Data->First(); !Data->Eof(); Data->Next(), ++i) {
    TBTestRec T;
    T.AllTestID = Data->FieldByName("AllTestID").AsInteger();
    T.EplID = Data->FieldByName("AllTest_EplID").AsInteger();
    T.ImgID = Data->FieldByName("AllTest_ImgID").AsInteger();
    T.BTestID = Data->FieldByName("BTESTID").AsInteger();
    T.MainTitle = Trim(Data->FieldByName("MainTitle").AsString());
    T.A = Trim(Data->FieldByName("A").AsString());
    T.B = Trim(Data->FieldByName("B").AsString());
    T.C = Trim(Data->FieldByName("C").AsString());
    T.D = Trim(Data->FieldByName("D").AsString());
    T.E = Trim(Data->FieldByName("E").AsString());
    T.F = Trim(Data->FieldByName("F").AsString());
    T.ItemNum = Data->FieldByName("ItemNum").AsInteger();
    T.Explain = Trim(Data->FieldByName("Explain").AsString());
    T.Items = ReadItems(T.BTestID);
    Tests.push_back(std::move(T));
    ShowProgress(i, Count - 1, "正在生成B型题...");
  }
  return Tests;
}

TBTestItemArr TCreateTest_BTEST::ReadItems(int BTestID) {
  TBTestItemArr Items;
  auto Data = GetDataSet(Format(
      "SELECT [BTESTItemID],[BTESTID],[BTitle],[ItemOrder],[Answer],[Imgid],[EplID],[OrderID] FROM [BTESTItem] WHERE [BTESTID]=%d ORDER BY [ItemOrder] ASC",
      BTestID));
  Items.reserve(static_cast<size_t>(Data->RecordCount()));
  for (Data->First(); !Data->Eof(); Data->Next()) {
    TBTestItemRec I;
    I.BTESTItemID = Data->FieldByName("BTESTItemID").AsInteger();
    I.BTESTID = Data->FieldByName("BTESTID").AsInteger();
    I.BTitle = Trim(Data->FieldByName("BTitle").AsString());
    I.ItemOrder = Data->FieldByName("ItemOrder").AsInteger();
    I.Answer = Trim(Data->FieldByName("Answer").AsString());
    I.ImgID = Data->FieldByName("Imgid").AsInteger();
    I.EplID = Data->FieldByName("EplID").AsInteger();
    I.OrderID = Data->FieldByName("OrderID").AsInteger();
    Items.push_back(std::move(I));
  }
  return Items;
}

std::string TCreateTest_BTEST::BuildGroupHeader(const TBTestRec& Group, int FirstNo) {
  TReplyItemArr Options;
  AddReplyItem("A", Group.A, Options);
  AddReplyItem("B", Group.B, Options);
  AddReplyItem("C", Group.C, Options);
  AddReplyItem("D", Group.D, Options);
  AddReplyItem("E", Group.E, Options);
  AddReplyItem("F", Group.F, Options);
  std::string OptionList = JoinOptionList(Options);
  std::string FrontTitle = Group.MainTitle.empty() ? OptionList : HTMLEncode(Group.MainTitle) + "<br />" + OptionList;
  int Last = FirstNo + static_cast<int>(Group.Items.size()) - 1;
  std::string Header = FillGroupHeader(Format("（%d-%d题共用备选答案）", FirstNo, Last), FrontTitle);
  if (Group.ImgID > 0) ReplaceImages(Header);
  return Header;
}

std::string TCreateTest_BTEST::BuildGroupAnswer(const TBTestItemArr& Items, int FirstNo) const {
  std::string Out;
  for (size_t i = 0; i < Items.size(); ++i) {
    if (i > 0) Out += AnswerSeparator;
    Out += IntToStr(FirstNo + static_cast<int>(i)) + NumberSeparator + Items[i].Answer;
  }
  return Out;
}

std::string TCreateTest_BTEST::BuildSelectRow(const TItemNameInfoRec& Info, const std::string& TitleHTML) {
  return FillSelectRow(GetHTMLID().GetReplyID(Info), GetHTMLID().GetColorID(Info), TitleHTML);
}

std::string TCreateTest_BTEST::RenderGroup(const TBTestRec& Group, TTestNumberRec& Num) {
  int FirstNo = Num.TestNo;
  std::string Out = BuildGroupHeader(Group, FirstNo);
  Out += R"T(<table width="95%" border="0" align="center" cellPadding="0" cellSpacing="3">)T";
  for (const TBTestItemRec& Item : Group.Items) {
    std::string Title = FormatMainTitle(Item.BTitle, Num.TestNo);
    ++Num.TestNo;
    // The group's picture switch covers its items' texts.
    if (Group.ImgID > 0) ReplaceImages(Title);
    TItemNameInfoRec Info{Group.AllTestID, TableBTESTITEM, Item.BTESTItemID, Num.StyleID};
    Out += BuildSelectRow(Info, Title);
    Out += BuildAnswerInput(Info, Item.Answer);
  }
  Out += "</table>";
  TItemNameInfoRec GroupInfo{Group.AllTestID, NoChildTable, NoChildTableID, Num.StyleID};
  std::string ToolBar = BuildToolBar(GroupInfo, BuildGroupAnswer(Group.Items, FirstNo), Group.Explain);
  if (Group.ImgID > 0) ReplaceImages(ToolBar);
  return Out + ToolBar;
}

std::string TCreateTest_BTEST::RenderTests(const TBTestArr& Tests, TTestNumberRec& Num) {
  std::string Body;
  for (const TBTestRec& Group : Tests) {
    if (Group.Items.empty()) continue;
    Body += RenderGroup(Group, Num);
  }
  if (Body.empty()) return "";
  return FinishSection(Body, Num);
}
