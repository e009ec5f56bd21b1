// clsCreateTest_GetHTMLID: element names of a test page.
#include "testbuild/clsCreateTest_GetHTMLID.h"

#include "shell/prg.h"

std::string TCreateTest_GetHTMLID::GetBaseID(const TItemNameInfoRec& Info) const {
  std::string S = "ID_[AllTestID]_[ChildTableName]_[ChildTableID]_[StyleID]";
  S = ReplaceText(S, "[AllTestID]", IntToStr(Info.AllTestID));
  S = ReplaceText(S, "[ChildTableName]", Info.ChildTableName);
  S = ReplaceText(S, "[ChildTableID]", IntToStr(Info.ChildTableID));
  S = ReplaceText(S, "[StyleID]", IntToStr(Info.StyleID));
  return S;
}

std::string TCreateTest_GetHTMLID::GetReplyID(const TItemNameInfoRec& Info) const {
  return GetBaseID(Info) + ReplySuffix;
}

std::string TCreateTest_GetHTMLID::GetShowButtonID(const TItemNameInfoRec& Info) const {
  return GetBaseID(Info) + ShowButtonSuffix;
}

std::string TCreateTest_GetHTMLID::GetAnswerID(const TItemNameInfoRec& Info) const {
  return GetBaseID(Info) + AnswerSuffix;
}

std::string TCreateTest_GetHTMLID::GetColorID(const TItemNameInfoRec& Info) const {
  return GetBaseID(Info) + ColorSuffix;
}
