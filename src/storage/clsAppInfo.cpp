// clsAppInfo: reads and decodes the one row of AppInfo.
#include "storage/clsAppInfo.h"

#include "shell/prg.h"
#include "shell/uEncrypt.h"

void ReadAppInfo(TAppInfoRec& Rec) {
  TAppInfo db;
  std::unique_ptr<TLanDataSet> ds = db.GetDataSet(
      "SELECT [AppName],[AppEName],[AppVersion],[DbVersion],[ErrInfoUrl],[Email],[HomePage] "
      "FROM [AppInfo]");
  const int count = ds->RecordCount();
  // An empty table is reported but not fatal: the record is reset to empty texts and the function
  // returns.
  if (count == 0) {
    ShowInfo("软件发生错误：软件信息的记录为0");
    Rec = TAppInfoRec{};
    return;
  }
  // Several rows abort here, before any field is read.
  if (count > 1) ShowFmtAndAbort("软件发生错误：软件信息的记录为%d，正确情况下应该为1条记录", count);

  // The codec settings are fetched once and used to decode all seven fields of the first row.
  const TTextCodecSettings s = TextCodecSettings();
  ds->First();
  auto field = [&](const char* name) { return DecodeText(ds->FieldByName(name).AsString(), s.Key, s); };
  Rec.AppName = field("AppName");
  Rec.AppEName = field("AppEName");
  Rec.AppVersion = field("AppVersion");
  Rec.DbVersion = field("DbVersion");
  Rec.ErrInfoUrl = field("ErrInfoUrl");
  Rec.Email = field("Email");
  Rec.HomePage = field("HomePage");
}
