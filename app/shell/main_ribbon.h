#pragma once

// The main window's command surface, built once in code: the quick-access
// row (a "File" button that opens the application menu, then Open, Back,
// Next, Refresh and Stop), the ribbon with its Home and Options pages, and
// the tab-row strip below the ribbon (Design, View, Compare, two spacers,
// the zoom combo, the address bar and Go), which stays in view while the
// ribbon is minimised.
//
//   CMainRibbon ribbon;
//   ribbon.Build(frame, sizer, GetGeneralSettings().GetHomePage());
//   ribbon.RebuildPanels(kWorkspaceModeDesign, engines);   // every workspace change
//   if (wxWindow* zoom = ribbon.FindControl(ID_ZOOM)) ...
//
// Every element sends its command id to the frame as a wxEVT_MENU command
// (ribbon buttons, the hybrid Refresh with its menu 355, check boxes with
// the new state as the event's int, Enter in an edit, a choice in a combo;
// the tab-row elements send theirs themselves). Captions, tool tips and
// help texts come from the string table: the text of the command's string
// before "\n" is the help text, the text after it the tool tip.
//
// Where wx's ribbon has no counterpart the elements keep their order and
// ids: the application button is the "File" button (502) at the head of the
// quick-access row; the elements the tab row would hold stand in the strip;
// edits, combos and check boxes are plain controls placed by sizers in
// their panels; Width and Height are text fields beside spin buttons. No key
// tips, no print preview. Pictures come from the icon theme (wxArtProvider)
// at 16 and 32 pixels; a missing one draws nothing.
//
// User-interface thread only.

#include <wx/bitmap.h>
#include <wx/string.h>

#include <map>
#include <vector>

class CExMFCRibbonButton;
class CQVRibbonBar;
class CRibbonAddressBar;
class wxComboBox;
class wxMenu;
class wxPanel;
class wxRibbonButtonBar;
class wxRibbonPanel;
class wxSizer;
class wxSpinButton;
class wxTextCtrl;
class wxWindow;

namespace qvengine {
class PluginProvider;
}

class CMainRibbon {
 public:
  // What one element of the surface is, for lookups and for tests.
  enum class Kind {
    kButton,
    kHybridButton,
    kMenuEntry,
    kCheckBox,
    kEdit,
    kCombo,
    kLabel,
    kStripButton,
    kSpacer
  };
  struct Element {
    Kind kind;
    int commandId;
    wxString caption;
    wxString toolTip;
    wxString help;
    // "Home/Navigate", "Options/Help", "File", "QuickAccess", "TabRow".
    wxString place;
  };

  // One engine button of the Browsers panel.
  struct Engine {
    int commandId;
    wxString name;
    wxBitmap large;
    wxBitmap small;
  };

  CMainRibbon() = default;
  CMainRibbon(const CMainRibbon&) = delete;
  CMainRibbon& operator=(const CMainRibbon&) = delete;

  // Builds everything into frame: the quick-access row, the ribbon and the
  // strip are added to sizer in that order. homePage is the Home Page
  // edit's text.
  void Build(wxWindow* frame, wxSizer* sizer, const wxString& homePage);

  // Empties the Browsers, Tools and Page panels and fills them for the
  // workspace mode (0 Design, 1 View, 2 Compare): the engines, then (in
  // Design) a separator and Image; Tools: WebTool (Design), Editor; Page:
  // Source Code (Design, View), Import (View, Compare). The ribbon is laid
  // out again.
  void RebuildPanels(int mode, const std::vector<Engine>& engines);

  CQVRibbonBar* GetRibbonBar() const { return ribbon_; }
  wxPanel* GetQuickAccessRow() const { return quickAccess_; }
  wxPanel* GetTabRowStrip() const { return strip_; }
  CRibbonAddressBar* GetAddressBar() const { return addressBar_; }
  CExMFCRibbonButton* GetGoButton() const { return go_; }
  wxRibbonPanel* GetBrowsersPanel() const { return browsers_; }
  wxRibbonPanel* GetToolsPanel() const { return tools_; }
  wxRibbonPanel* GetPagePanel() const { return page_; }

  // The plain control of a command (edits, combos, check boxes, the
  // strip's elements); null when there is none.
  wxWindow* FindControl(int commandId) const;
  // The button bar holding a ribbon button of the command; null when none.
  wxRibbonButtonBar* FindButtonBar(int commandId) const;

  // Every element in build order; the three rebuildable panels' current
  // buttons are listed by GetPanelButtons.
  const std::vector<Element>& GetElements() const { return elements_; }
  // The commands of the buttons of a rebuildable panel, in order; 0 stands
  // for the separator between two button bars.
  const std::vector<int>& GetPanelButtons(wxRibbonPanel* panel) const;
  // Their captions, in the same order ("|" for the separator).
  const std::vector<wxString>& GetPanelCaptions(wxRibbonPanel* panel) const;

  // Where the shown elements lie in the frame's client area, one a line:
  // "<kind> <command id> <x> <y> <width> <height> <caption>", kind "button"
  // (a button of a ribbon panel), "quick" (a button of the quick-access
  // row, the File button among them), "control" (the other windows of the
  // panels and the strip) or "tab" (a page's tab of the ribbon, the page's
  // index for the id), "checked" (a control drawn checked, again: the
  // current workspace's button); below them the shown web tool panes'
  // lines (app/webtools/web_tool_report.h). Positions come from the
  // toolkit's own layout, not from the X server.
  wxString DescribeLayout() const;
  // Writes DescribeLayout() to the file at path whenever it changed, at the
  // frame's idle time (replaced whole, through a file beside it): the
  // geometry report the program's tests click by, so that another font or
  // theme does not move a click.
  void ReportLayoutTo(const wxString& path);

  // The application menu (New Tab, Open, a separator, Exit).
  static void FillApplicationMenu(wxMenu& menu);

  // The help text and tool tip of a command's string.
  static wxString HelpOf(int commandId);
  static wxString ToolTipOf(int commandId);

 private:
  void BuildQuickAccess(wxWindow* frame);
  void BuildHome();
  void BuildOptions(const wxString& homePage);
  void BuildStrip(wxWindow* frame);

  wxRibbonButtonBar* AddButtonBar(wxRibbonPanel* panel, const wxString& place);
  void AddButton(wxRibbonButtonBar* bar, int commandId, unsigned int captionId, int image,
                 const wxString& place, bool hybrid = false);
  void AddControl(wxWindow* control, Kind kind, int commandId, const wxString& caption,
                  const wxString& place);
  void Note(Kind kind, int commandId, const wxString& caption, const wxString& place);
  void BindButtons(wxRibbonButtonBar* bar);
  void FillPanel(wxRibbonPanel* panel, const std::vector<std::vector<Engine>>& groups);
  wxString CaptionOf(int commandId) const;

  wxWindow* frame_ = nullptr;
  wxPanel* quickAccess_ = nullptr;
  CQVRibbonBar* ribbon_ = nullptr;
  wxPanel* strip_ = nullptr;
  CRibbonAddressBar* addressBar_ = nullptr;
  CExMFCRibbonButton* go_ = nullptr;
  wxRibbonPanel* browsers_ = nullptr;
  wxRibbonPanel* tools_ = nullptr;
  wxRibbonPanel* page_ = nullptr;
  std::vector<Element> elements_;
  std::map<int, wxWindow*> controls_;
  std::map<int, wxRibbonButtonBar*> buttonBars_;
  std::map<wxRibbonPanel*, std::vector<int>> panelButtons_;
  std::map<wxRibbonPanel*, std::vector<wxString>> panelCaptions_;
  wxString reportPath_;
  wxString reported_;
};

// The picture of an index of the program's image strips at 16 or 32
// pixels (from the icon theme); not ok when the theme has none.
wxBitmap RibbonImage(int index, int size);
// The picture of an index of the application menu's strips.
wxBitmap ApplicationMenuImage(int index, int size);
