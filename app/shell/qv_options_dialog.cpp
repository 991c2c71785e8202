/*
 * Puts the option pages behind a tree and copies their values into the program's settings on OK or
 * Apply. The constructor makes the page objects without windows; selecting a tree item leads
 * through OnSelectionChanged to ShowPage, which creates a page's window when it is first needed.
 * Apply reads back only pages whose window exists, so a page the user never opened leaves its
 * settings alone. The objects named in Targets are used through pointers and must outlive the
 * dialog; settings and plugins must be set, while debug, editor and profile may be null.
 */
#include "app/shell/qv_options_dialog.h"

#include <wx/button.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/treectrl.h>

#include "app/controls/property_static.h"
#include "app/editor/editor_frame.h"
#include "app/editor/editor_frame_holder.h"
#include "app/editor/editor_tabbed_view.h"
#include "app/shell/app_singletons.h"
#include "app/shell/general_settings.h"
#include "app/shell/plugin_manager_holder.h"
#include "app/shell/qv_profile.h"
#include "app/shell/qv_property_page_debug.h"
#include "app/shell/qv_property_page_general.h"
#include "app/shell/qv_property_page_plugins.h"
#include "app/shell/qv_property_page_workspace.h"
#include "app/utl/main_frame_messages.h"
#include "app/utl/private_message.h"
#include "app/utl/string_table.h"
#include "app/webtools/document_size_limit.h"
#include "app/webtools/page_validation.h"

namespace {

// The button-face colour as a COLORREF (0x00BBGGRR).
std::uint32_t ButtonFace() {
  const wxColour face = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE);
  // For example red 0xD4, green 0xD0 and blue 0xC8 give 0x00C8D0D4.
  return static_cast<std::uint32_t>(face.Red()) | static_cast<std::uint32_t>(face.Green()) << 8 |
         static_cast<std::uint32_t>(face.Blue()) << 16;
}

// A tree item's page, by its place in the dialog's list.
class PageItem : public wxTreeItemData {
 public:
  // The tree control owns the object once it is attached to an item and deletes it with that item.
  explicit PageItem(std::size_t index) : index(index) {}
  std::size_t index;
};

}  // namespace

CQVOptionsDialog::Targets CQVOptionsDialog::Targets::Program() {
  Targets targets;
  targets.settings = &GetGeneralSettings();
  targets.plugins = &GetPluginManagerHolder();
  // A null debug target leaves the Debug page out of the dialog altogether.
  targets.debug = settings::show_debug_settings ? &settings::get_debug_settings() : nullptr;
  targets.editor = &GetEditorFrameHolder();
  targets.profile = &GetAppProfile();
  return targets;
}

CQVOptionsDialog::CQVOptionsDialog(wxWindow* mainFrame, Targets targets)
    : wxDialog(mainFrame, wxID_ANY, "Options", wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE),
      mainFrame_(mainFrame),
      targets_(std::move(targets)) {
  general_ = new CQVPropertyPageGeneral(*targets_.settings);
  AddPage(general_, utl::LoadString(609));
  workspace_ = new CQVPropertyPageWorkspace(*targets_.settings, targets_.profile);
  AddPage(workspace_, utl::LoadString(669));
  editor_ = new CQVPropertyPageEditor(*targets_.settings, targets_.chooseFile);
  AddPage(editor_, utl::LoadString(610));
  plugins_ = new CQVPropertyPagePlugins(*targets_.plugins);
  AddPage(plugins_, utl::LoadString(611));
  if (targets_.debug != nullptr) {
    debug_ = new CQVPropertyPageDebug(*targets_.debug);
    AddPage(debug_, "Debug");
  }

  tree_ =
      new wxTreeCtrl(this, IDC_OPTIONS_TREE, wxDefaultPosition, wxSize(160, -1),
                     wxTR_HAS_BUTTONS | wxTR_LINES_AT_ROOT | wxTR_HIDE_ROOT | wxTR_SINGLE | wxBORDER_SUNKEN);
  caption_ = new CPropertyStatic(this, IDC_OPTIONS_CAPTION, wxEmptyString, wxDefaultPosition, wxSize(-1, 26));
  caption_->faceName = "Arial";
  caption_->fontHeight = 16;
  caption_->fontWeight = 400;
  caption_->textColor = ButtonFace();

  pageArea_ = new wxBoxSizer(wxVERTICAL);
  pageArea_->SetMinSize(wxSize(470, 330));
  auto* right = new wxBoxSizer(wxVERTICAL);
  // A sizer without a shown window counts as hidden, its least size with it:
  // the column asks for the pages' room as well, so that the dialog is
  // never made too small for them (the toolkit would then squeeze the
  // tree's scroll bars below nothing).
  right->SetMinSize(wxSize(470, caption_->GetMinSize().GetHeight() + 6 + 330));
  // The 6 is also counted in the column's least height above: a caption 26 high gives 26 + 6 + 330
  // = 362. Change both together.
  right->Add(caption_, 0, wxEXPAND | wxBOTTOM, 6);
  right->Add(pageArea_, 1, wxEXPAND);
  auto* body = new wxBoxSizer(wxHORIZONTAL);
  body->Add(tree_, 0, wxEXPAND | wxRIGHT, 8);
  body->Add(right, 1, wxEXPAND);

  auto* ok = new wxButton(this, IDC_OPTIONS_OK, "OK");
  auto* buttons = new wxBoxSizer(wxHORIZONTAL);
  buttons->AddStretchSpacer();
  buttons->Add(ok, 0, wxLEFT, 6);
  buttons->Add(new wxButton(this, IDC_OPTIONS_CANCEL, "Cancel"), 0, wxLEFT, 6);
  buttons->Add(new wxButton(this, IDC_OPTIONS_APPLY, "Apply"), 0, wxLEFT, 6);
  ok->SetDefault();

  auto* top = new wxBoxSizer(wxVERTICAL);
  top->Add(body, 1, wxEXPAND | wxALL, 10);
  top->Add(buttons, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 10);
  SetSizerAndFit(top);

  // The tree: one item per page, all top-level, in the order added.
  const wxTreeItemId root = tree_->AddRoot(wxEmptyString);
  // Each item keeps its page's index in pages_, so every page must be added before this loop and
  // the order must not change afterwards.
  for (std::size_t i = 0; i < pages_.size(); ++i)
    tree_->AppendItem(root, pages_[i].caption, -1, -1, new PageItem(i));
  FindWindow(IDC_OPTIONS_APPLY)->Disable();

  // Must be bound before the first item is selected below, because that selection's event is what
  // creates and shows the first page.
  tree_->Bind(wxEVT_TREE_SEL_CHANGED, &CQVOptionsDialog::OnSelectionChanged, this);
  Bind(wxEVT_BUTTON, &CQVOptionsDialog::OnOk, this, IDC_OPTIONS_OK);
  Bind(wxEVT_BUTTON, &CQVOptionsDialog::OnCancel, this, IDC_OPTIONS_CANCEL);
  Bind(wxEVT_BUTTON, &CQVOptionsDialog::OnApply, this, IDC_OPTIONS_APPLY);
  Bind(wxEVT_CLOSE_WINDOW, &CQVOptionsDialog::OnCloseWindow, this);
  Bind(wxEVT_CHAR_HOOK, &CQVOptionsDialog::OnCharHook, this);

  // The first page shows as the dialog opens, with the keyboard once the
  // dialog is first active (the toolkit gives its first control, the tree,
  // the focus when the window is activated).
  wxTreeItemIdValue cookie;
  const wxTreeItemId first = tree_->GetFirstChild(root, cookie);
  if (first.IsOk()) tree_->SelectItem(first);
  Bind(wxEVT_ACTIVATE, [this](wxActivateEvent& event) {
    event.Skip();
    // Only the first activation moves the focus; when the user comes back from another window, it
    // stays where it was.
    if (!event.GetActive() || focusGiven_) return;
    focusGiven_ = true;
    // Deferred so that the page gets the focus after the toolkit has given it to the tree. The
    // test for a shown page covers a selection that changed in the meantime.
    CallAfter([this] {
      if (!pages_.empty() && pages_.front().page->IsShown()) pages_.front().page->SetFocus();
    });
  });
  // The dialog takes the size its first page needs before it is placed in
  // the middle of the main window.
  GetSizer()->SetSizeHints(this);
  CentreOnParent();
}

// Deleting a page that has a window here as well would destroy it twice, since the window is a
// child of the dialog.
CQVOptionsDialog::~CQVOptionsDialog() {
  // Pages whose window exists go with the dialog's children; the others
  // are plain objects.
  for (Entry& entry : pages_)
    if (!entry.page->IsCreated()) delete entry.page;
}

void CQVOptionsDialog::AddPage(CQVOptionsPage* page, const wxString& caption) {
  pages_.push_back(Entry{page, caption});
}

// Shows or hides one page. A window is created with the size the page area has at that moment and
// then joins its sizer. When creation fails, nothing else changes here, and the next selection of
// the item tries again as long as the page still counts as not created.
void CQVOptionsDialog::ShowPage(const Entry& entry, bool show) {
  CQVOptionsPage* page = entry.page;
  if (!page->IsCreated()) {
    if (!page->CreatePage(this, pageArea_->GetSize())) return;
    pageArea_->Add(page, 1, wxEXPAND);
  }
  pageArea_->Show(page, show);
  // Emptied in both cases, so after a page is hidden no caption stays behind if the next page
  // cannot be created.
  caption_->SetLabel(wxEmptyString);
  if (show) {
    // The page needs its place and size from the sizer before it takes the focus.
    Layout();
    page->SetFocus();
    caption_->SetLabel(entry.caption);
  }
}

void CQVOptionsDialog::OnSelectionChanged(wxTreeEvent& event) {
  auto* next = dynamic_cast<PageItem*>(tree_->GetItemData(event.GetItem()));
  if (next == nullptr) return;
  const wxTreeItemId previousItem = event.GetOldItem();
  // The first selection has no old item to hide. The old page is hidden before the new one is
  // shown; in the other order the hiding would clear the new caption.
  if (previousItem.IsOk()) {
    if (auto* previous = dynamic_cast<PageItem*>(tree_->GetItemData(previousItem)))
      ShowPage(pages_[previous->index], false);
  }
  ShowPage(pages_[next->index], true);
}

// Shared by OK and Apply. Each block first asks whether its page has a window, because the values
// are taken from the page and not from the settings.
void CQVOptionsDialog::Apply() {
  GeneralSettings& settings = *targets_.settings;
  if (general_->IsCreated()) {
    settings.HomePage = general_->GetHomePage();
    settings.Startup = general_->GetStartup();
    utl::PostPrivateMessage(mainFrame_, utl::WM_QV_HOMEPAGECHANGED);
  }
  if (workspace_->IsCreated()) {
    settings.SameUri = workspace_->GetSameUri();
    settings.DefaultWorkspace = workspace_->GetDefaultWorkspace(settings.DefaultWorkspace);
    // The same message is posted for the general page, so the main frame gets it twice when both
    // pages have been opened.
    utl::PostPrivateMessage(mainFrame_, utl::WM_QV_HOMEPAGECHANGED);
    if (targets_.profile != nullptr) {
      targets_.profile->WriteProfileString(kValidatorSettingsSection, kValidatorAddressEntry,
                                           workspace_->GetValidatorAddress());
      targets_.profile->WriteProfileInt(kValidatorSettingsSection, kValidateLocalPagesEntry,
                                        workspace_->GetValidateLocalPages());
      targets_.profile->WriteProfileInt(kValidatorSettingsSection, kDocumentSizeLimitEntry,
                                        workspace_->GetDocumentSizeLimit());
    }
    // Outside the profile test on purpose of effect: the limit is applied even when there is no
    // profile to store it in.
    ApplyDocumentSizeLimit(workspace_->GetDocumentSizeLimit());
  }
  if (editor_->IsCreated()) {
    settings.EditorEmptyDocument = editor_->GetEmptyDocument();
    settings.EditorLineNumbers = editor_->GetLineNumbers();
    settings.ExternalEditor = editor_->GetExternalEditor();
    settings.ExternalEditorPath = editor_->GetExternalEditorPath();
    // The editor frame may not exist. When it does, the call comes after the new setting is
    // stored, since ApplyLineNumbers is passed no value.
    if (targets_.editor != nullptr && targets_.editor->frame != nullptr)
      targets_.editor->frame->GetTabbedView()->ApplyLineNumbers();
  }
  if (plugins_->IsCreated()) {
    // Rows and plugin records are matched by position. Both counts bound the loop, so with 5 rows
    // and 3 records only records 0 to 2 are set.
    for (std::size_t row = 0; row < plugins_->GetRowCount() && row < targets_.plugins->GetRecordCount();
         ++row)
      targets_.plugins->SetRecordEnabled(row, plugins_->GetEnabled(row));
  }
  // debug_ is null when the dialog was made without a debug target.
  if (debug_ != nullptr && debug_->IsCreated()) debug_->WriteBack();
  FindWindow(IDC_OPTIONS_APPLY)->Disable();
}

void CQVOptionsDialog::OnOk(wxCommandEvent&) {
  Apply();
  EndDialog(IDC_OPTIONS_OK);
}

void CQVOptionsDialog::OnApply(wxCommandEvent&) {
  Apply();
}

// Settings stored by an earlier Apply stay stored; Cancel just leaves out a further one.
void CQVOptionsDialog::OnCancel(wxCommandEvent&) {
  EndDialog(IDC_OPTIONS_CANCEL);
}

// Handled without Skip, so the dialog ends with the same result as Cancel instead of going through
// the toolkit's default closing.
void CQVOptionsDialog::OnCloseWindow(wxCloseEvent&) {
  EndDialog(IDC_OPTIONS_CANCEL);
}

// The toolkit offers a key to this hook before the focused control sees it, so Escape also works
// from inside a text field. Close then leads to OnCloseWindow.
void CQVOptionsDialog::OnCharHook(wxKeyEvent& event) {
  if (event.GetKeyCode() == WXK_ESCAPE) {
    // Anywhere in the dialog, a page's controls included: closes like
    // Cancel, after the key is handled.
    CallAfter([this] { Close(); });
    // Returning without Skip uses the key up; no control receives the Escape.
    return;
  }
  // Every other key has to be passed on, or the controls would get no keyboard input.
  event.Skip();
}
