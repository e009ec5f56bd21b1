// clsTestTestInfo: the list of exam documents and the page of one document.
#include "storage/clsTestTestInfo.h"

#include "shell/clsGlobe.h"
#include "shell/prg.h"

void TTestTestInfo::GetInfoList(TTestTestInfoArr& Infos) {
  auto DS = GetDataSet("SELECT InfoID,Title FROM TestInfo ORDER BY InfoID");
  Infos.clear();
  for (DS->First(); !DS->Eof(); DS->Next())
    Infos.push_back({DS->FieldByName("InfoID").AsString(), DS->FieldByName("Title").AsString()});
}

std::string TTestTestInfo::GetInfoHTML(const std::string& InfoID, const std::string& LocalPath) {
  // The id arrives with a browser request: it is bound, never put into the SQL.
  auto DS = GetDataSetParams("SELECT Title,Content FROM TestInfo WHERE InfoID=?", {InfoID});
  std::string Title, Content;
  if (DS->RecordCount() > 0) {
    DS->First();
    Title = DS->FieldByName("Title").AsString();
    Content = DS->FieldByName("Content").AsString();
  }
  std::string Page = LoadTextFile(Globe->MenuPath + "Model/TestInfo.html");
  Page = ReplaceText(Page, "[LocalPath]", LocalPath);
  Page = ReplaceText(Page, "[标题]", Title);
  Page = ReplaceText(Page, "[内容]", Content);
  return Page;
}
