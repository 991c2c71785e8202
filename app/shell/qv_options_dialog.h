#pragma once

// The Options dialog: a tree of pages on the left ("General", "Workspace",
// "Editor", "Plugins" and, when the document engine asks for it, "Debug"),
// the shown page's caption over the page, and OK, Cancel and Apply.
//
//   CQVOptionsDialog dialog(mainFrame);
//   dialog.ShowModal();
//
// A page's window is made the first time it is selected (the first item is
// selected as the dialog opens). Apply, and OK before closing, copy the
// pages that were shown into the targets, in this order: General (home page
// with its scheme and host lower-cased, start-up choice; then
// WM_QV_HOMEPAGECHANGED is posted to the main frame, which shows the home
// page and saves config.ini), Workspace (SameUri, DefaultWorkspace; posts
// WM_QV_HOMEPAGECHANGED again; the validation service's address and whether
// local pages are validated go to the profile), Editor (the three switches and the path;
// the open editor applies the line numbers), Plugins (each row's box to the
// record of the same index), Debug (the engine's debug entries). Pages never
// shown leave their settings alone. Apply is disabled at the start and
// after every Apply, and enabled by the pages' changes. Cancel, the close
// box and Escape anywhere in the dialog close it without applying; what an
// earlier Apply stored stays.
//
// User-interface thread only.

#include <wx/dialog.h>

#include <vector>

#include "app/shell/qv_property_page_editor.h"
#include "halcyne/settings.h"

class CPropertyStatic;
class CQVOptionsPage;
class CQVProfile;
class CQVPropertyPageDebug;
class CQVPropertyPageEditor;
class CQVPropertyPageGeneral;
class CQVPropertyPagePlugins;
class CQVPropertyPageWorkspace;
class PluginManagerHolder;
class wxTreeCtrl;
class wxTreeEvent;
struct EditorFrameHolder;
struct GeneralSettings;

constexpr int IDC_OPTIONS_TREE = 1300;
constexpr int IDC_OPTIONS_PAGE_AREA = 1302;
constexpr int IDC_OPTIONS_CAPTION = 1303;

class CQVOptionsDialog : public wxDialog {
 public:
  // What the dialog reads and changes.
  struct Targets {
    GeneralSettings* settings = nullptr;
    PluginManagerHolder* plugins = nullptr;
    // Null without the Debug page.
    settings::DebugSettings* debug = nullptr;
    EditorFrameHolder* editor = nullptr;
    // The page validation's settings ("Settings\WebTool"); null: the
    // Workspace page leaves them alone.
    CQVProfile* profile = nullptr;
    // The Editor page's choice of a program; a file dialog when empty.
    CQVPropertyPageEditor::FileChooser chooseFile;
    // The program's own: the process-wide settings, plugin records, editor
    // holder and profile, and the engine's debug settings when
    // settings::show_debug_settings is set.
    static Targets Program();
  };

  explicit CQVOptionsDialog(wxWindow* mainFrame, Targets targets = Targets::Program());
  ~CQVOptionsDialog() override;

  // Copies the shown pages into the targets (see the header comment) and
  // disables Apply.
  void Apply();

  // The pages, in tree order; their windows exist once shown.
  struct Entry {
    CQVOptionsPage* page;
    wxString caption;
  };
  const std::vector<Entry>& GetPages() const { return pages_; }
  CQVPropertyPageGeneral* GetGeneralPage() const { return general_; }
  CQVPropertyPageWorkspace* GetWorkspacePage() const { return workspace_; }
  CQVPropertyPageEditor* GetEditorPage() const { return editor_; }
  CQVPropertyPagePlugins* GetPluginsPage() const { return plugins_; }
  CQVPropertyPageDebug* GetDebugPage() const { return debug_; }
  wxTreeCtrl* GetTree() const { return tree_; }
  CPropertyStatic* GetCaption() const { return caption_; }

 private:
  void AddPage(CQVOptionsPage* page, const wxString& caption);
  void ShowPage(const Entry& entry, bool show);
  void OnSelectionChanged(wxTreeEvent& event);
  void OnOk(wxCommandEvent& event);
  void OnApply(wxCommandEvent& event);
  void OnCancel(wxCommandEvent& event);
  void OnCloseWindow(wxCloseEvent& event);
  void OnCharHook(wxKeyEvent& event);

  wxWindow* mainFrame_;
  Targets targets_;
  CQVPropertyPageGeneral* general_ = nullptr;
  CQVPropertyPageWorkspace* workspace_ = nullptr;
  CQVPropertyPageEditor* editor_ = nullptr;
  CQVPropertyPagePlugins* plugins_ = nullptr;
  CQVPropertyPageDebug* debug_ = nullptr;
  std::vector<Entry> pages_;
  wxTreeCtrl* tree_ = nullptr;
  CPropertyStatic* caption_ = nullptr;
  wxSizer* pageArea_ = nullptr;
  bool focusGiven_ = false;
};
