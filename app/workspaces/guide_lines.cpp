#include "app/workspaces/guide_lines.h"

#include "app/workspaces/context.h"
#include "app/workspaces/view_interface.h"

namespace {

// The lines of one list along one axis: first the page position of the
// client area's start (scroll / zoom, truncated), then each guide's client
// offset from it at the zoom, truncated.
void AddGuideLines(const CQVGuidesContainer::Impl& list, bool vertical, float zoom, int scroll, int extent,
                   std::vector<CQVGuideLine>& lines) {
  const int start = static_cast<int>(static_cast<float>(scroll) / zoom);
  const std::vector<CQVGuidesContainer::Guide>& guides = list.GetGuides();
  for (std::size_t i = 0; i < guides.size(); ++i) {
    const int offset = static_cast<int>(static_cast<float>(guides[i].position - start) * zoom);
    if (offset < 0 || offset >= extent) continue;
    CQVGuideLine line;
    line.vertical = vertical;
    line.offset = offset;
    line.color = guides[i].color;
    line.selected = static_cast<int>(i) == list.GetSelected();
    if (line.selected) line.label = wxString::Format("%d", guides[i].position);
    lines.push_back(line);
  }
}

}  // namespace

std::vector<CQVGuideLine> CalculateGuideLines(const CQVGuidesContainer& guides, float zoom,
                                              const wxPoint& scrollOrigin, const wxSize& clientSize) {
  if (!(zoom > 0.0f)) zoom = 1.0f;
  std::vector<CQVGuideLine> lines;
  AddGuideLines(guides.GetXList(), true, zoom, -scrollOrigin.x, clientSize.x, lines);
  AddGuideLines(guides.GetYList(), false, zoom, -scrollOrigin.y, clientSize.y, lines);
  return lines;
}

std::vector<CQVGuideLine> GetGuideOverlayLines(const CQVWorkspaceKey& key, const wxPoint& scrollOrigin,
                                               const wxSize& clientSize) {
  CQVContext& context = CQVContext::Instance();
  // A view not attached yet, or one whose tab has gone, shows nothing and
  // makes no record.
  if (!context.HasTab(key.tab) || !context.GetTab(key.tab)->HasData(key.mode)) return {};
  CQVContext::Impl::Data* data = GetContextData(key);
  if (data->lists.views.AreRulersShown() == 0 || data->settings->guidesShown == 0 || data->guides.IsEmpty())
    return {};
  return CalculateGuideLines(data->guides, data->settings->zoom, scrollOrigin, clientSize);
}

std::vector<CQVGuideLine> GetGuideOverlayLines(const IQVView& view) {
  return GetGuideOverlayLines(view.GetWorkspaceKey(), view.GetScrollOrigin(), view.GetViewClientSize());
}
