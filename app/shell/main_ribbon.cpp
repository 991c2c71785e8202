/*
 * Builds the main window's command area as three rows: a quick access row, a ribbon with the Home
 * and Options pages, and a strip below it. Most events of the ribbon's buttons and fields become a
 * wxEVT_MENU command handed to the frame through PostCommand, so no command is carried out here.
 * While building, each button bar and control is filed by command id in shared maps, which the
 * Find functions, CaptionOf and the layout report read later. Build comes first; it leaves three
 * Home panels empty, and RebuildPanels fills them and refills them for a mode. ReportLayoutTo also
 * needs the frame that Build stores, and writes DescribeLayout's text to a file at idle time when
 * it changes.
 */
#include "app/shell/main_ribbon.h"
#include "app/shell/ribbon_windows.h"

#include <wx/arrstr.h>
#include <wx/artprov.h>
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/menu.h>
#include <wx/panel.h>
#include <wx/ribbon/buttonbar.h>
#include <wx/ribbon/page.h>
#include <wx/ribbon/panel.h>
#include <wx/sizer.h>
#include <wx/spinbutt.h>
#include <wx/statline.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <cstdio>
#include <fstream>

#include "app/controls/command_menu.h"
#include "app/controls/control_ids.h"
#include "app/controls/ex_ribbon_button.h"
#include "app/controls/layout_report.h"
#include "app/controls/menu_resources.h"
#include "app/controls/ribbon_address_bar.h"
#include "app/controls/tb_combo_box.h"
#include "app/shell/app_command_ids.h"
#include "app/shell/browser_command_list.h"
#include "app/shell/qv_ribbon_bar.h"
#include "app/shell/qv_ribbon_status_bar.h"
#include "app/shell/ribbon_ids.h"
#include "app/shell/shell_ids.h"
#include "app/utl/string_table.h"
#include "app/webtools/web_tool_report.h"

namespace {

// The icon-theme names of the Home and Options pages' image strip, by index;
// where a theme may lack the first name, others follow after "|", tried in
// order (Debian's default theme has neither utilities-system-monitor nor
// document-import).
const char* const kWriteImages[] = {
    "go-previous",
    "go-next",
    "view-refresh",
    "process-stop",
    "go-home",
    "image-x-generic",
    "utilities-system-monitor|applications-engineering",
    "list-add",
    "edit-find",
    "view-reveal-symbolic",
    "edit-clear-all",
    "text-x-generic",
    "document-import|insert-object",
    "document-properties",
    "accessories-text-editor",
    "folder",
    "document-save",
    "preferences-system",
    "help-browser",
    "help-about",
    "mail-send",
};
// The application menu's strip: New Tab, Open, ..., Exit at 10.
const char* const kFileImages[] = {"tab-new", "document-open",   "", "", "", "", "", "", "",
                                   "",        "application-exit"};

// Returns the first picture the theme has among names parted by "|", or a null bitmap when names
// is null or none is found. For "utilities-system-monitor|applications-engineering" the second
// name is asked for only if the first gives no picture.
wxBitmap ThemeImage(const char* names, int size) {
  if (names == nullptr) return wxNullBitmap;
  // The 0 switches off wxSplit's escape character, so a "|" parts two names wherever it stands.
  for (const wxString& name : wxSplit(wxString::FromAscii(names), '|', 0)) {
    // Entries 2 to 9 of the application menu's strip are empty strings; they end up as a null
    // bitmap without asking the art provider.
    if (name.empty()) continue;
    const wxBitmap picture = wxArtProvider::GetBitmap(name, wxART_OTHER, wxSize(size, size));
    if (picture.IsOk()) return picture;
  }
  return wxNullBitmap;
}

// A picture that shows nothing: the ribbon's buttons draw only with one.
wxBitmap Blank(int size) {
  // InitAlpha has to come before SetAlpha, since a new wxImage has no alpha channel to write to.
  // It starts out opaque, so the loop then clears each pixel to 0.
  wxImage image(size, size);
  image.InitAlpha();
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) image.SetAlpha(x, y, 0);
  return wxBitmap(image);
}

// Callers pass the size of the slot to fill, because a missing bitmap has no size of its own to
// copy.
wxBitmap OrBlank(const wxBitmap& bitmap, int size) {
  return bitmap.IsOk() ? bitmap : Blank(size);
}

// The buttons whose command the main frame checks (an engine's or the design
// image's pane shown, the web tool shown, the guides shown) draw pressed
// while checked; the ribbon draws the check of no other kind of button.
wxRibbonButtonKind KindOf(int commandId, bool hybrid = false) {
  // A button with a drop-down part is hybrid whatever its command, so this test precedes the one
  // for checkable commands.
  if (hybrid) return wxRIBBON_BUTTON_HYBRID;
  // Engines take ten consecutive ids, ID_BROWSER_FIRST to ID_BROWSER_FIRST + 9; an engine with an
  // id beyond that would get a plain button that can't be drawn pressed.
  const bool engine =
      commandId >= static_cast<int>(ID_BROWSER_FIRST) && commandId <= static_cast<int>(ID_BROWSER_FIRST) + 9;
  const bool checked =
      engine || commandId == ID_IMAGE_PANE || commandId == ID_WEB_TOOL || commandId == ID_GUIDES_SHOW;
  return checked ? wxRIBBON_BUTTON_TOGGLE : wxRIBBON_BUTTON_NORMAL;
}

// Despite the name nothing is queued: ProcessEvent runs the frame's handler before this returns.
// The handler finds the value in GetInt, 1 or 0 for a check box, and sees the frame as the event's
// object, so it can't tell from the event which control was used.
void PostCommand(wxWindow* frame, int commandId, int value = 0) {
  wxCommandEvent command(wxEVT_MENU, commandId);
  command.SetInt(value);
  command.SetEventObject(frame);
  frame->GetEventHandler()->ProcessEvent(command);
}

// The frame's status bar of the program, a child of the frame; null while
// it has none.
const CQVRibbonStatusBar* FindStatusBar(const wxWindow* frame) {
  // Looks at the frame's direct children only, so a status bar nested in another window isn't
  // found.
  for (const wxWindow* child : frame->GetChildren())
    if (const auto* status = dynamic_cast<const CQVRibbonStatusBar*>(child)) return status;
  return nullptr;
}

}  // namespace

using layout_report::AddLine;
using layout_report::InFrame;

// An index outside the table gives a null bitmap rather than an error. AddButton relies on this:
// -1 means "no picture", which OrBlank then turns into a transparent one.
wxBitmap RibbonImage(int index, int size) {
  if (index < 0 || index >= static_cast<int>(WXSIZEOF(kWriteImages))) return wxNullBitmap;
  return ThemeImage(kWriteImages[index], size);
}

// Uses its own table, so the same index means another picture than in RibbonImage: 1 is
// "document-open" here and "go-next" there. The separator's -1 gives a null bitmap.
wxBitmap ApplicationMenuImage(int index, int size) {
  if (index < 0 || index >= static_cast<int>(WXSIZEOF(kFileImages))) return wxNullBitmap;
  return ThemeImage(kFileImages[index], size);
}

// A command's string holds the help text, a line break, then the tooltip. BeforeFirst returns the
// whole string when there is no line break, so a string with one part counts as help.
wxString CMainRibbon::HelpOf(int commandId) {
  return utl::LoadString(static_cast<unsigned int>(commandId)).BeforeFirst('\n');
}

// Takes the part after the first line break. For "Opens a page\nOpen" the tooltip is "Open" and
// the help "Opens a page"; a string without a line break has no tooltip.
wxString CMainRibbon::ToolTipOf(int commandId) {
  const wxString text = utl::LoadString(static_cast<unsigned int>(commandId));
  return text.Find('\n') == wxNOT_FOUND ? wxString() : text.AfterFirst('\n');
}

// Adds the entries in table order, where id 0 stands for a separator. The entries carry
// MenuIdOf(id), not the raw command id, so a chosen entry has to be read through
// PopupCommandMenuSelection, as the File button does.
void CMainRibbon::FillApplicationMenu(wxMenu& menu) {
  const struct {
    int id;
    unsigned int caption;
    int image;
  } items[] = {{ID_NEW_TAB, 548, 0}, {ID_FILE_OPEN, 503, 1}, {0, 0, -1}, {ID_APP_EXIT, 504, 10}};
  for (const auto& item : items) {
    if (item.id == 0) {
      menu.AppendSeparator();
      continue;
    }
    auto* entry = new wxMenuItem(&menu, MenuIdOf(item.id), utl::LoadString(item.caption), HelpOf(item.id));
    const wxBitmap image = ApplicationMenuImage(item.image, 16);
    // Set before Append, because some wx ports create the native menu item there and take the
    // picture at that moment.
    if (image.IsOk()) entry->SetBitmap(image);
    menu.Append(entry);
  }
}

// Adds a record to elements_, where CaptionOf looks up captions of fixed elements. Buttons made by
// FillPanel don't pass through here; their captions are kept in panelCaptions_, so repeated
// rebuilds don't make this list grow.
void CMainRibbon::Note(Kind kind, int commandId, const wxString& caption, const wxString& place) {
  elements_.push_back({kind, commandId, caption, ToolTipOf(commandId), HelpOf(commandId), place});
}

// Meant to run once, before the other methods that need the frame or the panels. The frame is
// stored first, since the handlers bound below send their commands to frame_. The sizer receives
// the rows from top to bottom in the order they are added, if it is a vertical one.
void CMainRibbon::Build(wxWindow* frame, wxSizer* sizer, const wxString& homePage) {
  frame_ = frame;
  BuildQuickAccess(frame);
  ribbon_ = new CQVRibbonBar(frame, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                             wxRIBBON_BAR_FLOW_HORIZONTAL | wxRIBBON_BAR_SHOW_PAGE_LABELS |
                                 wxRIBBON_BAR_SHOW_PANEL_EXT_BUTTONS | wxRIBBON_BAR_SHOW_TOGGLE_BUTTON);
  BuildHome();
  BuildOptions(homePage);
  // Realize works out the layout from the pages, panels and buttons present, so it follows the
  // building of both pages.
  ribbon_->Realize();
  BuildStrip(frame);
  sizer->Add(quickAccess_, 0, wxEXPAND);
  sizer->Add(ribbon_, 0, wxEXPAND);
  sizer->Add(strip_, 0, wxEXPAND);
  ribbon_->SetQuickAccessBar(quickAccess_);
  // A click on a page's tab (Home, Options) reaches the ribbon only.
}

// Makes the File button and five shortcut buttons. Only the File button gets a handler here, as it
// opens a menu; a wxEVT_MENU from the others climbs through the parent windows to the frame, as
// command events do.
void CMainRibbon::BuildQuickAccess(wxWindow* frame) {
  quickAccess_ = new wxPanel(frame, wxID_ANY);
  auto* row = new wxBoxSizer(wxHORIZONTAL);
  const wxString fileCaption = utl::LoadString(ID_FILE_MENU_BUTTON);
  auto* file = new CExMFCRibbonButton(quickAccess_, ID_FILE_MENU_BUTTON, fileCaption);
  file->SetToolTip(fileCaption);
  // Recorded directly instead of through Note, because here the tooltip is the caption and there
  // is no help text, while Note would split the command's string.
  elements_.push_back(
      {Kind::kStripButton, ID_FILE_MENU_BUTTON, fileCaption, fileCaption, wxString(), "QuickAccess"});
  controls_[ID_FILE_MENU_BUTTON] = file;
  // The button opens the application menu below itself; the menu's
  // commands go to the frame.
  file->Bind(wxEVT_MENU, [this, file](wxCommandEvent& event) {
    // The binding names no id, so each menu event that reaches the button comes here. Skip passes
    // the foreign ones on up to the frame; without it they would end at this button.
    if (event.GetId() != ID_FILE_MENU_BUTTON) {
      event.Skip();
      return;
    }
    wxMenu menu;
    FillApplicationMenu(menu);
    // The point is the button's lower left corner in its own coordinates. The result is wxID_NONE
    // when the menu is closed without a choice, and then no command is sent.
    const int chosen = PopupCommandMenuSelection(file, menu, wxPoint(0, file->GetSize().GetHeight()));
    if (chosen != wxID_NONE) PostCommand(frame_, chosen);
  });
  row->Add(file, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 4);
  // The last field picks the picture table. Open and Next both have index 1, but Open's is looked
  // up in the application menu's strip and Next's in the ribbon's.
  const struct {
    int id;
    unsigned int caption;
    int image;
    bool fileStrip;
  } commands[] = {{ID_FILE_OPEN, 503, 1, true},
                  {ID_BACK, 506, 0, false},
                  {ID_NEXT, 507, 1, false},
                  {ID_REFRESH, 508, 2, false},
                  {ID_STOP, 509, 3, false}};
  for (const auto& command : commands) {
    const wxBitmap image =
        command.fileStrip ? ApplicationMenuImage(command.image, 16) : RibbonImage(command.image, 16);
    const wxString caption = utl::LoadString(command.caption);
    // The caption is shown only if the theme has no picture, so the button is never left empty.
    auto* button =
        new CExMFCRibbonButton(quickAccess_, command.id, image.IsOk() ? wxString() : caption, image);
    button->SetToolTip(ToolTipOf(command.id));
    // Only noted, not put in controls_: FindControl doesn't return these buttons, and
    // DescribeLayout finds them by walking the panel's children.
    Note(Kind::kStripButton, command.id, caption, "QuickAccess");
    row->Add(button, 0, wxALIGN_CENTER_VERTICAL);
  }
  quickAccess_->SetSizer(row);
}

// Both the fixed panels and FillPanel get their bars here, so a bar made in a rebuild has the same
// handlers as the first ones.
wxRibbonButtonBar* CMainRibbon::AddButtonBar(wxRibbonPanel* panel, const wxString&) {
  auto* bar = new CQVRibbonButtonBar(panel, wxID_ANY);
  BindButtons(bar);
  return bar;
}

// Handlers are bound per bar, not per button: the event's id is the command id the button was
// added with, so new buttons need no binding of their own.
void CMainRibbon::BindButtons(wxRibbonButtonBar* bar) {
  bar->Bind(wxEVT_RIBBONBUTTONBAR_CLICKED,
            [this](wxRibbonButtonBarEvent& event) { PostCommand(frame_, event.GetId()); });
  bar->Bind(wxEVT_RIBBONBUTTONBAR_DROPDOWN_CLICKED, [this](wxRibbonButtonBarEvent& event) {
    // The menu is always the Refresh one, without a look at the button, because ID_REFRESH is the
    // only button added as hybrid. A second hybrid button would need a choice by event.GetId()
    // here.
    std::unique_ptr<wxMenu> menu = LoadMenuResourcePopup(IDR_REFRESH);
    if (menu == nullptr) return;
    wxRibbonButtonBar* source = event.GetBar();
    const int chosen = PopupCommandMenuSelection(source, *menu);
    if (chosen != wxID_NONE) PostCommand(frame_, chosen);
  });
}

// Adds a fixed button and files its bar under the command. A caption id of 0 gives the literal
// "Page", as there is no string to load, and image -1 gives a transparent picture.
void CMainRibbon::AddButton(wxRibbonButtonBar* bar, int commandId, unsigned int captionId, int image,
                            const wxString& place, bool hybrid) {
  const wxString caption = captionId == 0 ? wxString("Page") : utl::LoadString(captionId);
  const wxBitmap large = OrBlank(RibbonImage(image, 32), 32);
  const wxBitmap small = OrBlank(RibbonImage(image, 16), 16);
  bar->AddButton(commandId, caption, large, small, MakeDisabledRibbonImage(large),
                 MakeDisabledRibbonImage(small), KindOf(commandId, hybrid), ToolTipOf(commandId));
  // One bar is kept per command, so adding the same command to a second bar would make
  // FindButtonBar and the layout report forget the first.
  buttonBars_[commandId] = bar;
  Note(hybrid ? Kind::kHybridButton : Kind::kButton, commandId, caption, place);
}

// Files a control that was already created and placed by the caller. With command 0 it is only
// noted, since it couldn't be looked up.
void CMainRibbon::AddControl(wxWindow* control, Kind kind, int commandId, const wxString& caption,
                             const wxString& place) {
  if (commandId != 0) {
    controls_[commandId] = control;
    const wxString tip = ToolTipOf(commandId);
    // An empty tip is not set, so a tooltip the control may already have stays.
    if (!tip.empty()) control->SetToolTip(tip);
  }
  Note(kind, commandId, caption, place);
}

// Panels stand on the page in the order they are created here. The engine, page and tool panels
// get only an empty sizer; their buttons depend on the mode and come with RebuildPanels.
void CMainRibbon::BuildHome() {
  auto* home = new CQVRibbonPage(ribbon_, wxID_ANY, utl::LoadString(500));
  const wxBitmap panelIcon = OrBlank(RibbonImage(0, 16), 16);

  auto* navigate = new CQVRibbonPanel(home, wxID_ANY, utl::LoadString(505), panelIcon);
  wxRibbonButtonBar* navigation = AddButtonBar(navigate, "Home/Navigate");
  AddButton(navigation, ID_BACK, 506, 0, "Home/Navigate");
  AddButton(navigation, ID_NEXT, 507, 1, "Home/Navigate");
  AddButton(navigation, ID_REFRESH, 508, 2, "Home/Navigate", true);
  AddButton(navigation, ID_STOP, 509, 3, "Home/Navigate");
  AddButton(navigation, ID_HOME, 510, 4, "Home/Navigate");

  browsers_ = new CQVRibbonPanel(home, wxID_ANY, utl::LoadString(511), panelIcon);
  // FillPanel uses the panel's sizer without a null check, so each panel it fills must be given
  // one here.
  browsers_->SetSizer(new wxBoxSizer(wxHORIZONTAL));

  auto* guides = new CQVRibbonPanel(home, wxID_ANY, utl::LoadString(512), panelIcon);
  wxRibbonButtonBar* guideButtons = AddButtonBar(guides, "Home/Guides");
  AddButton(guideButtons, ID_GUIDE_INSERT, 513, 7, "Home/Guides");
  AddButton(guideButtons, ID_GUIDES_SHOW, 514, 9, "Home/Guides");
  AddButton(guideButtons, ID_GUIDES_CLEAR, 515, 10, "Home/Guides");

  // Browser Size: Width and Height are text fields with spin buttons beside
  // them (a typed text stays as typed; the size handling reads it), then
  // Auto and the presets.
  auto* size = new CQVRibbonPanel(home, wxID_ANY, utl::LoadString(516), panelIcon);
  // Two rows of three cells: label, text field, spin button. The cells fill row by row, so the
  // order of the three Add calls in the loop matters.
  auto* grid = new wxFlexGridSizer(2, 3, 2, 4);
  const struct {
    int id;
    unsigned int label;
    int maximum;
  } edits[] = {{ID_BROWSER_WIDTH, 517, 4000}, {ID_BROWSER_HEIGHT, 518, 8000}};
  for (const auto& edit : edits) {
    const wxString label = utl::LoadString(edit.label) + ":";
    grid->Add(new wxStaticText(size, wxID_ANY, label), 0, wxALIGN_CENTER_VERTICAL);
    auto* text =
        new wxTextCtrl(size, wxID_ANY, wxString(), wxDefaultPosition, wxSize(60, -1), wxTE_PROCESS_ENTER);
    auto* spin = new wxSpinButton(size, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxSP_VERTICAL);
    spin->SetRange(0, edit.maximum);
    // Copied so that the handlers hold the number itself; the table and the loop's reference are
    // gone when they run.
    const int id = edit.id;
    spin->Bind(wxEVT_SPIN, [this, text, id](wxSpinEvent& event) {
      // ChangeValue, unlike SetValue, sends no wxEVT_TEXT, so the handler below doesn't run for a
      // text that came from the spin button. The text is updated before the command goes out, so
      // the frame reads the new number.
      text->ChangeValue(wxString::Format("%d", event.GetPosition()));
      PostCommand(frame_, id);
    });
    text->Bind(wxEVT_TEXT, [text, spin](wxCommandEvent&) {
      long value = 0;
      // Keeps the arrows in step with typing, but only for whole numbers in range. Typing 5000 as
      // a width moves the spin button to 5, 50 and 500, then leaves it at 500 because 5000 exceeds
      // 4000. No command is sent here; that waits for Enter.
      if (text->GetValue().ToLong(&value) && value >= spin->GetMin() && value <= spin->GetMax())
        spin->SetValue(static_cast<int>(value));
    });
    text->Bind(wxEVT_TEXT_ENTER, [this, id](wxCommandEvent&) { PostCommand(frame_, id); });
    AddControl(text, Kind::kEdit, edit.id, label, "Home/Browser Size");
    // The spin button shares the map with its text field, so its key is shifted by 0x10000 (65536)
    // to keep it from replacing the field. It isn't noted, so the layout report lists it under the
    // shifted number without a caption.
    controls_[edit.id + 0x10000] = spin;
    grid->Add(text, 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(spin, 0, wxALIGN_CENTER_VERTICAL);
  }
  auto* group = new wxBoxSizer(wxHORIZONTAL);
  auto* autoHeight = new wxCheckBox(size, wxID_ANY, utl::LoadString(520));
  autoHeight->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent& event) {
    PostCommand(frame_, ID_BROWSER_AUTO_HEIGHT, event.IsChecked() ? 1 : 0);
  });
  AddControl(autoHeight, Kind::kCheckBox, ID_BROWSER_AUTO_HEIGHT, utl::LoadString(520), "Home/Browser Size");
  // This text is not among the choices, so the combo must stay editable: a read-only one can show
  // only an item of its list.
  const wxString presetsText = utl::LoadString(519) + "...";
  const wxString presets[] = {"800 x 600",   "1024 x 768",  "1280 x 1024", "1440 x 900",
                              "1600 x 1200", "1920 x 1200", "2560 x 1600"};
  // A combo whose text shows "Presets..." until a size is chosen.
  auto* presetCombo = new wxComboBox(size, wxID_ANY, presetsText, wxDefaultPosition, wxSize(130, -1),
                                     static_cast<int>(WXSIZEOF(presets)), presets);
  presetCombo->Bind(wxEVT_COMBOBOX,
                    [this](wxCommandEvent&) { PostCommand(frame_, ID_BROWSER_SIZE_PRESETS); });
  AddControl(presetCombo, Kind::kCombo, ID_BROWSER_SIZE_PRESETS, presetsText, "Home/Browser Size");
  group->Add(autoHeight, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 4);
  group->Add(presetCombo, 0, wxALIGN_CENTER_VERTICAL);
  auto* column = new wxBoxSizer(wxVERTICAL);
  column->Add(grid, 0, wxALL, 2);
  column->Add(group, 0, wxALL, 2);
  size->SetSizer(column);

  page_ = new CQVRibbonPanel(home, wxID_ANY, "Page", panelIcon);
  page_->SetSizer(new wxBoxSizer(wxHORIZONTAL));
  tools_ = new CQVRibbonPanel(home, wxID_ANY, utl::LoadString(521), panelIcon);
  tools_->SetSizer(new wxBoxSizer(wxHORIZONTAL));
  // Indexing alone inserts an empty list for each panel. Until FillPanel runs there are no
  // captions to match, which is why CaptionOf checks both lengths.
  panelButtons_[browsers_];
  panelButtons_[page_];
  panelButtons_[tools_];
}

// Of the values shown on this page only the home page address is filled in here. The check boxes
// start unticked and the project list empty; FindControl gives access to them by command id.
void CMainRibbon::BuildOptions(const wxString& homePage) {
  auto* options = new CQVRibbonPage(ribbon_, wxID_ANY, utl::LoadString(501));
  const wxBitmap panelIcon = OrBlank(RibbonImage(0, 16), 16);

  auto* view = new CQVRibbonPanel(options, wxID_ANY, utl::LoadString(525), panelIcon);
  auto* viewColumn = new wxBoxSizer(wxVERTICAL);
  const struct {
    int id;
    unsigned int caption;
  } switches[] = {{ID_TOGGLE_RIBBON, 526}, {ID_VIEW_STATUS_BAR, 527}};
  for (const auto& item : switches) {
    auto* box = new wxCheckBox(view, wxID_ANY, utl::LoadString(item.caption));
    const int id = item.id;
    box->Bind(wxEVT_CHECKBOX,
              [this, id](wxCommandEvent& event) { PostCommand(frame_, id, event.IsChecked() ? 1 : 0); });
    AddControl(box, Kind::kCheckBox, item.id, utl::LoadString(item.caption), "Options/View");
    viewColumn->Add(box, 0, wxALL, 2);
  }
  view->SetSizer(viewColumn);

  auto* project = new CQVRibbonPanel(options, wxID_ANY, utl::LoadString(528), panelIcon);
  auto* projectColumn = new wxBoxSizer(wxVERTICAL);
  auto* projectRow = new wxBoxSizer(wxHORIZONTAL);
  const wxString projectLabel = utl::LoadString(529) + ":";
  projectRow->Add(new wxStaticText(project, wxID_ANY, projectLabel), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 4);
  // Read-only and created without items, so nothing can be chosen until items are added.
  auto* selector = new wxComboBox(project, wxID_ANY, wxString(), wxDefaultPosition, wxSize(100, -1), 0,
                                  nullptr, wxCB_READONLY);
  selector->Bind(wxEVT_COMBOBOX, [this](wxCommandEvent&) { PostCommand(frame_, ID_SELECT_PROJECT); });
  AddControl(selector, Kind::kCombo, ID_SELECT_PROJECT, projectLabel, "Options/Project");
  projectRow->Add(selector, 0, wxALIGN_CENTER_VERTICAL);
  projectColumn->Add(projectRow, 0, wxALL, 2);
  auto* track = new wxCheckBox(project, wxID_ANY, utl::LoadString(530));
  track->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent& event) {
    PostCommand(frame_, ID_TRACK_CHANGES, event.IsChecked() ? 1 : 0);
  });
  AddControl(track, Kind::kCheckBox, ID_TRACK_CHANGES, utl::LoadString(530), "Options/Project");
  projectColumn->Add(track, 0, wxALL, 2);
  auto* projectSide = new wxBoxSizer(wxHORIZONTAL);
  // The label, list and check box form a column on the left, with the button bar beside it.
  projectSide->Add(projectColumn, 0);
  wxRibbonButtonBar* manager = AddButtonBar(project, "Options/Project");
  AddButton(manager, ID_PROJECT_MANAGER, 531, 15, "Options/Project");
  projectSide->Add(manager, 0);
  project->SetSizer(projectSide);

  auto* home = new CQVRibbonPanel(options, wxID_ANY, utl::LoadString(532), panelIcon);
  auto* homeRow = new wxBoxSizer(wxHORIZONTAL);
  auto* homeColumn = new wxBoxSizer(wxVERTICAL);
  const wxString addressLabel = utl::LoadString(533) + ":";
  auto* label = new wxStaticText(home, wxID_ANY, addressLabel);
  // A label has no command, so it is noted with 0 and doesn't go through AddControl. The address
  // field after it is then noted without a caption of its own.
  Note(Kind::kLabel, 0, addressLabel, "Options/Home Page");
  homeColumn->Add(label, 0, wxALL, 2);
  auto* homeEdit =
      new wxTextCtrl(home, wxID_ANY, homePage, wxDefaultPosition, wxSize(200, -1), wxTE_PROCESS_ENTER);
  // The command goes out on Enter only; an address that is typed and left there sends nothing.
  homeEdit->Bind(wxEVT_TEXT_ENTER, [this](wxCommandEvent&) { PostCommand(frame_, ID_EDIT_HOME_PAGE); });
  AddControl(homeEdit, Kind::kEdit, ID_EDIT_HOME_PAGE, wxString(), "Options/Home Page");
  homeColumn->Add(homeEdit, 0, wxALL, 2);
  homeRow->Add(homeColumn, 0);
  wxRibbonButtonBar* useCurrent = AddButtonBar(home, "Options/Home Page");
  AddButton(useCurrent, ID_USE_CURRENT_PAGE, 534, -1, "Options/Home Page");
  homeRow->Add(useCurrent, 0);
  home->SetSizer(homeRow);

  auto* setup = new CQVRibbonPanel(options, wxID_ANY, utl::LoadString(535), panelIcon);
  wxRibbonButtonBar* setupButtons = AddButtonBar(setup, "Options/Options");
  AddButton(setupButtons, ID_OPTIONS, 536, 17, "Options/Options");

  auto* help = new CQVRibbonPanel(options, wxID_ANY, utl::LoadString(537), panelIcon);
  wxRibbonButtonBar* helpButtons = AddButtonBar(help, "Options/Help");
  AddButton(helpButtons, ID_SHOW_HELP, 538, 18, "Options/Help");
  AddButton(helpButtons, ID_APP_ABOUT, 539, 19, "Options/Help");
  AddButton(helpButtons, ID_FEEDBACK, 540, 20, "Options/Help");
}

// Makes the row with the mode buttons, zoom, address bar and Go. As in the quick access row, its
// buttons have no handler here, while the zoom list posts its command itself.
void CMainRibbon::BuildStrip(wxWindow* frame) {
  strip_ = new wxPanel(frame, wxID_ANY);
  auto* row = new wxBoxSizer(wxHORIZONTAL);
  const struct {
    int id;
    unsigned int caption;
  } modes[] = {{ID_WORKSPACE_DESIGN, 541}, {ID_WORKSPACE_VIEW, 542}, {ID_WORKSPACE_COMPARE, 543}};
  for (const auto& mode : modes) {
    const wxString caption = utl::LoadString(mode.caption);
    auto* button = new CExMFCRibbonButton(strip_, mode.id, caption);
    AddControl(button, Kind::kStripButton, mode.id, caption, "TabRow");
    row->Add(button, 0, wxALIGN_CENTER_VERTICAL);
  }
  for (int i = 0; i < 2; ++i) {
    auto* spacer = new CExMFCRibbonButton(strip_);
    // The spacers are buttons without a command that take up room but aren't drawn. They are noted
    // with id 0 and can't be found by command.
    spacer->SetDrawn(false);
    Note(Kind::kSpacer, 0, wxString(), "TabRow");
    row->Add(spacer, 0, wxALIGN_CENTER_VERTICAL);
  }
  const wxString zooms[] = {"50%", "100%", "200%"};
  auto* zoom =
      new wxComboBox(strip_, wxID_ANY, "100%", wxDefaultPosition, wxSize(96, -1), 3, zooms, wxCB_READONLY);
  // Index 1 is "100%" in the list above; reordering the zooms means changing this number too.
  zoom->SetSelection(1);
  zoom->Bind(wxEVT_COMBOBOX, [this](wxCommandEvent&) { PostCommand(frame_, ID_ZOOM); });
  AddControl(zoom, Kind::kCombo, ID_ZOOM, wxString(), "TabRow");
  row->Add(zoom, 0, wxALIGN_CENTER_VERTICAL | wxLEFT | wxRIGHT, 2);
  addressBar_ = new CRibbonAddressBar(strip_, ID_ADDRESS_BAR, 700);
  AddControl(addressBar_, Kind::kCombo, ID_ADDRESS_BAR, wxString(), "TabRow");
  row->Add(addressBar_, 0, wxALIGN_CENTER_VERTICAL);
  // May be a null bitmap if the theme lacks the picture. It isn't replaced by a blank one, since
  // this button shows a caption as well.
  const wxBitmap goIcon = RibbonImage(1, 16);
  go_ = new CExMFCRibbonButton(strip_, ID_GO, utl::LoadString(544), goIcon);
  AddControl(go_, Kind::kStripButton, ID_GO, utl::LoadString(544), "TabRow");
  row->Add(go_, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 2);
  strip_->SetSizer(row);
}

// Finds what AddControl filed, plus the File button and the spin buttons under their shifted keys.
// For a ribbon button the result is null; FindButtonBar serves those.
wxWindow* CMainRibbon::FindControl(int commandId) const {
  const auto found = controls_.find(commandId);
  return found == controls_.end() ? nullptr : found->second;
}

// Null for an unknown command and also for one whose button a rebuild took away. Going from mode 1
// to mode 0, for instance, leaves the entry of ID_IMPORT in the map with a null bar. Don't keep
// the pointer over a RebuildPanels, which destroys the bars of the three panels.
wxRibbonButtonBar* CMainRibbon::FindButtonBar(int commandId) const {
  const auto found = buttonBars_.find(commandId);
  return found == buttonBars_.end() ? nullptr : found->second;
}

// Captions by position, matching GetPanelButtons. A panel that FillPanel never filled gives a
// shared empty list, so the returned reference is valid in either case.
const std::vector<wxString>& CMainRibbon::GetPanelCaptions(wxRibbonPanel* panel) const {
  static const std::vector<wxString> none;
  const auto found = panelCaptions_.find(panel);
  return found == panelCaptions_.end() ? none : found->second;
}

// Commands in the order shown, with 0 for a separator. The next FillPanel of the panel rewrites
// the list in place, so copy it if it has to last.
const std::vector<int>& CMainRibbon::GetPanelButtons(wxRibbonPanel* panel) const {
  static const std::vector<int> none;
  const auto found = panelButtons_.find(panel);
  return found == panelButtons_.end() ? none : found->second;
}

// Searches the rebuilt panels first, because engine names exist only there, then the fixed
// elements, where the first one noted with the command wins. An unknown command gives an empty
// string.
wxString CMainRibbon::CaptionOf(int commandId) const {
  for (const auto& panel : panelButtons_) {
    const std::vector<wxString>& captions = GetPanelCaptions(panel.first);
    for (size_t i = 0; i < panel.second.size() && i < captions.size(); ++i)
      if (panel.second[i] == commandId) return captions[i];
  }
  for (const Element& element : elements_)
    if (element.commandId == commandId) return element.caption;
  return wxString();
}

// Adds a line for each tab, button and control that is on screen, with its position relative to
// the frame, its size and its caption. Things on a hidden page are left out, so switching pages
// changes the text. Before Build the result is empty.
wxString CMainRibbon::DescribeLayout() const {
  wxString text;
  if (frame_ == nullptr || ribbon_ == nullptr) return text;
  for (size_t index = 0; index < ribbon_->GetPageCount(); ++index) {
    const wxRect tab = ribbon_->GetPageTabRect(index);
    if (!tab.IsEmpty() && ribbon_->IsShownOnScreen())
      AddLine(text, "tab", static_cast<int>(index), InFrame(ribbon_, tab.GetTopLeft(), frame_), tab.GetSize(),
              ribbon_->GetPage(index)->GetLabel());
  }
  for (const auto& entry : buttonBars_) {
    wxRibbonButtonBar* bar = entry.second;
    // A null bar is a command whose button FillPanel removed; the entry stays in the map and has
    // to be passed over.
    if (bar == nullptr || !bar->IsShownOnScreen()) continue;
    const wxRect button = bar->GetItemRect(entry.first);
    AddLine(text, "button", entry.first, InFrame(bar, button.GetTopLeft(), frame_), button.GetSize(),
            CaptionOf(entry.first));
  }
  if (quickAccess_ != nullptr && quickAccess_->IsShownOnScreen()) {
    for (const wxWindow* child : quickAccess_->GetChildren()) {
      const auto* button = dynamic_cast<const CExMFCRibbonButton*>(child);
      if (button == nullptr || !button->IsShown()) continue;
      AddLine(text, "quick", button->GetCommandId(), InFrame(button, wxPoint(), frame_), button->GetSize(),
              CaptionOf(button->GetCommandId()));
    }
  }
  for (const auto& entry : controls_) {
    const wxWindow* control = entry.second;
    // The File button is in controls_ too, but was already reported among the quick access
    // buttons, so that parent is skipped here.
    if (control == nullptr || control->GetParent() == quickAccess_ || !control->IsShownOnScreen()) continue;
    AddLine(text, "control", entry.first, InFrame(control, wxPoint(), frame_), control->GetSize(),
            CaptionOf(entry.first));
    const auto* button = dynamic_cast<const CExMFCRibbonButton*>(control);
    // A checked button gets this line in addition to its "control" line, so its state shows
    // without changing the format of the other.
    if (button != nullptr && button->IsChecked())
      AddLine(text, "checked", entry.first, InFrame(control, wxPoint(), frame_), control->GetSize(),
              CaptionOf(entry.first));
  }
  DescribeWebTools(text, frame_, frame_);
  // The status bar's validation pane, by its command, with its text.
  if (const auto* status = FindStatusBar(frame_)) {
    const CExMFCRibbonStatusBarPane* pane = status->GetValidationPane();
    if (pane != nullptr && pane->GetShown() && pane->IsShownOnScreen())
      AddLine(text, "status", ID_VALIDATE_PAGE, InFrame(pane, wxPoint(), frame_), pane->GetSize(),
              layout_report::OneLine(pane->GetText()));
  }
  return text;
}

// Starts the reporting, or only changes the path if it already runs. It does nothing before Build,
// when there is no frame to bind to, or with an empty path.
void CMainRibbon::ReportLayoutTo(const wxString& path) {
  if (frame_ == nullptr || path.empty()) return;
  // An earlier path means the idle handler is bound. It reads reportPath_ on each run, so a second
  // binding would only do the work twice.
  const bool bound = !reportPath_.empty();
  reportPath_ = path;
  if (bound) return;
  frame_->Bind(wxEVT_IDLE, [this](wxIdleEvent& event) {
    // Lets other idle handlers, wx's own among them, run as well.
    event.Skip();
    const wxString text = DescribeLayout();
    // Idle events come often; comparing with the last text written keeps the file untouched while
    // the layout stays the same.
    if (text == reported_) return;
    const std::string target = reportPath_.utf8_string();
    // The text goes to a file beside the target, which then takes its name. On POSIX systems
    // rename replaces the target in one step, so a reader sees either the old report or the new
    // one, never half of it.
    const std::string fresh = target + ".new";
    {
      // The stream lives in its own block so that it is flushed and closed before the rename.
      std::ofstream out(fresh, std::ios::binary | std::ios::trunc);
      out << text.utf8_string();
      if (!out) return;
    }
    // The text counts as reported only once the rename has worked. After a failure here or in
    // writing, reported_ still differs, and the next idle event tries again.
    if (std::rename(fresh.c_str(), target.c_str()) == 0) reported_ = text;
  });
}

// Replaces a panel's contents with one button bar per non-empty group and a separator between
// bars. It keeps two parallel lists: two engines followed by the image button give the commands
// {first, second, 0, ID_IMAGE_PANE} and the captions {name, name, "|", name}. Each push to one
// list needs its counterpart in the other.
void CMainRibbon::FillPanel(wxRibbonPanel* panel, const std::vector<std::vector<Engine>>& groups) {
  // Must come before DestroyChildren: GetParent is asked of bars that still exist, and afterwards
  // the map would hold pointers to destroyed windows.
  for (auto& entry : buttonBars_) {
    if (entry.second != nullptr && entry.second->GetParent() == panel) entry.second = nullptr;
  }
  panel->DestroyChildren();
  std::vector<int>& commands = panelButtons_[panel];
  commands.clear();
  std::vector<wxString>& captions = panelCaptions_[panel];
  captions.clear();
  wxSizer* sizer = panel->GetSizer();
  // False because the windows were already destroyed above; only what is left in the sizer itself,
  // if anything, is dropped.
  sizer->Clear(false);
  bool first = true;
  for (const std::vector<Engine>& group : groups) {
    // An empty group adds neither bar nor separator. Without engines, the image button of mode 0
    // thus stands alone, with no line before it.
    if (group.empty()) continue;
    if (!first) {
      // The separator: a thin line between two button bars.
      sizer->Add(new wxStaticLine(panel, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxLI_VERTICAL), 0,
                 wxEXPAND | wxTOP | wxBOTTOM, 4);
      commands.push_back(0);
      captions.push_back("|");
    }
    first = false;
    wxRibbonButtonBar* bar = AddButtonBar(panel, wxString());
    for (const Engine& button : group) {
      const wxBitmap large = OrBlank(button.large, 32);
      const wxBitmap small = OrBlank(button.small, 16);
      bar->AddButton(button.commandId, button.name, large, small, MakeDisabledRibbonImage(large),
                     MakeDisabledRibbonImage(small), KindOf(button.commandId), ToolTipOf(button.commandId));
      // Shown large, with the 32-pixel picture, whatever room the panel has.
      bar->SetButtonMinSizeClass(button.commandId, wxRIBBON_BUTTONBAR_BUTTON_LARGE);
      buttonBars_[button.commandId] = bar;
      commands.push_back(button.commandId);
      captions.push_back(button.name);
    }
    // Each bar is realized after its last button, since its layout and size are worked out from
    // the buttons it has.
    bar->Realize();
    sizer->Add(bar, 0);
  }
}

// Fills the three Home panels for a mode: 0 has the image pane and web tool buttons, 1 has both
// source code and import, and any other value has import without source code. The caller supplies
// the engines; the remaining buttons are fixed. Build must have made the panels.
void CMainRibbon::RebuildPanels(int mode, const std::vector<Engine>& engines) {
  auto fixed = [](int id, unsigned int caption, int image) {
    Engine button;
    button.commandId = id;
    // A caption id of 0 stands for the literal "Import", as there is no string to load for it.
    button.name = caption == 0 ? wxString("Import") : utl::LoadString(caption);
    button.large = RibbonImage(image, 32);
    button.small = RibbonImage(image, 16);
    return button;
  };
  const Engine image = fixed(ID_IMAGE_PANE, 632, 5);
  const Engine webTool = fixed(ID_WEB_TOOL, 522, 6);
  const Engine editor = fixed(ID_EDITOR, 524, 14);
  const Engine source = fixed(ID_SOURCE_CODE, 523, 11);
  const Engine import = fixed(ID_IMPORT, 0, 12);
  switch (mode) {
    case 0:
      // The inner braces are the groups: engines and the image button are two, parted by a line,
      // while the web tool and editor in the next call are one group and share a bar.
      FillPanel(browsers_, {engines, {image}});
      FillPanel(tools_, {{webTool, editor}});
      FillPanel(page_, {{source}});
      break;
    case 1:
      FillPanel(browsers_, {engines});
      FillPanel(tools_, {{editor}});
      FillPanel(page_, {{source, import}});
      break;
    default:
      FillPanel(browsers_, {engines});
      FillPanel(tools_, {{editor}});
      FillPanel(page_, {{import}});
      break;
  }
  // Only the page holding the three panels changed: it alone is laid out
  // again (the other pages and the tabs keep their layout).
  if (auto* home = wxDynamicCast(browsers_->GetParent(), wxRibbonPage)) {
    home->Realize();
  } else {
    // Taken only if the panel's parent is not a ribbon page; the whole ribbon is then laid out
    // instead.
    ribbon_->Realize();
  }
  ribbon_->Layout();
  // The ribbon sits in a sizer along with the other rows, so the frame is laid out last, after the
  // ribbon's own layout.
  if (frame_ != nullptr) frame_->Layout();
}
