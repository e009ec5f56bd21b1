// apiFilterTest: the operations of the filter dialog's view, and the filter
// as JSON for the test window.
#pragma once

#include "browser/clsApi.h"
#include "shell/dtTest.h"

/// filterTest.open {}                                  -> {window}; opens the dialog.
/// filterTest.ok   {window, rgTestRange, lvStyleRange} -> {ModalResult: 1, filter}
///   rgTestRange: the chosen item's index (-1 none); lvStyleRange: one
///   boolean per listed style, checked or not. A failed check answers with
///   its message ("info") and the dialog stays open.
void RegisterFilterTestOperations(TApiRegistry& Registry);

/// Opens the filter dialog from inside any operation; returns its window id.
std::string OpenFilterDialog(TApiContext& Ctx);

/// {Styles: [{StyleID, Style, Score}], TestRang, Options}.
nlohmann::json TestFilterToJson(const TTestFilter& Filter);
/// The record back from TestFilterToJson's form; EApiBadRequest when a field
/// is missing or out of range (TestRang 0..4, Options only the bits of
/// toTestRang and toStyle).
TTestFilter TestFilterFromJson(const nlohmann::json& Value);
