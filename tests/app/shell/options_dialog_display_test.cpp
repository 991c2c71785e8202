// The Options dialog as a person meets it, on the private display with its
// window manager, over a test main window that saves config.ini on
// WM_QV_HOMEPAGECHANGED as the main frame does: driven with real clicks and
// keys; checked on the settings, the plugin records, the document engine's
// debug entries, config.ini and the screen. Screenshots of each page are
// written to the build's tests/screenshots folder.

#include <gtk/gtk.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/filename.h>
#include <wx/image.h>
#include <wx/listctrl.h>
#include <wx/radiobut.h>
#include <wx/renderer.h>
#include <wx/spinctrl.h>
#include <wx/textctrl.h>
#include <wx/treectrl.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/controls/ex_edit.h"
#include "app/controls/ex_property_grid_ctrl.h"
#include "app/controls/property_static.h"
#include "app/controls/static_edit.h"
#include "app/editor/editor_frame.h"
#include "app/editor/editor_frame_holder.h"
#include "app/editor/editor_host.h"
#include "app/editor/editor_tabbed_view.h"
#include "app/editor/qv_editor_view.h"
#include "app/shell/app_singletons.h"
#include "app/shell/general_settings.h"
#include "app/shell/plugin_manager_holder.h"
#include "app/shell/qv_options_dialog.h"
#include "app/shell/qv_profile.h"
#include "app/shell/qv_property_page_debug.h"
#include "app/shell/qv_property_page_editor.h"
#include "app/shell/qv_property_page_general.h"
#include "app/shell/qv_property_page_plugins.h"
#include "app/shell/qv_property_page_workspace.h"
#include "app/shell/settings_file.h"
#include "app/utl/main_frame_messages.h"
#include "app/utl/module_text.h"
#include "app/utl/private_message.h"
#include "app/webtools/document_size_limit.h"
#include "app/webtools/page_validation.h"
#include "app/workspaces/context.h"
#include "tests/support/temp_dir.h"
#include "tests/support/window_capture.h"
#include "tests/support/wx_display_test.h"
#include "tests/support/xdo.h"

namespace {

using qv_test::DisplayTest;

// Reads the whole file as raw bytes, line ends included. A file that cannot be opened gives an
// empty string and no error, so a caller that looks for text in it finds nothing.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// Three plugins, the second switched off, in the process's plugin holder
// (the test process has no plugins of its own).
void AddThreePlugins() {
  // The holder belongs to the process and outlives a single test. The count check keeps repeated
  // calls from adding the three again, so records 0, 1 and 2 stay the ones the tests address by
  // index.
  PluginManagerHolder& holder = GetPluginManagerHolder();
  if (holder.GetRecordCount() != 0) return;
  holder.AddRecordForTest({1, "webkit.so", "WebKit", "Real engine"});
  holder.AddRecordForTest({0, "testengine.so", "Test", "Test engine"});
  holder.AddRecordForTest({1, "other.so", "Other", "Third engine"});
}

// Answers a pointer into the given settings, so a test can change the engine's own entry in place;
// nullptr when no entry has that name. The first of several equal names wins.
settings::DebugEntry* DebugEntryNamed(settings::DebugSettings& debug, const wxString& name) {
  for (settings::DebugEntry& entry : debug)
    if (utl::ToWxString(entry.name) == name) return &entry;
  return nullptr;
}

// Ties the dialog to a small stand-alone program: the dialog edits settings_, the plugin holder,
// profile_ and the editor in editorHolder_, then tells main_ by private message, and main_ has
// config_ write config.ini into dir_. saves_ counts those messages, which is how the tests tell
// one save from two. A test sets settings_ before Open(), acts with clicks and keys, waits with
// Pump, and then looks at the stored values.
class OptionsDialogTest : public DisplayTest {
 protected:
  void SetUp() override {
    DisplayTest::SetUp();
    // A fatal failure in the base's SetUp returns from that function alone, so without this check
    // the rest would run with no display.
    if (HasFatalFailure()) return;
    wxInitAllImageHandlers();
    // Check marks appear at once, not through the theme's transitions.
    g_object_set(gtk_settings_get_default(), "gtk-enable-animations", FALSE, nullptr);
    AddThreePlugins();
    // The switches are set anew for each test because the holder keeps what an earlier test's OK
    // stored: record 1 off, records 0 and 2 on.
    for (std::size_t i = 0; i < 3; ++i) GetPluginManagerHolder().SetRecordEnabled(i, i == 1 ? 0 : 1);
    settings_.HomePage = "file:///home/me/Site/Index.html";
    settings_.Startup = 1;
    settings_.SameUri = 0;
    settings_.DefaultWorkspace = 1;
    settings_.EditorLineNumbers = 1;
    // The restricted plugins are passed as a function, not a list, so they can be asked for at the
    // time of a save and reflect the records as the dialog left them.
    config_ = std::make_unique<SettingsFile>(
        settings_, CQVContext::Instance(), [] { return GetPluginManagerHolder().GetRestrictedPlugins(); },
        wxString::FromUTF8(dir_.file("config.ini")));
    main_ = NewFrame(wxSize(320, 200));
    // Other private messages are passed over. Counting and saving happen in the same handler, so
    // once a test's wait sees the new count in the event loop, config.ini has been written too.
    main_->Bind(utl::EVT_PRIVATE_MESSAGE, [this](utl::PrivateMessageEvent& message) {
      if (message.GetMessage() != utl::WM_QV_HOMEPAGECHANGED) return;
      ++saves_;
      config_->SaveConfig();
    });
    Up(main_);
  }

  // Mapped, active and drawn. Its size is of no interest: a dialog shown
  // before may have taught wx other decoration sizes, so it is not waited
  // for.
  void Up(wxTopLevelWindow* window) {
    // The order matters: activation is asked for once the X window is viewable, xdo waits for the
    // window manager to do it, and the next Pump lets wx itself learn of it. Real keys go to the
    // active window, so typing before that would be lost.
    window->Show();
    ASSERT_TRUE(Pump([&] { return window->IsShownOnScreen() && qv_test::is_viewable(Xid(window)); }));
    ASSERT_TRUE(qv_test::xdo("windowactivate --sync " + std::to_string(Xid(window))));
    ASSERT_TRUE(Pump([&] { return window->IsActive(); }));
    window->Update();
    Settle();
  }

  // Destroying a top-level window in wx is deferred to the event loop. Settle lets the deletions
  // run while settings_, profile_ and the other members the dialog points to still exist.
  void TearDown() override {
    if (dialog_ != nullptr) dialog_->Destroy();
    if (editorHolder_.frame != nullptr) editorHolder_.frame->Destroy();
    Settle();
    DisplayTest::TearDown();
  }

  // The dialog over the test main window, shown, active and drawn.
  CQVOptionsDialog* Open(settings::DebugSettings* debug = nullptr) {
    // The targets point at members of the fixture, which therefore outlive the dialog. With debug
    // left null the tree has no Debug page.
    CQVOptionsDialog::Targets targets;
    targets.settings = &settings_;
    targets.plugins = &GetPluginManagerHolder();
    targets.debug = debug;
    targets.editor = &editorHolder_;
    targets.profile = &profile_;
    // Stands in for the file chooser, so that the Browse button gets a fixed path at once and no
    // second dialog has to be driven.
    targets.chooseFile = [](wxWindow*) { return wxString("/usr/bin/vi"); };
    // dialog_ holds one dialog at a time. A test that opens another must destroy the first itself,
    // because TearDown knows just the latest.
    dialog_ = new CQVOptionsDialog(main_, targets);
    Up(dialog_);
    return dialog_;
  }

  // The point is relative to the window's own corner: a button of 80 x 30 is clicked at (40, 15).
  bool ClickCentre(wxWindow* window) {
    return Click(window, wxPoint(window->GetSize().x / 2, window->GetSize().y / 2));
  }
  // The id must belong to a window of the dialog, since its size is read without a null check.
  bool ClickButton(int id) { return ClickCentre(dialog_->FindWindow(id)); }
  // Closing hides the dialog but does not delete it, so a test may still call Destroy() on it
  // afterwards.
  bool Closed() {
    return Pump([&] { return !dialog_->IsShown(); });
  }
  bool ApplyEnabled() const { return dialog_->FindWindow(IDC_OPTIONS_APPLY)->IsEnabled(); }

  // Selects the page by a click on its tree item's text.
  bool ClickPage(const wxString& caption) {
    // Walks the direct children of the root until the caption matches, and answers false if none
    // does or if the item has no visible rectangle. The click counts as done when the dialog's
    // caption shows the page's name, so the page has been switched by the time this returns true.
    wxTreeCtrl* tree = dialog_->GetTree();
    wxTreeItemIdValue cookie;
    for (wxTreeItemId item = tree->GetFirstChild(tree->GetRootItem(), cookie); item.IsOk();
         item = tree->GetNextChild(tree->GetRootItem(), cookie)) {
      if (tree->GetItemText(item) != caption) continue;
      wxRect text;
      // The last argument asks for the rectangle of the text alone; the whole row could have its
      // centre far from the label.
      if (!tree->GetBoundingRect(item, text, true)) return false;
      if (!Click(tree, text.GetPosition() + wxSize(text.width / 2, text.height / 2))) return false;
      return Pump([&] { return dialog_->GetCaption()->GetLabel() == caption; });
    }
    return false;
  }

  // The captions directly under the root, in the order the tree shows them, so comparing the
  // result checks the order as well as the presence of the pages.
  std::vector<wxString> TreeItems() const {
    std::vector<wxString> items;
    wxTreeCtrl* tree = dialog_->GetTree();
    wxTreeItemIdValue cookie;
    for (wxTreeItemId item = tree->GetFirstChild(tree->GetRootItem(), cookie); item.IsOk();
         item = tree->GetNextChild(tree->GetRootItem(), cookie))
      items.push_back(tree->GetItemText(item));
    return items;
  }

  // Declared before profile_, whose initializer takes its path from this directory, and so also
  // destroyed after it.
  qv_test::temp_dir dir_;
  CQVProfile profile_{wxString::FromUTF8(dir_.file("profile.ini"))};
  GeneralSettings settings_;
  std::unique_ptr<SettingsFile> config_;
  // Its frame stays null unless a test shows the editor, which is what TearDown checks.
  EditorFrameHolder editorHolder_;
  qv_test::TestFrame* main_ = nullptr;
  CQVOptionsDialog* dialog_ = nullptr;
  int saves_ = 0;
};

TEST_F(OptionsDialogTest, TheTreeListsThePagesAndEachShowsUnderItsCaption) {
  Open();
  EXPECT_EQ(dialog_->GetTitle(), "Options");
  EXPECT_EQ(TreeItems(), (std::vector<wxString>{"General", "Workspace", "Editor", "Plugins"}));
  // The first page is shown as the dialog opens; no other page exists yet.
  EXPECT_EQ(dialog_->GetCaption()->GetLabel(), "General");
  EXPECT_TRUE(dialog_->GetGeneralPage()->IsShownOnScreen());
  // Starts at 1 because page 0, General, is created with the dialog. The other pages are created
  // when first selected, and the tests of OK below depend on that.
  for (std::size_t i = 1; i < dialog_->GetPages().size(); ++i)
    EXPECT_FALSE(dialog_->GetPages()[i].page->IsCreated());
  EXPECT_FALSE(ApplyEnabled());
  EXPECT_EQ(dialog_->GetCaption()->faceName, "Arial");
  EXPECT_EQ(dialog_->GetCaption()->fontHeight, 16);
  qv_test::KeepShot(Shot(dialog_), "options_general");

  const char* names[] = {"workspace", "editor", "plugins"};
  // Follows the tree order, so the page hidden by each click is the one at i - 1. The screenshot
  // names leave General out, hence names[i - 1].
  for (std::size_t i = 1; i < 4; ++i) {
    const wxString caption = dialog_->GetPages()[i].caption;
    SCOPED_TRACE(caption.ToStdString());
    ASSERT_TRUE(ClickPage(caption));
    EXPECT_TRUE(dialog_->GetPages()[i].page->IsShownOnScreen());
    EXPECT_FALSE(dialog_->GetPages()[i - 1].page->IsShown()) << "the page before is hidden";
    const qv_test::screen_image shot = Shot(dialog_);
    qv_test::KeepShot(shot, std::string("options_") + names[i - 1]);
    if (i == 2) {
      // The stored switches are drawn: "Line numbers" checked, "Start with
      // empty document" not (the theme marks a checked box in its accent).
      const auto accent = [&](wxWindow* box) {
        // Looks at a square at the left end of the control, as wide as the control is high, where
        // the box is drawn and most of the label is not.
        const wxRect at = box->GetScreenRect();
        int count = 0;
        for (int y = at.y; y < at.GetBottom(); ++y)
          for (int x = at.x; x < at.x + at.height; ++x) {
            // A pixel counts when its lowest byte exceeds bits 16 to 23 by more than 60. For
            // 0x3584E4 that is 228 against 53 + 60 = 113, so it counts; for the grey 0x808080 it
            // is 128 against 188, so it does not.
            const std::uint32_t pixel = shot.at(x, y);
            count += (pixel & 0xFF) > ((pixel >> 16) & 0xFF) + 60;
          }
        return count;
      };
      // A lower bound, not an exact number, as the tick and the rounded corners take up some of
      // the square.
      EXPECT_GT(accent(dialog_->GetEditorPage()->GetBox(IDC_EDITOR_LINE_NUMBERS)), 20);
      EXPECT_EQ(accent(dialog_->GetEditorPage()->GetBox(IDC_EDITOR_EMPTY_DOCUMENT)), 0);
    }
  }
  // Filling the pages enabled nothing.
  EXPECT_FALSE(ApplyEnabled());
}

// What the process writes to its standard error while it lives: the
// toolkit's warnings.
class StandardErrorCapture {
 public:
  // Works on descriptor 2 and not on a C++ stream, because the toolkit writes through the C
  // library. Text still buffered is flushed first, so that it goes to the old target and not into
  // the capture. The old target is kept in saved_, and the file is truncated, so a path can be
  // used again.
  explicit StandardErrorCapture(const std::string& path) : path_(path) {
    std::fflush(stderr);
    saved_ = ::dup(2);
    const int file = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ::dup2(file, 2);
    ::close(file);
  }
  // Gives standard error back even when a failed ASSERT leaves the test before it calls Stop.
  ~StandardErrorCapture() { Stop(); }
  // Ends the capture and answers what was written.
  std::string Stop() {
    // The first call restores descriptor 2 and sets saved_ to -1; a later one, such as the
    // destructor's, skips that and just reads the file again.
    if (saved_ >= 0) {
      // Flushed while descriptor 2 still leads to the file; later the buffered rest would land in
      // the restored target and be missing from the answer.
      std::fflush(stderr);
      ::dup2(saved_, 2);
      ::close(saved_);
      saved_ = -1;
    }
    return ReadFile(path_);
  }

 private:
  std::string path_;
  int saved_ = -1;
};

// The dialog opens centred on the main window, wherever that stands, and
// the toolkit has nothing to say about its layout.
TEST_F(OptionsDialogTest, TheDialogOpensCentredOnTheMainWindowWithoutAToolkitWarning) {
  // Two places with different centres, so a dialog put at a fixed spot on the screen could not
  // pass both.
  const wxRect places[] = {wxRect(300, 200, 800, 600), wxRect(150, 120, 900, 700)};
  for (const wxRect& place : places) {
    SCOPED_TRACE(place.x);
    main_->SetSize(place);
    // Waits for the size alone, because the window manager may shift the frame by its decorations.
    ASSERT_TRUE(Pump([&] { return main_->GetScreenRect().GetSize() == place.GetSize(); }));
    // The window manager has placed the frame when its origin holds still.
    wxPoint origin;
    // origin starts at (0, 0), so this takes at least two looks: the first sees, say, (300, 200)
    // and merely notes it, and the second sees it unchanged and ends the wait. A frame reported at
    // (0, 0) counts as not yet placed.
    ASSERT_TRUE(Pump([&] {
      const wxPoint now = main_->GetScreenRect().GetPosition();
      const bool still = now == origin;
      origin = now;
      return still && now != wxPoint(0, 0);
    }));
    // Started after the main window has settled, so what is captured comes from opening the
    // dialog.
    StandardErrorCapture warnings(dir_.file("stderr.txt"));
    Open();
    // The toolkit may report a provisional size of the window first (seen
    // on a busy machine: 180 x 58 for a moment): the dialog's place counts
    // once its size is the laid-out one and holds over a frame.
    wxRect seen;
    // Ends when two readings a frame apart agree and the client area is no smaller than the
    // sizer's minimum. The second condition rules out a small provisional size that happens to
    // hold still.
    ASSERT_TRUE(Pump([&] {
      NextFrame(dialog_);
      const wxRect now = dialog_->GetScreenRect();
      const wxSize laidOut = dialog_->GetSizer()->GetMinSize();
      const wxSize client = dialog_->GetClientSize();
      const bool still = now == seen;
      seen = now;
      return dialog_->IsShownOnScreen() && still && client.x >= laidOut.x && client.y >= laidOut.y;
    })) << "the dialog's size: "
        << dialog_->GetClientSize().x << " x " << dialog_->GetClientSize().y;
    const std::string written = warnings.Stop();
    EXPECT_EQ(written.find("Gtk-CRITICAL"), std::string::npos) << written;
    EXPECT_EQ(written.find("Gtk-WARNING"), std::string::npos) << written;

    const wxRect main = main_->GetScreenRect();
    const wxRect dialog = dialog_->GetScreenRect();
    // For a main window standing exactly at (300, 200) with 800 x 600 the centre is (700, 500), so
    // the dialog's centre may lie between 680 and 720 across and between 470 and 530 down.
    const wxPoint mainCentre(main.x + main.width / 2, main.y + main.height / 2);
    const wxPoint dialogCentre(dialog.x + dialog.width / 2, dialog.y + dialog.height / 2);
    // Within the decorations' difference of a few pixels.
    EXPECT_LE(std::abs(mainCentre.x - dialogCentre.x), 20) << dialog.x << " for a main window at " << main.x;
    EXPECT_LE(std::abs(mainCentre.y - dialogCentre.y), 30) << dialog.y << " for a main window at " << main.y;
    ASSERT_TRUE(ClickButton(IDC_OPTIONS_CANCEL));
    ASSERT_TRUE(Closed());
    dialog_->Destroy();
    // Cleared so that TearDown does not destroy the same dialog again if the next round stops
    // before Open().
    dialog_ = nullptr;
    Settle();
  }
}

TEST_F(OptionsDialogTest, TheDebugPageIsThereOnlyWhenTheEngineAsksForIt) {
  // The flag is global to the process. The checks up to its restoring are EXPECTs, which go on
  // after a failure, so it is put back in any case.
  const bool before = settings::show_debug_settings;
  settings::show_debug_settings = false;
  EXPECT_EQ(CQVOptionsDialog::Targets::Program().debug, nullptr);
  settings::show_debug_settings = true;
  EXPECT_EQ(CQVOptionsDialog::Targets::Program().debug, &settings::get_debug_settings());
  settings::show_debug_settings = before;

  // The entries are handed over directly, so here the page depends on the pointer and not on the
  // flag.
  Open(&settings::get_debug_settings());
  EXPECT_EQ(TreeItems(), (std::vector<wxString>{"General", "Workspace", "Editor", "Plugins", "Debug"}));
}

TEST_F(OptionsDialogTest, OkAtOnceAppliesTheGeneralPageOnlyAndSavesOnce) {
  // These three differ from what SetUp stored, so a page that wrote without having been shown
  // would be noticed.
  settings_.SameUri = 1;
  settings_.DefaultWorkspace = 2;
  settings_.EditorLineNumbers = 0;
  Open();
  ASSERT_TRUE(ClickButton(IDC_OPTIONS_OK));
  ASSERT_TRUE(Closed());
  // The message is handled by the event loop, possibly after the dialog has closed, so the count
  // is waited for and not read at once.
  ASSERT_TRUE(Pump([&] { return saves_ == 1; }));
  Settle();  // a second message would have been queued with the first
  EXPECT_EQ(saves_, 1);
  EXPECT_EQ(settings_.HomePage, "file:///home/me/Site/Index.html") << "the path keeps its case";
  EXPECT_EQ(settings_.Startup, 1);
  // The other pages were never shown: untouched.
  EXPECT_EQ(settings_.SameUri, 1);
  EXPECT_EQ(settings_.DefaultWorkspace, 2);
  EXPECT_EQ(settings_.EditorLineNumbers, 0);
  EXPECT_EQ(GetPluginManagerHolder().GetRecord(1).enabled, 0);
  const std::string config = ReadFile(dir_.file("config.ini"));
  EXPECT_NE(config.find("HomePage=file:///home/me/Site/Index.html"), std::string::npos) << config;
  EXPECT_NE(config.find("RestrictedPlugins=testengine.so"), std::string::npos) << config;
}

TEST_F(OptionsDialogTest, TheHomePageKeepsItsPathCaseAndEscapeOrCancelApplyNothingMore) {
  Open();
  CExEdit* edit = dialog_->GetGeneralPage()->GetHomePageEdit();
  ASSERT_TRUE(ClickCentre(edit));
  // Selects the old address so that the typing replaces it.
  ASSERT_TRUE(Keys("ctrl+a"));
  ASSERT_TRUE(Type("HTTP://Example.COM/Home.html"));
  ASSERT_TRUE(Pump([&] { return edit->GetValue() == "HTTP://Example.COM/Home.html"; }));
  EXPECT_TRUE(ApplyEnabled()) << "an edit of the home page";

  // Apply stores it, with its scheme and host only lower-cased; the edit
  // keeps what was typed.
  ASSERT_TRUE(ClickButton(IDC_OPTIONS_APPLY));
  ASSERT_TRUE(Pump([&] { return saves_ == 1; }));
  EXPECT_EQ(settings_.HomePage, "http://example.com/Home.html");
  EXPECT_EQ(edit->GetValue(), "HTTP://Example.COM/Home.html");
  EXPECT_FALSE(ApplyEnabled()) << "disabled after every Apply";

  // More typing, then Cancel: what Apply stored stays.
  ASSERT_TRUE(ClickCentre(edit));
  ASSERT_TRUE(Keys("End"));
  ASSERT_TRUE(Type("x"));
  ASSERT_TRUE(Pump([&] { return edit->GetValue().EndsWith("x"); }));
  ASSERT_TRUE(ClickButton(IDC_OPTIONS_CANCEL));
  ASSERT_TRUE(Closed());
  // Gives a save message that Cancel might have queued the time to arrive before the count is
  // read.
  Settle();
  EXPECT_EQ(settings_.HomePage, "http://example.com/Home.html");
  EXPECT_EQ(saves_, 1);

  // Escape with the keyboard in the home-page edit closes without applying.
  dialog_->Destroy();
  Open();
  // Fetched again, since the earlier pointer belonged to the dialog just destroyed.
  edit = dialog_->GetGeneralPage()->GetHomePageEdit();
  ASSERT_TRUE(ClickCentre(edit));
  ASSERT_TRUE(Keys("End"));
  ASSERT_TRUE(Type("zz"));
  ASSERT_TRUE(Pump([&] { return edit->GetValue().EndsWith("zz"); }));
  ASSERT_TRUE(Keys("Escape"));
  ASSERT_TRUE(Closed());
  Settle();
  EXPECT_EQ(settings_.HomePage, "http://example.com/Home.html");
  // Still the one save from Apply in the first dialog.
  EXPECT_EQ(saves_, 1);
}

TEST_F(OptionsDialogTest, AStartupOutsideTheListShowsNoSelectionAndOkStoresMinusOne) {
  // The list has three entries, 0 to 2, so 5 selects none. GetSelection() then answers
  // wxNOT_FOUND, which is -1, and that is the value OK stores.
  settings_.Startup = 5;
  Open();
  EXPECT_EQ(dialog_->GetGeneralPage()->GetStartupList()->GetSelection(), wxNOT_FOUND);
  EXPECT_EQ(dialog_->GetGeneralPage()->GetStartupList()->GetCount(), 3u);
  EXPECT_EQ(dialog_->GetGeneralPage()->GetStartupList()->GetString(2), "Start with a blank page");
  ASSERT_TRUE(ClickButton(IDC_OPTIONS_OK));
  ASSERT_TRUE(Closed());
  EXPECT_EQ(settings_.Startup, -1);
}

TEST_F(OptionsDialogTest, TheWorkspaceCheckBoxAloneLeavesApplyDisabledButOkStoresIt) {
  Open();
  ASSERT_TRUE(ClickPage("Workspace"));
  CQVPropertyPageWorkspace* page = dialog_->GetWorkspacePage();
  EXPECT_TRUE(page->GetWorkspaceButton(1)->GetValue()) << "View, the stored default";
  // Eight pixels from the left edge and half way down lies the box itself, not its label.
  ASSERT_TRUE(Click(page->GetSameUriBox(), wxPoint(8, page->GetSameUriBox()->GetSize().y / 2)));
  ASSERT_TRUE(Pump([&] { return page->GetSameUriBox()->GetValue(); }));
  // Shift alone edits nothing. Waiting for it gives the click's effects time to arrive, so that
  // the check for a disabled Apply is not made too early.
  ASSERT_TRUE(KeyAndWait("shift"));
  EXPECT_FALSE(ApplyEnabled());

  // A workspace click does enable it.
  ASSERT_TRUE(ClickCentre(page->GetWorkspaceButton(2)));
  ASSERT_TRUE(Pump([&] { return ApplyEnabled(); }));
  ASSERT_TRUE(ClickButton(IDC_OPTIONS_OK));
  ASSERT_TRUE(Closed());
  EXPECT_EQ(settings_.SameUri, 1);
  EXPECT_EQ(settings_.DefaultWorkspace, 2);
  ASSERT_TRUE(Pump([&] { return saves_ == 2; })) << "General and Workspace were shown: two saves";
}

TEST_F(OptionsDialogTest, TheWorkspacePageKeepsTheValidationServiceInTheProfile) {
  // Nothing stored: the public service, local pages not validated.
  Open();
  ASSERT_TRUE(ClickPage("Workspace"));
  CQVPropertyPageWorkspace* page = dialog_->GetWorkspacePage();
  EXPECT_EQ(page->GetValidatorAddressEdit()->GetValue(), kDefaultValidatorAddress);
  EXPECT_FALSE(page->GetValidateLocalBox()->GetValue());
  // SetValue sends the text event that typing would, which is why Apply becomes enabled. The
  // blanks at both ends are there to be trimmed: the stored address below has none.
  page->GetValidatorAddressEdit()->SetValue(" http://checker.lan:8888/w3c ");
  ASSERT_TRUE(Pump([&] { return ApplyEnabled(); })) << "an edit of the address enables Apply";
  ASSERT_TRUE(Click(page->GetValidateLocalBox(), wxPoint(8, page->GetValidateLocalBox()->GetSize().y / 2)));
  ASSERT_TRUE(Pump([&] { return page->GetValidateLocalBox()->GetValue(); }));
  ASSERT_TRUE(ClickButton(IDC_OPTIONS_APPLY));
  ASSERT_TRUE(Pump([&] { return !ApplyEnabled(); })) << "applied";
  EXPECT_EQ(profile_.GetProfileString(kValidatorSettingsSection, kValidatorAddressEntry),
            "http://checker.lan:8888/w3c");
  // The default passed is 0, so a 1 can come from a stored entry alone.
  EXPECT_EQ(profile_.GetProfileInt(kValidatorSettingsSection, kValidateLocalPagesEntry, 0), 1);
  // Read from the file itself: the value has reached the disk and is not just held in memory.
  EXPECT_NE(ReadFile(dir_.file("profile.ini")).find("ValidateLocalPages=1"), std::string::npos);

  // Shown again from the profile; an address cleared goes back to the
  // public service.
  ASSERT_TRUE(ClickButton(IDC_OPTIONS_CANCEL));
  ASSERT_TRUE(Closed());
  dialog_->Destroy();
  Open();
  ASSERT_TRUE(ClickPage("Workspace"));
  page = dialog_->GetWorkspacePage();
  EXPECT_EQ(page->GetValidatorAddressEdit()->GetValue(), "http://checker.lan:8888/w3c");
  EXPECT_TRUE(page->GetValidateLocalBox()->GetValue());
  page->GetValidatorAddressEdit()->SetValue("");
  ASSERT_TRUE(ClickButton(IDC_OPTIONS_OK));
  ASSERT_TRUE(Closed());
  EXPECT_EQ(profile_.GetProfileString(kValidatorSettingsSection, kValidatorAddressEntry),
            kDefaultValidatorAddress);
}

// The largest page the web tools read: typed on the Workspace page, kept
// in the profile, given to the document engine on Apply, shown again.
TEST_F(OptionsDialogTest, TheWorkspacePageSetsTheLargestPageTheWebToolsRead) {
  Open();
  ASSERT_TRUE(ClickPage("Workspace"));
  CQVPropertyPageWorkspace* page = dialog_->GetWorkspacePage();
  wxSpinCtrl* spin = page->GetDocumentSizeSpin();
  ASSERT_NE(spin, nullptr);
  EXPECT_EQ(spin->GetValue(), DocumentSizeLimit::kDefaultMiB);
  // Near the left end, in the number field and away from the arrow buttons.
  ASSERT_TRUE(Click(spin, wxPoint(10, spin->GetSize().y / 2)));
  ASSERT_TRUE(Keys("ctrl+a"));
  ASSERT_TRUE(Type("24"));
  // Moving the focus away makes the spin control take over the typed text as its value.
  ASSERT_TRUE(Keys("Tab"));
  ASSERT_TRUE(Pump([&] { return spin->GetValue() == 24 && ApplyEnabled(); })) << spin->GetValue();
  qv_test::KeepShot(Shot(dialog_), "options_workspace");
  ASSERT_TRUE(ClickButton(IDC_OPTIONS_OK));
  ASSERT_TRUE(Closed());
  EXPECT_EQ(profile_.GetProfileInt(kValidatorSettingsSection, kDocumentSizeLimitEntry, 0), 24);
  // Asks the engine's limit, not the profile: OK must have passed the number on as well as stored
  // it.
  EXPECT_EQ(DocumentSizeLimitText(), "24 MiB");
  dialog_->Destroy();
  Open();
  ASSERT_TRUE(ClickPage("Workspace"));
  EXPECT_EQ(dialog_->GetWorkspacePage()->GetDocumentSizeSpin()->GetValue(), 24);
  ASSERT_TRUE(ClickButton(IDC_OPTIONS_CANCEL));
  ASSERT_TRUE(Closed());
  // The limit belongs to the process and outlives this test's profile, so the default is put back
  // for the tests that follow.
  ApplyDocumentSizeLimit(DocumentSizeLimit::kDefaultMiB);
}

// The editor's host reads the line numbers from the dialog's settings.
class SettingsEditorHost : public CQVEditorHost {
 public:
  // Keeps a reference, so the settings must outlive the host; in the test below they belong to the
  // fixture.
  explicit SettingsEditorHost(GeneralSettings& settings) : settings_(settings) {}
  // Reads the setting at every call, so a change made by the dialog counts without the host being
  // told.
  bool GetEditorLineNumbers() override { return settings_.EditorLineNumbers != 0; }
  std::int32_t GetEditorLanguage() override { return 0; }
  // False answers that nothing is stored, and writes are dropped, so the editor leaves no trace in
  // the test's profile.
  bool ReadProfileString(const wxString&, const wxString&, wxString&) override { return false; }
  void WriteProfileString(const wxString&, const wxString&, const wxString&) override {}
  wxWindow* GetMainWindow() override { return nullptr; }

 private:
  GeneralSettings& settings_;
};

TEST_F(OptionsDialogTest, TheEditorPageReachesTheSettingsAndTheOpenEditor) {
  SettingsEditorHost host(settings_);
  // Set before the editor is shown, because the editor takes its line numbers from the host, and
  // cleared at the end because the host is a local variable.
  SetEditorHost(&host);
  CQVEditorFrame::ShowEditor(editorHolder_);
  ASSERT_NE(editorHolder_.frame, nullptr);
  editorHolder_.frame->GetTabbedView()->NewDocument();
  editorHolder_.frame->GetTabbedView()->NewDocument();
  // The margins must be wide beforehand, or a width of 0 after OK would prove nothing.
  for (int tab = 0; tab < 2; ++tab)
    ASSERT_GT(editorHolder_.frame->GetTabbedView()->GetEditorView(tab)->GetRichEditCtrl()->GetMarginWidth(0),
              0);
  Open();
  ASSERT_TRUE(ClickPage("Editor"));
  CQVPropertyPageEditor* page = dialog_->GetEditorPage();
  EXPECT_TRUE(page->GetBox(IDC_EDITOR_LINE_NUMBERS)->GetValue());
  wxCheckBox* lines = page->GetBox(IDC_EDITOR_LINE_NUMBERS);
  ASSERT_TRUE(Click(lines, wxPoint(8, lines->GetSize().y / 2)));
  ASSERT_TRUE(Pump([&] { return ApplyEnabled(); }));
  // The chooser's program replaces the path as it is.
  ASSERT_TRUE(ClickCentre(dialog_->FindWindow(IDC_EDITOR_BROWSE)));
  ASSERT_TRUE(Pump([&] { return page->GetPathEdit()->GetValue() == "/usr/bin/vi"; }));
  ASSERT_TRUE(ClickButton(IDC_OPTIONS_OK));
  ASSERT_TRUE(Closed());
  EXPECT_EQ(settings_.EditorLineNumbers, 0);
  EXPECT_EQ(settings_.ExternalEditorPath, "/usr/bin/vi");
  for (int tab = 0; tab < 2; ++tab) {
    SCOPED_TRACE(tab);
    EXPECT_EQ(editorHolder_.frame->GetTabbedView()->GetEditorView(tab)->GetRichEditCtrl()->GetMarginWidth(0),
              0)
        << "the line numbers are off in every tab";
  }
  SetEditorHost(nullptr);
}

TEST_F(OptionsDialogTest, OnlyAClickOnAPluginsCheckBoxEnablesApplyAndShowsTheNotice) {
  Open();
  ASSERT_TRUE(ClickPage("Plugins"));
  CQVPropertyPagePlugins* page = dialog_->GetPluginsPage();
  wxListCtrl* list = page->GetList();
  ASSERT_EQ(list->GetItemCount(), 3);
  EXPECT_EQ(list->GetItemText(1, 0), "testengine.so");
  EXPECT_EQ(list->GetItemText(1, 1), "Test engine");
  EXPECT_TRUE(list->IsItemChecked(0));
  EXPECT_FALSE(list->IsItemChecked(1));
  EXPECT_TRUE(list->IsItemChecked(2));
  // For a client width of 400 the first column gets 400 / 3 = 133 and the second 400 - 133 - 4 =
  // 263, so both fit with 4 pixels to spare.
  const int width = list->GetClientSize().x;
  EXPECT_EQ(list->GetColumnWidth(0), width / 3);
  EXPECT_EQ(list->GetColumnWidth(1), width - width / 3 - 4);

  wxRect row;
  ASSERT_TRUE(list->GetItemRect(1, row));
  // The row's text: selected, nothing else.
  ASSERT_TRUE(Click(list, wxPoint(row.x + list->GetColumnWidth(0) / 2, row.y + row.height / 2)));
  ASSERT_TRUE(Pump([&] { return list->GetItemState(1, wxLIST_STATE_SELECTED) != 0; }));
  // As on the Workspace page, the key is a marker: once it is through, the row click has had its
  // effect.
  ASSERT_TRUE(KeyAndWait("shift"));
  EXPECT_FALSE(ApplyEnabled());
  EXPECT_EQ(page->GetNotice()->GetValue(), "");
  EXPECT_FALSE(list->IsItemChecked(1));

  // The keyboard's toggle: changed, no notice.
  ASSERT_TRUE(KeyAndWait("space"));
  ASSERT_TRUE(Pump([&] { return list->IsItemChecked(1); }));
  EXPECT_FALSE(ApplyEnabled());
  EXPECT_EQ(page->GetNotice()->GetValue(), "");
  // Back to unchecked, so that the click below is the change from off to on that OK stores.
  ASSERT_TRUE(KeyAndWait("space"));
  ASSERT_TRUE(Pump([&] { return !list->IsItemChecked(1); }));

  // The check box itself.
  const wxSize box = wxRendererNative::Get().GetCheckBoxSize(list);
  // The box starts about 2 pixels into the row; with a box 20 wide the click falls 12 pixels from
  // the row's left edge.
  ASSERT_TRUE(Click(list, wxPoint(row.x + 2 + box.x / 2, row.y + row.height / 2)));
  ASSERT_TRUE(Pump([&] { return list->IsItemChecked(1); }));
  ASSERT_TRUE(Pump([&] { return ApplyEnabled(); }));
  EXPECT_EQ(page->GetNotice()->GetValue(), "Please restart Quenvar for your changes to take effect.");
  qv_test::KeepShot(Shot(dialog_), "options_plugins_notice");

  ASSERT_TRUE(ClickButton(IDC_OPTIONS_OK));
  ASSERT_TRUE(Closed());
  EXPECT_EQ(GetPluginManagerHolder().GetRecord(1).enabled, 1);
  ASSERT_TRUE(Pump([&] { return saves_ == 1; }));
  const std::string config = ReadFile(dir_.file("config.ini"));
  // With record 1 switched on no plugin is restricted, and the entry is left out of the file
  // altogether.
  EXPECT_EQ(config.find("RestrictedPlugins"), std::string::npos) << config;
}

TEST_F(OptionsDialogTest, TheDebugPageWritesAChosenValueBackAndLeavesAnUnmatchedOne) {
  // The engine's own entries, one of them set to a text outside its list.
  settings::DebugSettings& debug = settings::get_debug_settings();
  settings::DebugEntry* size = DebugEntryNamed(debug, "Download size limit");
  settings::DebugEntry* log = DebugEntryNamed(debug, "Load log");
  ASSERT_NE(size, nullptr);
  ASSERT_NE(log, nullptr);
  // Full copies, callbacks included, taken before anything is changed; the engine's entries are
  // shared by the process and must be put back at the end.
  const settings::DebugEntry sizeBefore = *size;
  const settings::DebugEntry logBefore = *log;
  log->value.text = u"Verbose";
  std::vector<std::int64_t> sizeChanges;
  int logChanges = 0;
  // Wraps the engine's callback: notes the number, then passes the entry on, so the engine still
  // takes the new limit. The original is captured by value because the assignment replaces it in
  // the entry.
  size->on_change = [&, engine = sizeBefore.on_change](settings::DebugEntry& entry) {
    sizeChanges.push_back(entry.value.number);
    if (engine) engine(entry);
  };
  log->on_change = [&](settings::DebugEntry&) { ++logChanges; };

  Open(&debug);
  ASSERT_TRUE(ClickPage("Debug"));
  CExMFCPropertyGridCtrl* grid = dialog_->GetDebugPage()->GetGrid();
  wxPGProperty* sizeProperty = grid->GetPropertyByLabel("Download size limit");
  wxPGProperty* logProperty = grid->GetPropertyByLabel("Load log");
  ASSERT_NE(sizeProperty, nullptr);
  ASSERT_NE(logProperty, nullptr);
  EXPECT_EQ(logProperty->GetValueAsString(), "Verbose") << "the current text, though no choice matches";
  EXPECT_EQ(sizeProperty->GetValueAsString(), "8 MiB");
  EXPECT_FALSE(ApplyEnabled());

  // The drop-down: opened, "32 MiB" chosen.
  const wxRect rect = grid->GetPropertyRect(sizeProperty, sizeProperty);
  // Twenty pixels right of the splitter is in the value column; selecting the property there
  // creates the editor control that the next click needs.
  ASSERT_TRUE(Click(grid, wxPoint(grid->GetSplitterPosition() + 20, rect.y + rect.height / 2)));
  ASSERT_TRUE(
      Pump([&] { return grid->GetSelection() == sizeProperty && grid->GetEditorControl() != nullptr; }));
  EXPECT_EQ(dialog_->GetDebugPage()->GetDescription()->GetValue(), utl::ToWxString(size->description));
  wxWindow* editor = grid->GetEditorControl();
  // Eight pixels from the right edge is the drop-down button. Down then moves from the current 8
  // MiB to the next choice, and Return takes it.
  ASSERT_TRUE(Click(editor, wxPoint(editor->GetSize().GetWidth() - 8, editor->GetSize().GetHeight() / 2)));
  ASSERT_TRUE(Keys("Down Return"));
  ASSERT_TRUE(Pump([&] { return sizeProperty->GetValueAsString() == "32 MiB"; }));
  ASSERT_TRUE(Pump([&] { return ApplyEnabled(); }));
  qv_test::KeepShot(Shot(dialog_), "options_debug");

  ASSERT_TRUE(ClickButton(IDC_OPTIONS_OK));
  ASSERT_TRUE(Closed());
  EXPECT_EQ(utl::ToWxString(size->value.text), "32 MiB");
  EXPECT_EQ(size->value.number, 32 * 1024 * 1024);
  // A single element: the engine is told once, with 33554432 bytes, and not again for an unchanged
  // value.
  EXPECT_EQ(sizeChanges, std::vector<std::int64_t>{32 * 1024 * 1024});
  EXPECT_EQ(utl::ToWxString(log->value.text), "Verbose") << "no choice matched: unchanged";
  EXPECT_EQ(logChanges, 0);

  // The engine's entries as they were.
  *size = sizeBefore;
  // The assignment has brought back the old value and the old callback. The engine took 32 MiB
  // through that callback, so it must be called again to return to the earlier limit.
  if (size->on_change) size->on_change(*size);
  *log = logBefore;
}

// Needs no window or fixture, as WriteBack works on plain texts and entries. It matches by
// position: the first text goes to the first entry, the second to the second.
TEST(OptionsDebugWriteBackTest, TakesTheFirstExactMatchAndNothingOnACountMismatch) {
  settings::DebugSettings debug(2);
  int calls = 0;
  for (settings::DebugEntry& entry : debug) {
    // Text, data and number of a choice. Two choices share the text B and differ in data and
    // number, which shows which of them was taken.
    entry.values.push_back({u"A", u"a", 1});
    entry.values.push_back({u"B", u"b", 2});
    entry.values.push_back({u"B", u"second", 3});
    entry.value = entry.values[0];
    entry.on_change = [&calls](settings::DebugEntry&) { ++calls; };
  }
  CQVPropertyPageDebug::WriteBack({"B"}, debug);
  EXPECT_EQ(calls, 0) << "one value for two entries: nothing written";
  // For entry 0 the text B is found at index 1, giving data b and number 2; the equal text at
  // index 2 is not reached. For entry 1 the text b equals the data of a choice but no choice's
  // text, so it keeps A with number 1.
  CQVPropertyPageDebug::WriteBack({"B", "b"}, debug);
  EXPECT_EQ(debug[0].value.number, 2) << "the first of two equal texts";
  EXPECT_TRUE(debug[0].value.data == u"b");
  EXPECT_EQ(debug[1].value.number, 1) << "\"b\" is no display text: unchanged";
  // The callback ran for entry 0 alone; an entry left unchanged is not announced.
  EXPECT_EQ(calls, 1);
}

}  // namespace
