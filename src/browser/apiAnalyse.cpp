// apiAnalyse: the progress analysis window over HTTP — the tabs, the list and
// the chart's line of TfrmAnalyse as JSON, and the choice of a tab.
#include "browser/apiAnalyse.h"

#include <memory>

#include "testbuild/PageURL.h"
#include "windows/ufrmAnalyse.h"

using json = nlohmann::json;

namespace {

const char* const ViewScript = "js/views/frmAnalyse.js";

json State(const TfrmAnalyse& Form) {
  json tabs = json::array();
  for (const TTestSubjectRec& s : Form.Subjects) tabs.push_back(s.Subject);
  json rows = json::array();
  for (int i = 0; i < Form.lvRightRateCount; ++i) {
    const TRightRateItem item = Form.lvRightRateData(i);
    rows.push_back({{"caption", item.Caption}, {"subItem", item.SubItem}});
  }
  json points = json::array();
  for (const TChartPoint& p : Form.Series1) points.push_back({{"x", p.X}, {"y", p.Y}});
  return {{"caption", Form.Caption},
          {"btnCancelCaption", TfrmAnalyse::btnCancelCaption},
          {"tabs", tabs},
          {"tabIndex", Form.tbcSubjectTabIndex},
          {"list",
           {{"width", TfrmAnalyse::lvRightRateWidth},
            {"columns",
             {{{"caption", TfrmAnalyse::DateColumn}, {"width", TfrmAnalyse::DateColumnWidth}},
              {{"caption", TfrmAnalyse::RateColumn}, {"width", TfrmAnalyse::RateColumnWidth}}}},
            {"itemIndex", Form.lvRightRateItemIndex},
            {"rows", rows}}},
          {"chart",
           {{"title", Form.Chart1Title},
            {"axisFormat", TfrmAnalyse::AxisLabelFormat},
            {"bandColor", "#" + ColorToHtml(TfrmAnalyse::GridBandColor)},
            {"points", points}}}};
}

json OpenAnalysis(TApiContext& Ctx) {
  auto form = std::make_shared<TfrmAnalyse>();
  form->FormCreate();
  json state = State(*form);
  return {{"window", Ctx.OpenForm(form, GetMenuURL() + ViewScript, std::move(state))}};
}

json AnalyseState(TApiContext& Ctx) { return State(*Ctx.Form<TfrmAnalyse>()); }

json AnalyseChange(TApiContext& Ctx) {
  auto form = Ctx.Form<TfrmAnalyse>();
  const long long tab = Ctx.Int("tab");
  if (tab < 0 || tab >= static_cast<long long>(form->Subjects.size())) throw EApiBadRequest("没有这个科目");
  form->tbcSubjectChange(static_cast<int>(tab));
  return State(*form);
}

}  // namespace

void RegisterAnalyseOperations(TApiRegistry& Registry) {
  Registry.Add("OpenAnalysis", OpenAnalysis);
  Registry.Add("analyse.state", AnalyseState);
  Registry.Add("analyse.change", AnalyseChange);
}
