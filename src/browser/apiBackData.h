// apiBackData: the operations of the backup/restore dialog's view.
#pragma once

#include "browser/clsApi.h"

/// OpenBackupDialog  {}  -> the entry of "[backdata]": opens the dialog in
/// OpenRestoreDialog {}     backup / restore mode. Its args:
///     {mode: "backup"|"restore", caption, Label1, btnSetFile: {caption, hint},
///      Label2: [three lines], edtFileName}; restore mode adds
///     autoBackups: {caption, empty, items: [{name, moment, size, question}]}
///     (newest first; question: what to ask before restoring that one).
/// backdata.setfile   {window, edtFileName} -> {edtFileName, question}
///     "...": question "" or the overwrite question; on 是 the view calls
///     backdata.overwrite {window, yes: true}; on 否 {yes: false}.
/// backdata.overwrite {window, yes}          -> {edtFileName}; yes records
///     the consent to replace the file asked about, deletes nothing: the
///     OK that follows replaces it only with a complete, checked backup.
/// backdata.ok        {window, edtFileName, upload}
///     -> {ModalResult, question, edtFileName, message}: with a question the
///     view asks it, answers with backdata.overwrite and presses OK again;
///     with ModalResult 1 the backup or restore has been done and message is
///     what to show once the dialog has closed. upload: the field still
///     shows the uploaded file.
/// backdata.upload    {window, name, data} -> {edtFileName}; data: the
///     file's bytes in base64 (restore only).
/// backdata.download  {window} -> {fileName, data, message}; the learner's
///     data as a .bib file in base64 (backup only).
/// backdata.autorestore {window, name} -> {message}: restores from the
///     automatic backup of that name (restore only; asked first by the view).
void RegisterBackDataOperations(TApiRegistry& Registry);

/// Standard base64 (RFC 4648, with padding).
std::string Base64Encode(const std::string& Bytes);
/// Decodes standard base64, ignoring blanks; EApiBadRequest when the text is
/// not base64.
std::string Base64Decode(const std::string& Text);
