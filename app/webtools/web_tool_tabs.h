#pragma once

// What the web tool's rows of tabs share: their captions and their look.

#include <wx/string.h>

class CExMFCTabCtrl;

// A tab's caption: its string, two spaces either side.
wxString WebToolTabCaption(int stringId);

// Tabs on top, in a fixed order, without a close button on the active tab,
// without scroll buttons.
void SetUpWebToolTabs(CExMFCTabCtrl* tabs);
