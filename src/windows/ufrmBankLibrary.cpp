// ufrmBankLibrary: the rules of the window 题库管理 — rows, enabled states,
// the questions and the messages — over the library of the storage layer.
#include "windows/ufrmBankLibrary.h"

#include <stdexcept>

#include "shell/clsGlobe.h"
#include "shell/prg.h"

namespace {

// Joins the items with Between only between them, e.g. {"语文","数学"} with "、" gives "语文、数学"; an
// empty list gives "".
std::string Join(const std::vector<std::string>& Items, const char* Between) {
  std::string out;
  for (const std::string& s : Items) out += (out.empty() ? "" : Between) + s;
  return out;
}

// A library refusal becomes the window's box; the window stays as it was.
template <class F>
auto Refusing(F Work) -> decltype(Work()) {
  // Only EBankLibrary refusals go to ShowInfoAndAbort; any other exception passes on to the caller
  // unchanged.
  try {
    return Work();
  } catch (const EBankLibrary& e) {
    ShowInfoAndAbort(e.what());
  }
}

}  // namespace

TBankLibraryRow BankLibraryRow(const TBankEntry& E) {
  TBankLibraryRow r;
  r.Name = E.Name;
  r.Demo = E.Demo;
  r.InUse = E.InUse;
  // A negative count marks a bank that could not be read: Questions shows "—" and Subjects stays
  // "" rather than "（无）".
  r.Questions = E.Questions >= 0 ? std::to_string(E.Questions) : "—";
  r.Subjects = E.Questions < 0 ? std::string() : E.Subjects.empty() ? "（无）" : Join(E.Subjects, "、");
  // Cuts a longer stamp to its first 16 characters, e.g. "yyyy-mm-dd hh:nn:ss" becomes "yyyy-mm-dd
  // hh:nn"; shorter or empty values are kept as they are.
  r.LastUsed = E.LastUsed.size() >= 16 ? E.LastUsed.substr(0, 16) : E.LastUsed;
  // A bank in use shows InUseText even when it also has a Fault.
  r.State = E.InUse ? TfrmBankLibrary::InUseText : !E.Fault.empty() ? "无法读取" : "";
  r.Hint = E.FileName + (E.Fault.empty() ? "" : "\n" + E.Fault);
  return r;
}

// library_ is built before the body runs, so a missing Globe gives it an empty path first and then
// throws the logic_error.
TfrmBankLibrary::TfrmBankLibrary() : library_(Globe ? Globe->AppPath : std::string()) {
  if (!Globe) throw std::logic_error("TfrmBankLibrary: start-up has not run");
  Caption = FormCaption;
  ClientWidth = 760;
  ClientHeight = 360;
  Reload();
}

void TfrmBankLibrary::Reload() {
  // The file to keep is copied before Banks is replaced, because Selected() points into the old
  // vector.
  const std::string keep = Selected() ? Selected()->FileName : Globe->DbFileName;
  Banks = library_.Banks(Globe->DbFileName);
  ItemIndex = -1;
  // Matches on the file name; when neither it nor a bank in use is found, ItemIndex stays -1.
  for (size_t i = 0; i < Banks.size(); ++i)
    if (Banks[i].FileName == keep) ItemIndex = static_cast<int>(i);
  if (ItemIndex < 0)
    for (size_t i = 0; i < Banks.size(); ++i)
      if (Banks[i].InUse) ItemIndex = static_cast<int>(i);
}

void TfrmBankLibrary::Select(int Index) {
  // -1 is accepted and clears the selection.
  if (Index < -1 || Index >= static_cast<int>(Banks.size())) throw std::out_of_range("没有这一行");
  ItemIndex = Index;
}

const TBankEntry* TfrmBankLibrary::Selected() const {
  if (ItemIndex < 0 || ItemIndex >= static_cast<int>(Banks.size())) return nullptr;
  return &Banks[static_cast<size_t>(ItemIndex)];
}

TBankLibraryButton TfrmBankLibrary::btnOpen() const {
  const TBankEntry* s = Selected();
  return {"打开", s && !s->InUse && s->Fault.empty()};
}

TBankLibraryButton TfrmBankLibrary::btnRename() const {
  const TBankEntry* s = Selected();
  return {"重命名…", s && !s->Demo};
}

TBankLibraryButton TfrmBankLibrary::btnDelete() const {
  const TBankEntry* s = Selected();
  return {"删除", s && !s->Demo && !s->InUse};
}

TBankLibraryButton TfrmBankLibrary::btnRemoved() const { return {"已删除的题库…", true}; }

TBankLibraryButton TfrmBankLibrary::btnNew() const { return {"新建题库…", true, true}; }

std::string TfrmBankLibrary::DeleteQuestionText() const {
  if (!btnDelete().Enabled) return std::string();
  // Selected() cannot be null here, because btnDelete is enabled only with a selection.
  return FormatRuntime(DeleteQuestion, Selected()->Name);
}

std::string TfrmBankLibrary::OutsideNote() const {
  for (const TBankEntry& b : Banks)
    if (b.InUse) return std::string();
  return "正在使用的题库不在题库管理中：" + Globe->DbFileName + "。打开列表中的题库后，就不再使用它。";
}

std::string TfrmBankLibrary::OpenSelected() {
  const TBankEntry* s = Selected();
  // The abort comes before s is dereferenced, so s is non-null below.
  if (!btnOpen().Enabled) ShowInfoAndAbort(s && s->InUse ? "这个题库正在使用。" : "请先选择要打开的题库。");
  // The path is copied because Reload replaces Banks and leaves s dangling.
  const std::string file = s->FileName;
  std::string note;
  Refusing([&] { OpenLibraryBank(library_, file, note); });
  // Reloading keeps the selection on the opened file and moves the in-use mark to it.
  Reload();
  return note;
}

std::string TfrmBankLibrary::RenameFault(const std::string& NewName) {
  const TBankEntry* s = Selected();
  if (!btnRename().Enabled) return "示例题库的名称由题库自带，不能更改。";
  if (const std::string fault = BankNameFault(NewName); !fault.empty()) return fault;
  const std::string taken = library_.FileOf(NewName);
  // A name that already maps to the selected file itself is accepted, so renaming a bank to its
  // current name passes.
  if (!taken.empty() && taken != s->FileName) return "已经有名为“" + Trim(NewName) + "”的题库了，请换一个名称。";
  return std::string();
}

void TfrmBankLibrary::RenameSelected(const std::string& NewName) {
  if (const std::string fault = RenameFault(NewName); !fault.empty()) ShowInfoAndAbort(fault);
  const std::string file = Selected()->FileName;
  std::string renamed;
  // The library refusal and the rename both run inside WorkAlone; a false result means nothing was
  // renamed.
  const bool alone = Globe->WorkAlone([&] { renamed = Refusing([&] { return library_.Rename(file, NewName); }); });
  if (!alone) ShowFmtAndAbort(OtherProgramMessage, std::string("重命名"));
  // The program goes on working on the same file under its new name.
  if (Globe->DbFileName == file) Globe->DbFileName = renamed;
  // Entries in LeftBanks that name the old file follow it to the new one.
  for (std::string& left : Globe->LeftBanks)
    if (left == file) left = renamed;
  // The rows are re-read here rather than through Reload, whose kept name would still be the old,
  // vanished file.
  ItemIndex = -1;
  Banks = library_.Banks(Globe->DbFileName);
  for (size_t i = 0; i < Banks.size(); ++i)
    if (Banks[i].FileName == renamed) ItemIndex = static_cast<int>(i);
}

std::string TfrmBankLibrary::DeleteSelected() {
  if (!btnDelete().Enabled) {
    const TBankEntry* s = Selected();
    ShowInfoAndAbort(!s        ? "请先选择要删除的题库。"
                     : s->Demo ? "示例题库不能删除。"
                               : "这个题库正在使用，不能删除；请先打开另一个题库。");
  }
  // The entry is copied, because Reload below replaces Banks while bank.Name is still needed for
  // the message.
  const TBankEntry bank = *Selected();
  std::string kept, backup, fault;
  // Faults are only recorded inside the work, and the abort is shown after WorkAlone returns.
  const bool alone = Globe->WorkAlone([&] {
    try {
      backup = BackUpBankNotInUse(bank.FileName);
    } catch (const std::exception& e) {
      // Without a backup the bank stays: it may hold the only copy of the data.
      fault = "删除前没能备份这个题库的做题记录，所以没有删除它。原因：" + std::string(e.what());
      return;
    }
    try {
      // Remove returns where the moved file is kept; only EBankLibrary is caught here.
      kept = library_.Remove(bank.FileName);
    } catch (const EBankLibrary& e) {
      fault = e.what();
    }
  });
  if (!alone) ShowFmtAndAbort(OtherProgramMessage, std::string("删除"));
  if (!fault.empty()) ShowInfoAndAbort(fault);
  // With no selection, Reload falls back to the bank in use, since the deleted file is no longer
  // listed.
  ItemIndex = -1;
  Reload();
  return "题库“" + bank.Name + "”已删除。题库文件保留在 " + kept + "，可以用“已删除的题库…”恢复。";
}

std::vector<TRemovedBank> TfrmBankLibrary::Removed() const { return library_.Removed(); }

std::string TfrmBankLibrary::RestoreRemoved(int Index) {
  // Index counts rows of a fresh Removed() list, the same list the view showed.
  const std::vector<TRemovedBank> removed = library_.Removed();
  if (Index < 0 || Index >= static_cast<int>(removed.size())) ShowInfoAndAbort("请先选择要恢复的题库。");
  const TRemovedBank r = removed[static_cast<size_t>(Index)];
  const std::string restored = Refusing([&] { return library_.Restore(r.FileName); });
  // The selection moves to the restored file once the rows are read again.
  ItemIndex = -1;
  Banks = library_.Banks(Globe->DbFileName);
  for (size_t i = 0; i < Banks.size(); ++i)
    if (Banks[i].FileName == restored) ItemIndex = static_cast<int>(i);
  return "题库“" + r.Name + "”已恢复。";
}
