/*
 * Pads tab captions with spaces and applies the shared settings to a tab control that must not be
 * null.
 */
#include "app/webtools/web_tool_tabs.h"

#include "app/controls/ex_tab_ctrl.h"
#include "app/utl/string_table.h"

wxString WebToolTabCaption(int stringId) {
  return "  " + utl::LoadString(stringId) + "  ";
}

void SetUpWebToolTabs(CExMFCTabCtrl* tabs) {
  tabs->SetTabsAtTop(true);
  tabs->EnableTabDragging(false);
  tabs->EnableActiveTabCloseButton(false);
  HideTabScrollButtons(tabs);
}
