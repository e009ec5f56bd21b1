// apiFilterTest: the filter dialog over HTTP.
#include "browser/apiFilterTest.h"

#include <climits>
#include <memory>

#include "shell/prg.h"
#include "testbuild/PageURL.h"
#include "windows/ufrmFilterTest.h"

using json = nlohmann::json;

namespace {

const char* const ViewScript = "js/views/frmFilterTest.js";

// Opens the dialog the same way OpenFilterDialog does for other operations.
json FilterTestOpen(TApiContext& Ctx) { return {{"window", OpenFilterDialog(Ctx)}}; }

json FilterTestOK(TApiContext& Ctx) {
  auto form = Ctx.Form<TfrmFilterTest>();
  const long long range = Ctx.Int("rgTestRange");
  // Any range outside -1 to TestRangeCount - 1 becomes -1 (none); for example -5 gives -1, and 0
  // stays 0.
  form->rgTestRangeItemIndex = range < -1 || range >= TestRangeCount ? -1 : static_cast<int>(range);
  // One boolean per style, in the order OpenFilterDialog listed Styles; entry i sets the check of
  // style i.
  const std::vector<bool> checked = Ctx.BoolList("lvStyleRange", form->Styles.size());
  for (size_t i = 0; i < checked.size(); ++i) form->lvStyleRangeChecked[i] = checked[i];
  // btnOKClick runs its checks and fills Filter from the range and the checks just stored.
  form->btnOKClick();
  return {{"ModalResult", static_cast<int>(form->ModalResult)}, {"filter", TestFilterToJson(form->Filter)}};
}

}  // namespace

// FormCreate fills Styles and their default checks before the rows are built, so row i is style i
// and the view's booleans come back in that order.
std::string OpenFilterDialog(TApiContext& Ctx) {
  auto form = std::make_shared<TfrmFilterTest>();
  form->FormCreate();
  json styles = json::array();
  for (size_t i = 0; i < form->Styles.size(); ++i)
    styles.push_back({{"StyleID", form->Styles[i].StyleID},
                      {"Style", form->Styles[i].Style},
                      {"Checked", static_cast<bool>(form->lvStyleRangeChecked[i])}});
  json ranges = json::array();
  for (const char* item : TestRangeItems) ranges.push_back(item);
  json args = {{"rgTestRange", {{"caption", "试题范围"}, {"items", ranges}, {"itemIndex", form->rgTestRangeItemIndex}}},
               {"lvStyleRange", {{"column", "选择题型"}, {"columnWidth", 140}, {"rows", styles}}}};
  return Ctx.OpenForm(form, GetMenuURL() + ViewScript, std::move(args));
}

json TestFilterToJson(const TTestFilter& Filter) {
  json styles = json::array();
  for (const TTestStyleRec& s : Filter.Styles)
    styles.push_back({{"StyleID", s.StyleID}, {"Style", s.Style}, {"Score", s.Score}});
  return {{"Styles", styles}, {"TestRang", Filter.TestRang}, {"Options", Filter.Options}};
}

// StyleID is required and must fit an int; Style and Score keep their defaults when missing or of
// another type.
TTestFilter TestFilterFromJson(const json& Value) {
  const TApiArgs in(Value, "过滤条件");
  in.MustBeObject();
  TTestFilter filter;
  const long long range = in.IntIn("TestRang", 0, trFav);
  const long long options = in.Int("Options");
  // A negative Options, or one with any bit outside toTestRang and toStyle, is refused.
  if (options < 0 || (options & ~static_cast<long long>(toTestRang | toStyle)) != 0) in.Refuse("Options", "无效");
  filter.TestRang = static_cast<uint8_t>(range);
  filter.Options = static_cast<uint8_t>(options);
  for (const json& s : in.List("Styles")) {
    const TApiArgs style(s, "过滤条件的题型");
    style.MustBeObject();
    TTestStyleRec rec;
    rec.StyleID = static_cast<int>(style.IntIn("StyleID", INT_MIN, INT_MAX));
    auto name = s.find("Style");
    if (name != s.end() && name->is_string()) rec.Style = name->get<std::string>();
    auto score = s.find("Score");
    if (score != s.end() && score->is_number()) rec.Score = score->get<double>();
    filter.Styles.push_back(rec);
  }
  return filter;
}

void RegisterFilterTestOperations(TApiRegistry& Registry) {
  Registry.Add("filterTest.open", FilterTestOpen);
  Registry.Add("filterTest.ok", FilterTestOK);
}
