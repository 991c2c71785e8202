/*
 * Converts a browser's device pixels to CSS pixels and passes them to the tab's web tool pane: 800
 * x 600 at zoom 2 gives 400 x 300.
 */
#include "app/workspaces/engine_viewport.h"

#include <algorithm>
#include <cmath>

#include "app/workspaces/context.h"
#include "app/workspaces/web_tool_pane.h"

css::CssViewport EngineViewport(const wxSize& browserSize, float zoom) {
  // Zero, negative, infinite and NaN zooms are replaced before the divisions below.
  const double scale = std::isfinite(zoom) && zoom > 0.0f ? static_cast<double>(zoom) : 1.0;
  return {std::max(browserSize.x, 1) / scale, std::max(browserSize.y, 1) / scale, scale};
}

void ReportEngineViewport(const CQVWorkspaceKey& key, const wxSize& browserSize, float zoom) {
  if (key.mode != kWorkspaceModeDesign) return;
  CQVContext& context = CQVContext::Instance();
  // Tested first because the next line dereferences what GetTab returns.
  if (!context.HasTab(key.tab)) return;
  if (IQVWebToolPane* pane = context.GetTab(key.tab)->webToolPane)
    pane->SetLayoutViewport(EngineViewport(browserSize, zoom));
}
