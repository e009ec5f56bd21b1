// apiFilterTest: the filter dialog over HTTP.
#include "browser/apiFilterTest.h"

#include <memory>

#include "shell/prg.h"
#include "testbuild/PageURL.h"
#include "windows/ufrmFilterTest.h"

namespace {

const char* const ViewScript = "js/views/frmFilterTest.js";

json FilterTestOpen(TApiContext& Ctx) { return {{"window", OpenFilterDialog(Ctx)}}; }

json FilterTestOK(TApiContext& Ctx) {
  auto form = Ctx.Form<TfrmFilterTest>();
  const long long range = Ctx.Int("rgTestRange");
  form->rgTestRangeItemIndex = range < -1 || range >= TestRangeCount ? -1 : static_cast<int>(range);
  auto list = Ctx.Args.find("lvStyleRange");
  if (list == Ctx.Args.end() || !list->is_array() || list->size() != form->Styles.size())
    throw EApiBadRequest("参数lvStyleRange与题型列表不符");
  for (size_t i = 0; i < list->size(); ++i) {
    if (!(*list)[i].is_boolean()) throw EApiBadRequest("参数lvStyleRange只能是逻辑值");
    form->lvStyleRangeChecked[i] = (*list)[i].get<bool>();
  }
  form->btnOKClick();
  return {{"ModalResult", static_cast<int>(form->ModalResult)}, {"filter", TestFilterToJson(form->Filter)}};
}

long long IntField(const json& Value, const char* Name) {
  auto it = Value.find(Name);
  if (it == Value.end() || !it->is_number_integer()) throw EApiBadRequest(Format("过滤条件的%s缺失或不是整数", Name));
  return it->get<long long>();
}

}  // namespace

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

TTestFilter TestFilterFromJson(const json& Value) {
  if (!Value.is_object()) throw EApiBadRequest("过滤条件不是对象");
  TTestFilter filter;
  const long long range = IntField(Value, "TestRang");
  if (range < 0 || range > trFav) throw EApiBadRequest("过滤条件的试题范围无效");
  const long long options = IntField(Value, "Options");
  if (options < 0 || (options & ~static_cast<long long>(toTestRang | toStyle)) != 0)
    throw EApiBadRequest("过滤条件的开关无效");
  filter.TestRang = static_cast<uint8_t>(range);
  filter.Options = static_cast<uint8_t>(options);
  auto styles = Value.find("Styles");
  if (styles == Value.end() || !styles->is_array()) throw EApiBadRequest("过滤条件的题型缺失");
  for (const json& s : *styles) {
    if (!s.is_object()) throw EApiBadRequest("过滤条件的题型不是对象");
    TTestStyleRec rec;
    rec.StyleID = static_cast<int>(IntField(s, "StyleID"));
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
