// apiImportTest: the import window over HTTP, and the writing that follows
// its OK (the bank in use changes under the running program, or a new bank
// joins the library).
#include "browser/apiImportTest.h"

#include <memory>

#include "browser/apiBackData.h"
#include "shell/clsGlobe.h"
#include "shell/prg.h"
#include "storage/clsBankLibrary.h"
#include "storage/clsTestStyle.h"
#include "storage/clsTestSubject.h"
#include "testbuild/PageURL.h"
#include "windows/ufrmImportTest.h"

using json = nlohmann::json;

namespace {

const char* const ViewScript = "js/views/frmImportTest.js";

// A fault with a line number above zero is shown with it; with zero, as a fault of the whole file.
json FaultTexts(const TBankFaults& Faults) {
  json out = json::array();
  for (const TBankFault& f : Faults)
    out.push_back(f.Line > 0 ? Format("%s 第%d行：%s", f.File, f.Line, f.Fault) : f.File + "：" + f.Fault);
  return out;
}

// Sends every slot, empty ones included, so each option keeps its position.
json Options(const std::string (&O)[BankOptionCount]) {
  json out = json::array();
  for (const std::string& o : O) out.push_back(o);
  return out;
}

// The view redraws from this after every change; a row's position in "rows" is the index that
// import.mend and import.leaveout send back. With, say, 10 rows read, 8 to import and 2 with open
// faults, summary reads "共读出10道题，将导入8道；2道题有问题，请修改或选择不导入。"; with no rows it is empty.
json Preview(const TfrmImportTest& Form) {
  json files = json::array();
  for (const auto& f : Form.Files) files.push_back({{"name", f.Name}, {"format", f.Format}});
  json rows = json::array();
  for (size_t i = 0; i < Form.Rows.size(); ++i) {
    const auto& r = Form.Rows[i];
    const TBankQuestion& q = r.Q.Q;
    json items = json::array();
    for (const TBankItem& it : q.Items)
      items.push_back(
          {{"stem", it.Q}, {"options", Options(it.Options)}, {"answer", it.Answer}, {"explain", it.Explain}});
    json faults = json::array();
    for (const TBankFault& f : r.Q.Faults) faults.push_back(f.Fault);
    rows.push_back({{"index", i},
                    {"place", Format("%s 第%d行", r.Q.File, r.Q.Line)},
                    {"type", static_cast<int>(q.Type)},
                    {"typeName", ImportTypeNames[q.Type]},
                    {"subject", r.Q.Subject},
                    {"chapter", r.Q.Chapter},
                    {"stem", q.Q},
                    {"case", q.Case},
                    {"options", Options(q.Options)},
                    {"answer", q.Answer},
                    {"explain", q.Explain},
                    {"items", std::move(items)},
                    {"pictures", r.Q.Pictures},
                    {"faults", std::move(faults)},
                    {"duplicate", r.Duplicate},
                    {"leftOut", r.LeftOut},
                    {"edited", r.Edited}});
  }
  const int open = Form.OpenFaults();
  std::string summary;
  if (!Form.Rows.empty()) {
    summary = Format("共读出%d道题，将导入%d道", static_cast<int>(Form.Rows.size()), Form.ToImport());
    if (open > 0) summary += Format("；%d道题有问题，请修改或选择不导入", open);
    summary += "。";
  }
  return {{"files", std::move(files)},
          {"rows", std::move(rows)},
          {"fileFaults", FaultTexts(Form.FileFaults)},
          {"notImported", FaultTexts(Form.NotImported)},
          {"notes", FaultTexts(Form.Notes)},
          {"summary", summary},
          {"refusal", Form.ImportRefusal()},
          {"canImport", Form.ImportRefusal().empty()}};
}

json OpenDialog(TApiContext& Ctx) {
  auto form = std::make_shared<TfrmImportTest>();
  // The target is a new bank only when "target" is given as "new"; otherwise the current bank's
  // stems are loaded so repeated questions can be marked.
  form->NewBank = Ctx.Has("target") && Ctx.Str("target") == "new";
  // A new bank has no question to repeat.
  if (!form->NewBank) form->LoadBankStems(Globe->DbFileName);
  json types = json::array();
  for (const char* t : ImportTypeNames) types.push_back(t);
  std::vector<std::string> subjects, chapters;
  TfrmImportTest::BankPlaces(Globe->DbFileName, subjects, chapters);
  json args = {{"caption", TfrmImportTest::WindowCaption},
               {"bank", {{"name", Globe->AppInfo.AppName.empty() ? Globe->Title() : Globe->AppInfo.AppName}}},
               {"target", form->NewBank ? "new" : "current"},
               {"subject", form->Subject},
               {"subjects", subjects},
               {"chapters", chapters},
               {"types", std::move(types)}};
  return {{"window", Ctx.OpenForm(form, GetMenuURL() + ViewScript, std::move(args))}};
}

json Add(TApiContext& Ctx) {
  auto form = Ctx.Form<TfrmImportTest>();
  // The file content arrives in Base64 and is decoded before AddFile reads it.
  form->AddFile(Ctx.Str("name"), Base64Decode(Ctx.Str("data")));
  return Preview(*form);
}

json Remove(TApiContext& Ctx) {
  auto form = Ctx.Form<TfrmImportTest>();
  // The index must name an added file: 0 to Files.size() - 1.
  const auto i = Ctx.IntIn("index", 0, static_cast<long long>(form->Files.size()) - 1);
  form->RemoveFile(static_cast<size_t>(i));
  return Preview(*form);
}

json Place(TApiContext& Ctx) {
  auto form = Ctx.Form<TfrmImportTest>();
  form->SetPlace(Ctx.Str("subject"), Ctx.Str("chapter"));
  return Preview(*form);
}

// Without "options" the slots stay as the caller left them; more than BankOptionCount are refused;
// fewer fill the first slots, and the rest keep their values.
void ReadOptions(const TApiArgs& Q, std::string (&Out)[BankOptionCount]) {
  if (!Q.Has("options")) return;
  const std::vector<std::string> o = Q.StrList("options");
  if (o.size() > BankOptionCount) Q.Refuse("options", "最多六个选项");
  for (size_t i = 0; i < o.size(); ++i) Out[i] = o[i];
}

json Mend(TApiContext& Ctx) {
  auto form = Ctx.Form<TfrmImportTest>();
  const auto i = static_cast<size_t>(Ctx.IntIn("index", 0, static_cast<long long>(form->Rows.size()) - 1));
  const TApiArgs q = Ctx.Object("question");
  // The row is edited on a copy, which is handed to form->Mend only after every field has been
  // read.
  TImportQuestion edited = form->Rows[i].Q;
  TBankQuestion& b = edited.Q;
  b.Type = static_cast<ATestStyleType>(q.IntIn("type", 0, ATestStyleTypeCount - 1));
  b.Q = q.Str("stem");
  if (q.Has("case")) b.Case = q.Str("case");
  // Options are cleared first, so options left out of the edit do not survive.
  for (auto& o : b.Options) o.clear();
  ReadOptions(q, b.Options);
  b.Answer = NormalizeAnswerLetters(q.Str("answer"));
  // Judgment and fill-in answers are not option letters, so they keep the text as typed instead of
  // the normalized letters.
  if (b.Type == JDTEST || b.Type == TKTEST) b.Answer = q.Str("answer");
  b.Explain = q.Str("explain");
  if (q.Has("items")) {
    const json& items = q.List("items");
    // Sub-items can be edited but not added or removed: their count must equal the question's.
    if (items.size() != b.Items.size()) q.Refuse("items", "与题目的小题数不符");
    for (size_t k = 0; k < items.size(); ++k) {
      const TApiArgs it(items[k], "小题");
      b.Items[k].Q = it.Str("stem");
      b.Items[k].Answer = NormalizeAnswerLetters(it.Str("answer"));
      if (it.Has("explain")) b.Items[k].Explain = it.Str("explain");
      for (auto& o : b.Items[k].Options) o.clear();
      ReadOptions(it, b.Items[k].Options);
    }
  }
  form->Mend(i, std::move(edited));
  return Preview(*form);
}

// Marks the row as left out or back in, by its index in Rows.
json LeaveOut(TApiContext& Ctx) {
  auto form = Ctx.Form<TfrmImportTest>();
  const auto i = static_cast<size_t>(Ctx.IntIn("index", 0, static_cast<long long>(form->Rows.size()) - 1));
  form->LeaveOut(i, Ctx.Bool("out"));
  return Preview(*form);
}

json Target(TApiContext& Ctx) {
  auto form = Ctx.Form<TfrmImportTest>();
  const std::string target = Ctx.Str("target");
  if (target != "current" && target != "new") Ctx.Refuse("target", "只能是current或new");
  const bool newBank = target == "new";
  // Nothing is reread when the target does not change. For a new bank the stems are cleared and
  // the files read again, so no row stays marked as a duplicate; going back reloads the current
  // bank's stems.
  if (newBank != form->NewBank) {
    form->NewBank = newBank;
    // Duplicates are those of the bank the questions go into.
    if (newBank) {
      form->BankStems.clear();
      form->ReadFiles();
    } else {
      form->LoadBankStems(Globe->DbFileName);
    }
  }
  return Preview(*form);
}

json OK(TApiContext& Ctx) {
  auto form = Ctx.Form<TfrmImportTest>();
  // The target is read again here rather than taken from the form, so the import follows what the
  // view shows.
  const std::string target = Ctx.Str("target");
  if (target != "current" && target != "new") Ctx.Refuse("target", "只能是current或new");
  form->NewBank = target == "new";
  form->NewBankName = Ctx.Has("bankName") ? Ctx.Str("bankName") : std::string();
  // Writing into the shipped bank needs "ownDemo" set to true; otherwise only the question is
  // returned and nothing is written.
  if (form->IntoShippedBank() && !(Ctx.Has("ownDemo") && Ctx.Bool("ownDemo")))
    return {{"question", TfrmImportTest::ShippedBankQuestion}};
  TBankLibrary library(Globe->AppPath);
  std::string newFile;
  const std::string message = form->ImportToTarget(library, newFile);
  // Subjects and styles may be new: the next window must see them.
  TTestStyle::FreeCache();
  TTestSubject::FreeCache();
  // The import window is dropped on the server side once the import has run.
  Ctx.ForgetForm(Ctx.Str("window"));
  json answer = {{"message", message}};
  // A non-empty newFile means a new bank joined the library; its trimmed name comes back with the
  // question that offers to open it.
  if (!newFile.empty()) {
    const std::string name = Trim(form->NewBankName);
    answer["newBank"] = name;
    answer["openQuestion"] = Format(TfrmImportTest::OpenNewBankQuestion, name);
  }
  return answer;
}

// The new bank opened at once, as 题库管理's 打开 does.
json OpenNewBank(TApiContext& Ctx) {
  TBankLibrary library(Globe->AppPath);
  // The name comes from import.ok's answer; an empty file means the library does not know it, and
  // a box ends the operation.
  const std::string file = library.FileOf(Ctx.Str("name"));
  if (file.empty()) ShowInfoAndAbort("找不到题库“" + Ctx.Str("name") + "”。");
  std::string note;
  try {
    OpenLibraryBank(library, file, note);
  } catch (const EBankLibrary& e) {
    ShowInfoAndAbort(e.what());
  }
  // Windows of the old bank would show its questions and keep it open.
  Ctx.ForgetOtherForms("");
  return {{"reload", true}, {"message", note}};
}

}  // namespace

void RegisterImportTestOperations(TApiRegistry& Registry) {
  Registry.Add("OpenImportDialog", OpenDialog);
  Registry.Add("import.add", Add);
  Registry.Add("import.remove", Remove);
  Registry.Add("import.place", Place);
  Registry.Add("import.mend", Mend);
  Registry.Add("import.leaveout", LeaveOut);
  Registry.Add("import.target", Target);
  Registry.Add("import.ok", OK);
  Registry.Add("import.opennewbank", OpenNewBank);
}
