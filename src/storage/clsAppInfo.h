// clsAppInfo: reading the application information.
#pragma once

#include "shell/dtTest.h"
#include "storage/clsLanBs_Main.h"

// Table class of AppInfo (no fields of its own); opens Globe->DbFileName.
class TAppInfo : public TLanBs_Main {
 public:
  using TLanBs_Main::TLanBs_Main;
};

// Reads AppName, AppEName, AppVersion, DbVersion, ErrInfoUrl, Email, HomePage
// of table AppInfo, each decoded with DecodeAppText (uEncrypt.h).
// 0 rows: ShowInfo("软件发生错误：软件信息的记录为0") and Rec gets empty texts.
// More than 1 row: ShowFmtAndAbort("软件发生错误：软件信息的记录为%d，正确情况下应该为1条记录")
// (throws EInfoAbort). Database errors propagate.
void ReadAppInfo(TAppInfoRec& Rec);
