// ApiList: the one place that names every group of operations, so nothing
// depends on the linker keeping a self-registering object file.
#include "browser/ApiList.h"

#include "browser/apiAnalyse.h"
#include "browser/apiBackData.h"
#include "browser/apiBankLibrary.h"
#include "browser/apiChapter.h"
#include "browser/apiFavStar.h"
#include "browser/apiFilterTest.h"
#include "browser/apiGetTestError.h"
#include "browser/apiHistory.h"
#include "browser/apiImportTest.h"
#include "browser/apiMain.h"
#include "browser/apiReportTestError.h"
#include "browser/apiSetHTMLSetting.h"
#include "browser/apiSimulateExam.h"
#include "browser/apiTest.h"
#include "browser/apiTestFind.h"
#include "browser/apiTestInfo.h"
#include "browser/apiUserSetting.h"
#include "browser/apiWrongBook.h"

// Hands the one Registry to each window's Register...Operations in turn; a window whose call is
// not listed here has none of its operations registered, whatever else links its code in.
void RegisterAllOperations(TApiRegistry& Registry) {
  // Every call below adds the operations of one window; each is called exactly once per call of
  // RegisterAllOperations.
  RegisterMainOperations(Registry);
  RegisterBackDataOperations(Registry);
  RegisterBankLibraryOperations(Registry);
  RegisterChapterOperations(Registry);
  RegisterAnalyseOperations(Registry);
  RegisterSetHTMLSettingOperations(Registry);
  RegisterFilterTestOperations(Registry);
  RegisterGetTestErrorOperations(Registry);
  RegisterTestOperations(Registry);
  RegisterHistoryOperations(Registry);
  RegisterTestInfoOperations(Registry);
  RegisterSimulateExamOperations(Registry);
  RegisterUserSettingOperations(Registry);
  RegisterFavStarOperations(Registry);
  RegisterTestFindOperations(Registry);
  RegisterReportTestErrorOperations(Registry);
  RegisterWrongBookOperations(Registry);
  RegisterImportTestOperations(Registry);
}
