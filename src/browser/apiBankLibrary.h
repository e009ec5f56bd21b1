// apiBankLibrary: the operations of the window 题库管理 (bank library).
#pragma once

#include "browser/clsApi.h"

/// OpenBankLibrary {} -> the entry of "[banklibrary]": opens the window; its
///     args are the state below.
/// State: {caption, columns: [4], rows: [{name, questions, subjects, lastUsed,
///     state, hint, demo, inUse}], itemIndex, note (the bank in use is none of
///     the rows: why), deleteQuestion, renamePrompt,
///     btnOpen|btnRename|btnDelete|btnRemoved|btnNew: {caption, enabled, visible},
///     btnClose: {caption}}.
/// bankLibrary.select  {window, index}  -> state (index -1: none).
/// bankLibrary.open    {window}         -> {state, reload: true, message}: the
///     program works on the selected bank now; every other window is
///     forgotten and the view reloads the main window.
/// bankLibrary.renamecheck {window, name} -> {fault} ("" when the name will do).
/// bankLibrary.rename  {window, name}   -> state.
/// bankLibrary.delete  {window}         -> {state, message}; the view asks
///     deleteQuestion first.
/// bankLibrary.removed {window}         -> {caption, empty, items: [{name, moment}]}.
/// bankLibrary.restore {window, index}  -> {state, message}.
void RegisterBankLibraryOperations(TApiRegistry& Registry);
