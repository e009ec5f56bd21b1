// clsCreateTest_GetHTMLID: element names of a test page.
#include "testbuild/clsCreateTest_GetHTMLID.h"

#include "shell/prg.h"

std::string TCreateTest_GetHTMLID::GetBaseID(const TItemNameInfoRec& Info) const {
  // Put together directly: the parts are numbers and program constants, so
  // none of them can hold a placeholder a later replacement would find.
  std::string S = "ID_";
  S += IntToStr(Info.AllTestID);
  S += '_';
  S += Info.ChildTableName;
  S += '_';
  S += IntToStr(Info.ChildTableID);
  S += '_';
  S += IntToStr(Info.StyleID);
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
