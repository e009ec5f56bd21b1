// ufrmBankLibrary: the window "题库管理" — the learner's banks with their
// question counts, subjects and last use, the one in use marked; open,
// rename, delete (kept aside) and the list of deleted banks to restore from.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "shell/ufrmBaseModalForm.h"
#include "storage/clsBankLibrary.h"

/// What one row of the list shows.
struct TBankLibraryRow {
  std::string Name;       // "示例" is added by the view from Demo
  std::string Questions;  // "1234", "—" when it could not be read
  std::string Subjects;   // joined by "、"; "（无）" when none
  std::string LastUsed;   // "yyyy-mm-dd hh:nn", "" never
  std::string State;      // "当前使用", "无法读取", ""
  std::string Hint;       // a tooltip: the file and, when unreadable, why
  bool Demo = false;
  bool InUse = false;
};
TBankLibraryRow BankLibraryRow(const TBankEntry& Entry);

/// What a button shows and whether it can be pressed.
struct TBankLibraryButton {
  std::string Caption;
  bool Enabled = false;
  bool Visible = true;
};

class TfrmBankLibrary : public TfrmBaseModalForm {
 public:
  /// Reads the library of Globe's installation; the row of the bank in use
  /// is selected. Globe must exist.
  TfrmBankLibrary();
  const char* ClassName() const override { return "TfrmBankLibrary"; }

  static constexpr const char* FormCaption = "题库管理";
  static constexpr const char* Columns[4] = {"名称", "题目数", "科目", "最近使用"};
  static constexpr const char* InUseText = "当前使用";
  static constexpr const char* EmptyRemovedText = "没有已删除的题库。";
  static constexpr const char* DeleteQuestion =
      "确定要删除题库“%s”吗？\n\n删除前会自动备份其中的做题记录；题库文件不会真正删掉，而是移到 Data/Banks/Removed "
      "文件夹，随时可以用“已删除的题库…”恢复。";
  static constexpr const char* OtherProgramMessage =
      "另一个知行题苑正在使用这个文件夹中的题库。为了不损坏它的做题记录，现在不能%s题库；请先退出其他知行题苑再试。";
  static constexpr const char* RenamePrompt = "新的题库名称（最多60个字，不能含有 / \\ : * ? \" < > |）：";

  /// Reads the list again, keeping the selection on the same file when it
  /// is still there (else on the bank in use).
  void Reload();
  /// Selects row Index (-1: none); out of range throws std::out_of_range.
  void Select(int Index);

  /// The selected bank, nullptr when none.
  const TBankEntry* Selected() const;

  TBankLibraryButton btnOpen() const;     // 打开: a bank not in use that can be read
  TBankLibraryButton btnRename() const;   // 重命名: a learner's bank
  TBankLibraryButton btnDelete() const;   // 删除: a learner's bank not in use
  TBankLibraryButton btnRemoved() const;  // 已删除的题库…: always
  TBankLibraryButton btnNew() const;      // 新建题库: the import window, aimed at a new bank

  /// The question 删除 asks before DeleteSelected ("" when nothing may be deleted).
  std::string DeleteQuestionText() const;
  /// Why the bank in use is none of the rows (a bank opened with --bank
  /// from elsewhere), "" when it is one.
  std::string OutsideNote() const;

  /// 打开: the program works on the selected bank from now on
  /// (OpenLibraryBank). Returns a note for the learner (a failed backup),
  /// usually "". A refusal is shown (ShowInfoAndAbort) and nothing changes.
  std::string OpenSelected();
  /// 重命名: checks NewName (BankNameFault, not taken) and renames the
  /// selected bank; the one in use keeps working under its new name. Needs
  /// no other program in the installation. Refusals as OpenSelected.
  void RenameSelected(const std::string& NewName);
  /// "" when NewName may name the selected bank, else why not.
  std::string RenameFault(const std::string& NewName);
  /// 删除 (after DeleteQuestionText was answered 是): an automatic backup of
  /// the selected bank's learner data, then the file moved aside. Returns
  /// what to tell the learner. Refusals as OpenSelected.
  std::string DeleteSelected();

  /// The removed banks, newest first.
  std::vector<TRemovedBank> Removed() const;
  /// Brings back removed bank Index of Removed(); returns the message.
  std::string RestoreRemoved(int Index);

  std::vector<TBankEntry> Banks;
  int ItemIndex = -1;

 private:
  TBankLibrary library_;
};
