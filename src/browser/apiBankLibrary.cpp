// apiBankLibrary: the window 题库管理 over HTTP — its state as JSON and one
// operation per button.
#include "browser/apiBankLibrary.h"

#include <memory>

#include "shell/clsGlobe.h"
#include "shell/prg.h"
#include "testbuild/PageURL.h"
#include "windows/ufrmBankLibrary.h"

using json = nlohmann::json;

namespace {

const char* const ViewScript = "js/views/frmBankLibrary.js";

// One button as the view draws it: caption, enabled and visible.
json Button(const TBankLibraryButton& B) {
  return {{"caption", B.Caption}, {"enabled", B.Enabled}, {"visible", B.Visible}};
}

// The whole window is rebuilt after each change, so the view redraws from this alone; each row's
// fields come from BankLibraryRow.
json State(const TfrmBankLibrary& Form) {
  json rows = json::array();
  for (const TBankEntry& e : Form.Banks) {
    const TBankLibraryRow r = BankLibraryRow(e);
    rows.push_back({{"name", r.Name},
                    {"questions", r.Questions},
                    {"subjects", r.Subjects},
                    {"lastUsed", r.LastUsed},
                    {"state", r.State},
                    {"hint", r.Hint},
                    {"demo", r.Demo},
                    {"inUse", r.InUse}});
  }
  json columns = json::array();
  for (const char* c : TfrmBankLibrary::Columns) columns.push_back(c);
  // renameValue is the selected bank's name, or empty when nothing is selected.
  return {{"caption", Form.Caption},
          {"columns", std::move(columns)},
          {"rows", std::move(rows)},
          {"itemIndex", Form.ItemIndex},
          {"note", Form.OutsideNote()},
          {"deleteQuestion", Form.DeleteQuestionText()},
          {"renamePrompt", TfrmBankLibrary::RenamePrompt},
          {"renameValue", Form.Selected() ? Form.Selected()->Name : std::string()},
          {"btnOpen", Button(Form.btnOpen())},
          {"btnRename", Button(Form.btnRename())},
          {"btnDelete", Button(Form.btnDelete())},
          {"btnRemoved", Button(Form.btnRemoved())},
          {"btnNew", Button(Form.btnNew())},
          {"btnClose", {{"caption", "关闭"}}}};
}

json OpenWindow(TApiContext& Ctx) {
  auto form = std::make_shared<TfrmBankLibrary>();
  json args = State(*form);
  return {{"window", Ctx.OpenForm(form, GetMenuURL() + ViewScript, std::move(args))}};
}

json Select(TApiContext& Ctx) {
  auto form = Ctx.Form<TfrmBankLibrary>();
  // index runs from -1 (no selection) to the last bank; with no banks only -1 is accepted.
  const long long i = Ctx.IntIn("index", -1, static_cast<long long>(form->Banks.size()) - 1);
  form->Select(static_cast<int>(i));
  return State(*form);
}

json Open(TApiContext& Ctx) {
  auto form = Ctx.Form<TfrmBankLibrary>();
  // The note from OpenSelected is added to the message below only when it is not empty.
  const std::string note = form->OpenSelected();
  // Windows of the old bank would show its questions and keep it open.
  Ctx.ForgetOtherForms(Ctx.Str("window"));
  // Read after the open, so it names the bank now in use; empty when nothing is selected.
  const std::string name = form->Selected() ? form->Selected()->Name : std::string();
  std::string message = "已打开题库“" + name + "”。";
  if (!note.empty()) message += "\n\n" + note;
  return {{"state", State(*form)}, {"reload", true}, {"message", message}};
}

json RenameCheck(TApiContext& Ctx) {
  auto form = Ctx.Form<TfrmBankLibrary>();
  // Changes nothing: the view checks the name here first and calls bankLibrary.rename only when
  // fault is empty.
  return {{"fault", form->RenameFault(Ctx.Str("name"))}};
}

json Rename(TApiContext& Ctx) {
  auto form = Ctx.Form<TfrmBankLibrary>();
  form->RenameSelected(Ctx.Str("name"));
  return State(*form);
}

json Delete(TApiContext& Ctx) {
  auto form = Ctx.Form<TfrmBankLibrary>();
  // The message from DeleteSelected comes back beside the new state for the view to show.
  const std::string message = form->DeleteSelected();
  return {{"state", State(*form)}, {"message", message}};
}

json Removed(TApiContext& Ctx) {
  auto form = Ctx.Form<TfrmBankLibrary>();
  json items = json::array();
  // Lists the removed banks that bankLibrary.restore takes by index.
  for (const TRemovedBank& r : form->Removed()) items.push_back({{"name", r.Name}, {"moment", r.Moment}});
  return {{"caption", "已删除的题库"}, {"empty", TfrmBankLibrary::EmptyRemovedText}, {"items", std::move(items)}};
}

json Restore(TApiContext& Ctx) {
  auto form = Ctx.Form<TfrmBankLibrary>();
  // Only bounded here so it fits an int; this function does not match it against the removed list.
  const long long i = Ctx.IntIn("index", 0, 100000);
  const std::string message = form->RestoreRemoved(static_cast<int>(i));
  return {{"state", State(*form)}, {"message", message}};
}

}  // namespace

// OpenBankLibrary is the window's entry; every bankLibrary.* operation expects the "window" id it
// returns.
void RegisterBankLibraryOperations(TApiRegistry& Registry) {
  Registry.Add("OpenBankLibrary", OpenWindow);
  Registry.Add("bankLibrary.select", Select);
  Registry.Add("bankLibrary.open", Open);
  Registry.Add("bankLibrary.renamecheck", RenameCheck);
  Registry.Add("bankLibrary.rename", Rename);
  Registry.Add("bankLibrary.delete", Delete);
  Registry.Add("bankLibrary.removed", Removed);
  Registry.Add("bankLibrary.restore", Restore);
}
