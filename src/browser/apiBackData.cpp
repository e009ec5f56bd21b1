// apiBackData: the backup/restore dialog over HTTP, and the backup or restore
// that follows its OK (the main window's part of the two commands).
#include "browser/apiBackData.h"

#include <cstring>
#include <memory>

#include "shell/prg.h"
#include "testbuild/PageURL.h"
#include "windows/ufrmBackData.h"

using json = nlohmann::json;

namespace {

const char* const ViewScript = "js/views/frmBackData.js";
const char* const Base64Chars = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Stores Mode in BackDataMode() before the form is created, then builds the view's args from the
// form's captions and field; only restore mode adds the autoBackups list.
json OpenDialog(TApiContext& Ctx, TBackDataMode Mode) {
  BackDataMode() = Mode;
  auto form = std::make_shared<TfrmBackData>();
  json lines = json::array();
  for (const char* line : TfrmBackData::Label2Lines) lines.push_back(line);
  json args = {{"mode", Mode == bdBackUp ? "backup" : "restore"},
               {"caption", form->TabSheet1Caption},
               {"Label1", TfrmBackData::Label1Caption},
               {"btnSetFile", {{"caption", TfrmBackData::btnSetFileCaption}, {"hint", TfrmBackData::btnSetFileHint}}},
               {"Label2", lines},
               {"edtFileName", form->edtFileName}};
  if (Mode == bdRestore) {
    json list = json::array();
    for (const TAutoBackupInfo& b : form->AutoBackups)
      list.push_back({{"name", ExtractFileName(b.FileName)},
                      {"moment", TfrmBackData::AutoBackupLine(b)},
                      {"beforeImport", b.BeforeImport},
                      {"size", b.Size},
                      {"question", TfrmBackData::AutoBackupQuestion(b)}});
    args["autoBackups"] = {{"caption", TfrmBackData::AutoBackupsCaption},
                           {"empty", TfrmBackData::NoAutoBackupsText},
                           {"items", std::move(list)}};
  }
  // The id that OpenForm returns goes back to the view as "window", and every later backdata call
  // names the form by it.
  return {{"window", Ctx.OpenForm(form, GetMenuURL() + ViewScript, std::move(args))}};
}

json OpenBackupDialog(TApiContext& Ctx) { return OpenDialog(Ctx, bdBackUp); }
json OpenRestoreDialog(TApiContext& Ctx) { return OpenDialog(Ctx, bdRestore); }

// Copies the typed name into the form before running the button's click, so the click works on
// what the view shows; a non-empty question means the view must ask it and answer through
// backdata.overwrite.
json SetFile(TApiContext& Ctx) {
  auto form = Ctx.Form<TfrmBackData>();
  form->edtFileName = Ctx.Str("edtFileName");
  form->btnSetFileClick();
  return {{"edtFileName", form->edtFileName}, {"question", form->Question}};
}

json Overwrite(TApiContext& Ctx) {
  auto form = Ctx.Form<TfrmBackData>();
  // PendingFile is empty when no overwrite question is open, so an answer with nothing asked is
  // refused before it can touch the form.
  if (form->PendingFile.empty()) throw EApiBadRequest("没有待回答的问题");
  form->OverwriteAnswer(Ctx.Bool("yes"));
  return {{"edtFileName", form->edtFileName}};
}

json OK(TApiContext& Ctx) {
  auto form = Ctx.Form<TfrmBackData>();
  // An absent "upload" counts as false; only then is any uploaded file dropped and the typed name
  // taken, so a true "upload" keeps the field that Upload set.
  const bool upload = Ctx.Has("upload") && Ctx.Bool("upload");
  if (!upload) {
    form->ClearUploadedFile();
    form->edtFileName = Ctx.Str("edtFileName");
  }
  form->btnOKClick();
  json answer = {{"ModalResult", static_cast<int>(form->ModalResult)},
                 {"question", form->Question},
                 {"edtFileName", form->edtFileName},
                 {"message", ""}};
  // Any other result, such as a pending question, goes back with an empty message and the window
  // stays registered.
  if (form->ModalResult != mrOK) return answer;
  // The dialog returned its name; now the command itself. A failure is shown
  // as an error and the dialog stays open for another choice.
  form->ModalResult = mrNone;
  // If RunBackDataCommand throws, the lines below are skipped: the form keeps mrNone and stays
  // registered for another try.
  answer["message"] = RunBackDataCommand(form->Mode, form->FileName(), form->edtFileName);
  // Reports mrOK again after the reset above, so the view knows the dialog is done.
  answer["ModalResult"] = static_cast<int>(mrOK);
  Ctx.ForgetForm(Ctx.Str("window"));
  return answer;
}

// A click on an automatic backup, after the learner said yes to its question.
json RestoreAuto(TApiContext& Ctx) {
  auto form = Ctx.Form<TfrmBackData>();
  // Refused in backup mode before any name is looked up.
  if (form->Mode != bdRestore) throw EApiBadRequest("只有数据还原可以使用自动备份");
  const std::string file = form->AutoBackupFile(Ctx.Str("name"));
  const std::string message = RunBackDataCommand(bdRestore, file);
  Ctx.ForgetForm(Ctx.Str("window"));
  return {{"message", message}};
}

json Upload(TApiContext& Ctx) {
  auto form = Ctx.Form<TfrmBackData>();
  if (form->Mode != bdRestore) throw EApiBadRequest("只有数据还原可以上传文件");
  // Base64Decode throws EApiBadRequest on bad text before SetUploadedFile runs, so a bad upload
  // leaves the form as it was.
  form->SetUploadedFile(Ctx.Str("name"), Base64Decode(Ctx.Str("data")));
  return {{"edtFileName", form->edtFileName}};
}

json Download(TApiContext& Ctx) {
  auto form = Ctx.Form<TfrmBackData>();
  if (form->Mode != bdBackUp) throw EApiBadRequest("只有数据备份可以下载文件");
  // The name comes from today's date and the bytes from BackUpToBytes; the form is forgotten only
  // after both are built.
  const std::string name = DefaultBackUpFileName(Date());
  const std::string bytes = BackUpToBytes();
  Ctx.ForgetForm(Ctx.Str("window"));
  return {
      {"fileName", name}, {"data", Base64Encode(bytes)}, {"message", Format(TfrmBackData::BackUpDoneMessage, name)}};
}

}  // namespace

std::string Base64Encode(const std::string& Bytes) {
  std::string out;
  // Every started group of 3 bytes gives 4 characters, e.g. 4 bytes reserve (6 / 3) * 4 = 8.
  out.reserve((Bytes.size() + 2) / 3 * 4);
  size_t i = 0;
  // Only whole groups of three; writing the test as i + 2 < size keeps it from wrapping around
  // when size is below 2.
  for (; i + 2 < Bytes.size(); i += 3) {
    // The unsigned char casts keep bytes of 0x80 and above from sign-extending into the 24-bit
    // group.
    const unsigned v = (static_cast<unsigned char>(Bytes[i]) << 16) | (static_cast<unsigned char>(Bytes[i + 1]) << 8) |
                       static_cast<unsigned char>(Bytes[i + 2]);
    out += Base64Chars[v >> 18];
    out += Base64Chars[(v >> 12) & 63];
    out += Base64Chars[(v >> 6) & 63];
    out += Base64Chars[v & 63];
  }
  // rest is 0, 1 or 2: one byte left gives two characters and "==", two bytes give three
  // characters and "=".
  const size_t rest = Bytes.size() - i;
  if (rest) {
    unsigned v = static_cast<unsigned char>(Bytes[i]) << 16;
    if (rest == 2) v |= static_cast<unsigned char>(Bytes[i + 1]) << 8;
    out += Base64Chars[v >> 18];
    out += Base64Chars[(v >> 12) & 63];
    out += rest == 2 ? Base64Chars[(v >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

// Each alphabet character adds 6 bits to v, and a byte is emitted once 8 or more are held; older
// bits shifted out of v are never read again.
std::string Base64Decode(const std::string& Text) {
  std::string out;
  unsigned v = 0;
  int bits = 0;
  size_t pad = 0;
  for (char c : Text) {
    if (c == ' ' || c == '\n' || c == '\r' || c == '\t') continue;
    if (c == '=') {
      ++pad;
      continue;
    }
    // The explicit test for '\0' is needed because strchr would match the table's terminator.
    const char* p = c ? std::strchr(Base64Chars, c) : nullptr;
    // Any character after an '=' is refused, so padding can only come last.
    if (!p || pad) throw EApiBadRequest("上传的文件内容不是base64");
    v = (v << 6) | static_cast<unsigned>(p - Base64Chars);
    bits += 6;
    // For "TWE=" the W completes the first byte, the E a second, and the 2 bits left over are
    // dropped.
    if (bits >= 8) {
      bits -= 8;
      out += static_cast<char>((v >> bits) & 0xFF);
    }
  }
  // More than two '=' is refused; leftover bits short of a byte are not checked.
  if (pad > 2) throw EApiBadRequest("上传的文件内容不是base64");
  return out;
}

// The two Open names are the dialog's entries; the backdata.* names all expect the "window" id
// from them.
void RegisterBackDataOperations(TApiRegistry& Registry) {
  Registry.Add("OpenBackupDialog", OpenBackupDialog);
  Registry.Add("OpenRestoreDialog", OpenRestoreDialog);
  Registry.Add("backdata.setfile", SetFile);
  Registry.Add("backdata.overwrite", Overwrite);
  Registry.Add("backdata.ok", OK);
  Registry.Add("backdata.upload", Upload);
  Registry.Add("backdata.autorestore", RestoreAuto);
  Registry.Add("backdata.download", Download);
}
