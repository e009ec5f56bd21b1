// clsTestTestInfo: the exam documents (table TestInfo) and their page.
#pragma once

#include <string>

#include "shell/dtTest.h"
#include "storage/clsLanBs_Main.h"

class TTestTestInfo : public TLanBs_Main {
 public:
  TTestTestInfo() = default;

  /// InfoID (as text) and Title of every document, by InfoID; Infos becomes
  /// exactly that list.
  void GetInfoList(TTestTestInfoArr& Infos);
  /// Globe->MenuPath + "Model/TestInfo.html" with "[LocalPath]" replaced by
  /// LocalPath (the URL under which Menu/ is served, e.g. GetMenuURL()),
  /// "[标题]" by the title and "[内容]" by the content of the document
  /// InfoID. The id is bound as a parameter, so any text is harmless; an id
  /// without a row gives empty title and content. A missing template throws
  /// EInOutError.
  std::string GetInfoHTML(const std::string& InfoID, const std::string& LocalPath = "/menu/");
};
