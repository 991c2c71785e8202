// The source editor's window as a person uses it, on the private display
// with its window manager: one window made and shown again, its File menu
// with and without tabs, the encoding submenus' commands on the active tab,
// the keys typed in the text, the captions of modified and saved tabs, and
// closing with the save questions, where Cancel, a cancelled Save As and a
// failed save keep every tab and the window.
#include <gtk/gtk.h>
#include <sys/stat.h>
#include <wx/aui/auibook.h>
#include <wx/fdrepdlg.h>
#include <wx/log.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/controls/control_ids.h"
#include "app/controls/ex_status_bar.h"
#include "app/controls/message_boxes.h"
#include "app/controls/qv_tool_bar.h"
#include "app/editor/editor_file.h"
#include "app/editor/editor_frame.h"
#include "app/editor/editor_host.h"
#include "app/editor/editor_ids.h"
#include "app/editor/editor_tabbed_view.h"
#include "app/editor/encoding_lists.h"
#include "app/editor/qv_editor_view.h"
#include "app/utl/main_frame_messages.h"
#include "app/utl/private_message.h"
#include "app/utl/window_activation.h"
#include "charset/charsets_database.h"
#include "charset/unicode_library.h"
#include "tests/support/charset_database.h"
#include "tests/support/file_bytes.h"
#include "tests/support/modal_script.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_dir.h"
#include "tests/support/window_capture.h"
#include "tests/support/wx_display_test.h"
#include "tests/support/xdo.h"

namespace {

using qv_test::DisplayTest;

// The editor's host: a profile in memory and the line numbers setting.
class TestEditorHost : public CQVEditorHost {
 public:
  bool GetEditorLineNumbers() override { return lineNumbers; }
  std::int32_t GetEditorLanguage() override { return 0; }
  bool ReadProfileString(const wxString& section, const wxString& entry, wxString& value) override {
    const auto found = profile.find(section + "/" + entry);
    if (found == profile.end()) return false;
    value = found->second;
    return true;
  }
  void WriteProfileString(const wxString& section, const wxString& entry, const wxString& value) override {
    profile[section + "/" + entry] = value;
  }
  wxWindow* GetMainWindow() override { return main; }

  bool lineNumbers = false;
  wxWindow* main = nullptr;
  std::map<wxString, wxString> profile;
};

// What the save dialog answers: the path, or a cancel when empty.
wxString g_saveAnswer;
int g_saveDialogs = 0;
bool AnswerSaveDialog(wxWindow*, const SaveAsRequest&, wxString& path) {
  ++g_saveDialogs;
  path = g_saveAnswer;
  return !g_saveAnswer.empty();
}

int g_openDialogs = 0;
bool CancelOpenDialog(wxWindow*, wxString&) {
  ++g_openDialogs;
  return false;
}

// What the open dialog answers: the path chosen.
wxString g_openAnswer;
bool AnswerOpenDialog(wxWindow*, wxString& path) {
  ++g_openDialogs;
  path = g_openAnswer;
  return true;
}

bool FailingWriter(const std::string&, const std::string&, std::error_code& error) {
  error = std::error_code(EACCES, std::generic_category());
  return false;
}

// Steps that answer boxes one after another, each with its response
// (GTK_RESPONSE_*; 0: Return), reading the text of the first into text. A
// box already answered may still be active for a moment: a step acts only
// on a box it has not seen.
std::vector<qv_test::modal_script::Step> Answers(const std::vector<int>& responses,
                                                 std::string* text = nullptr) {
  auto answered = std::make_shared<std::vector<GtkWindow*>>();
  std::vector<qv_test::modal_script::Step> steps;
  for (std::size_t i = 0; i < responses.size(); ++i) {
    const int response = responses[i];
    std::string* read = i == 0 ? text : nullptr;
    steps.emplace_back(
        "Quenvar",
        [answered](GtkWindow* box) {
          const char* title = gtk_window_get_title(box);
          return title != nullptr && std::string(title) == "Quenvar" &&
                 std::find(answered->begin(), answered->end(), box) == answered->end();
        },
        [answered, response, read](GtkWindow* box) {
          if (read != nullptr) {
            gchar* shown = nullptr;
            g_object_get(box, "text", &shown, nullptr);
            *read = shown != nullptr ? shown : "";
            g_free(shown);
          }
          const bool done =
              response == 0 ? qv_test::xdo("key Return") : qv_test::click_response(box, response);
          if (done) answered->push_back(box);
          return done;
        });
  }
  return steps;
}

std::vector<wxString> Labels(wxMenu* menu) {
  std::vector<wxString> labels;
  for (wxMenuItem* item : menu->GetMenuItems())
    labels.push_back(item->IsSeparator() ? "-" : item->GetItemLabelText());
  return labels;
}

// The menus GTK shows now, each as its items' labels (mnemonics as GTK
// keeps them, separators "-", a checked item's label followed by " [x]").
std::vector<std::vector<std::string>> ShownMenus() {
  std::vector<std::vector<std::string>> menus;
  GList* windows = gtk_window_list_toplevels();
  for (GList* at = windows; at != nullptr; at = at->next) {
    GtkWidget* window = GTK_WIDGET(at->data);
    GtkWidget* menu = gtk_widget_get_mapped(window) ? gtk_bin_get_child(GTK_BIN(window)) : nullptr;
    if (menu == nullptr || !GTK_IS_MENU(menu)) continue;
    std::vector<std::string> labels;
    GList* items = gtk_container_get_children(GTK_CONTAINER(menu));
    for (GList* item = items; item != nullptr; item = item->next) {
      if (GTK_IS_SEPARATOR_MENU_ITEM(item->data)) {
        labels.push_back("-");
        continue;
      }
      const char* label = gtk_menu_item_get_label(GTK_MENU_ITEM(item->data));
      std::string text = label != nullptr ? label : "";
      if (GTK_IS_CHECK_MENU_ITEM(item->data) &&
          gtk_check_menu_item_get_active(GTK_CHECK_MENU_ITEM(item->data)))
        text += " [x]";
      labels.push_back(text);
    }
    g_list_free(items);
    menus.push_back(labels);
  }
  g_list_free(windows);
  return menus;
}

// Calls visit with each item (not a separator) of the menus GTK shows now
// whose label (as GTK keeps it, with its mnemonic) is label.
void ForEachShownItem(const std::string& label, const std::function<void(GtkWidget*)>& visit) {
  GList* windows = gtk_window_list_toplevels();
  for (GList* at = windows; at != nullptr; at = at->next) {
    GtkWidget* window = GTK_WIDGET(at->data);
    GtkWidget* menu = gtk_widget_get_mapped(window) ? gtk_bin_get_child(GTK_BIN(window)) : nullptr;
    if (menu == nullptr || !GTK_IS_MENU(menu)) continue;
    GList* items = gtk_container_get_children(GTK_CONTAINER(menu));
    for (GList* item = items; item != nullptr; item = item->next) {
      if (!GTK_IS_MENU_ITEM(item->data) || GTK_IS_SEPARATOR_MENU_ITEM(item->data)) continue;
      const char* text = gtk_menu_item_get_label(GTK_MENU_ITEM(item->data));
      if (text != nullptr && label == text) visit(GTK_WIDGET(item->data));
    }
    g_list_free(items);
  }
  g_list_free(windows);
}

// The screen rectangle of a widget shown in its window.
GdkRectangle ScreenRectOf(GtkWidget* widget) {
  GdkRectangle found{0, 0, 0, 0};
  gdk_window_get_origin(gtk_widget_get_window(widget), &found.x, &found.y);
  GtkAllocation area;
  gtk_widget_get_allocation(widget, &area);
  found.x += area.x;
  found.y += area.y;
  found.width = area.width;
  found.height = area.height;
  return found;
}

// The screen rectangle of the shown menu item labelled label, or an empty
// one.
GdkRectangle ShownMenuItem(const std::string& label) {
  GdkRectangle found{0, 0, 0, 0};
  ForEachShownItem(label, [&found](GtkWidget* widget) { found = ScreenRectOf(widget); });
  return found;
}

// Whether the shown menus' item labelled label (as GTK keeps it, with its
// mnemonic) is enabled; unset when no shown menu has it.
std::optional<bool> ShownItemEnabled(const std::string& label) {
  std::optional<bool> enabled;
  ForEachShownItem(label, [&enabled](GtkWidget* item) { enabled = gtk_widget_is_sensitive(item) != FALSE; });
  return enabled;
}

// The menu bar's GTK widget inside the wx menu bar's.
GtkWidget* MenuShellOf(GtkWidget* widget) {
  if (widget == nullptr || GTK_IS_MENU_BAR(widget)) return widget;
  if (!GTK_IS_CONTAINER(widget)) return nullptr;
  GtkWidget* found = nullptr;
  GList* children = gtk_container_get_children(GTK_CONTAINER(widget));
  for (GList* child = children; child != nullptr && found == nullptr; child = child->next)
    found = MenuShellOf(GTK_WIDGET(child->data));
  g_list_free(children);
  return found;
}

// The screen rectangle of the menu bar's title at index (0 File, 1 Edit),
// or an empty one.
GdkRectangle MenuTitle(wxMenuBar* bar, int index) {
  GdkRectangle found{0, 0, 0, 0};
  GtkWidget* shell = MenuShellOf(bar->GetHandle());
  if (shell == nullptr) return found;
  GList* items = gtk_container_get_children(GTK_CONTAINER(shell));
  if (auto* item = static_cast<GtkWidget*>(g_list_nth_data(items, static_cast<guint>(index))))
    found = ScreenRectOf(item);
  g_list_free(items);
  return found;
}

// The editor's Find dialog when it shows.
wxFindReplaceDialog* ShownFindDialog() {
  for (wxWindow* top : wxTopLevelWindows)
    if (auto* dialog = wxDynamicCast(top, wxFindReplaceDialog); dialog != nullptr && dialog->IsShown())
      return dialog;
  return nullptr;
}

class EditorFrameTest : public DisplayTest {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(qv_test::load_charset_database()); }

  void SetUp() override {
    DisplayTest::SetUp();
    if (HasFatalFailure()) return;
    // Log messages go to standard error, never to a box that waits.
    delete wxLog::SetActiveTarget(new wxLogStderr);
    SetEditorHost(&host_);
    CQVEditorView::SetSaveDialogRunner(AnswerSaveDialog);
    CQVEditorTabbedView::SetOpenDialogRunner(CancelOpenDialog);
    g_saveAnswer.clear();
    g_saveDialogs = g_openDialogs = 0;
  }
  void TearDown() override {
    if (holder_.frame != nullptr) {
      holder_.frame->Close(true);
      Pump([&] { return holder_.frame == nullptr; });
    }
    SetEditorFileWriter(nullptr);
    CQVEditorView::SetSaveDialogRunner(nullptr);
    CQVEditorTabbedView::SetOpenDialogRunner(nullptr);
    SetEditorHost(nullptr);
    DisplayTest::TearDown();
  }

  CQVEditorFrame* Show() {
    CQVEditorFrame::ShowEditor(holder_);
    EXPECT_NE(holder_.frame, nullptr);
    return holder_.frame;
  }
  void ShowAndActivate() {
    CQVEditorFrame* frame = Show();
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(Pump([&] { return frame->IsShownOnScreen(); }));
    ASSERT_TRUE(qv_test::xdo("windowactivate --sync " + std::to_string(utl::NativeWindowId(frame))));
    ASSERT_TRUE(Pump([&] { return frame->IsActive(); }));
  }
  CQVEditorTabbedView* Tabs() const { return holder_.frame->GetTabbedView(); }
  wxMenu* FileMenu() const { return holder_.frame->GetMenuBar()->GetMenu(0); }
  wxString Caption(int tab) const { return Tabs()->GetTabControl()->GetPageText(static_cast<size_t>(tab)); }
  std::string Text(CQVEditorView* view) const {
    wxString text;
    view->GetText(text);
    return text.utf8_string();
  }
  // Sends the menu item id of an encoding submenu's item as its choice.
  void Choose(int menuId) {
    wxCommandEvent choice(wxEVT_MENU, menuId);
    choice.SetEventObject(holder_.frame->GetMenuBar());
    holder_.frame->HandleWindowEvent(choice);
  }
  // The menu id of the item in submenu position of the File menu whose
  // text names charset, in its first group or (area >= 0) in that area's
  // popup.
  int ItemOf(int position, const std::wstring& charset, int area = -1) {
    wxMenu* sub = FileMenu()->FindItemByPosition(static_cast<size_t>(position))->GetSubMenu();
    if (sub == nullptr) return 0;
    std::vector<wxMenuItem*> items;
    if (area < 0) {
      for (wxMenuItem* item : sub->GetMenuItems()) {
        if (item->IsSeparator()) break;
        items.push_back(item);
      }
    } else {
      int areas = 0;
      for (wxMenuItem* item : sub->GetMenuItems())
        if (item->GetSubMenu() != nullptr && areas++ == area)
          for (wxMenuItem* inner : item->GetSubMenu()->GetMenuItems()) items.push_back(inner);
    }
    for (wxMenuItem* item : items)
      if (CharsetFromMenuText(item->GetItemLabelText(), 0) == charset) return item->GetId();
    return 0;
  }

  // Opens the File menu with a click on its title and the submenu titled
  // title with the pointer, as a person does; the submenu's labels (empty
  // when it did not open). The menus stay open.
  std::vector<std::string> OpenFileSubmenu(const std::string& title) {
    const wxRect bar = holder_.frame->GetMenuBar()->GetScreenRect();
    if (!qv_test::xdo(qv_test::pointer_to(bar.x + 15, bar.y + bar.height / 2) + " click 1")) return {};
    if (!Pump([] { return ShownMenus().size() == 1; })) return {};
    const GdkRectangle item = ShownMenuItem(title);
    if (item.width <= 0) return {};
    if (!qv_test::xdo(qv_test::pointer_to(item.x + item.width / 2, item.y + item.height / 2))) return {};
    if (!Pump([] { return ShownMenus().size() == 2; })) return {};
    Settle();
    for (const std::vector<std::string>& menu : ShownMenus())
      if (std::find(menu.begin(), menu.end(), "_Open...") == menu.end()) return menu;
    return {};
  }
  // Opens the menu bar's menu at index (0 File, 1 Edit) with a click on its
  // title, as a person does: no item of it is selected.
  bool ClickMenuTitle(int index) {
    const GdkRectangle title = MenuTitle(holder_.frame->GetMenuBar(), index);
    return title.width > 0 &&
           qv_test::xdo(qv_test::pointer_to(title.x + title.width / 2, title.y + title.height / 2) +
                        " click 1") &&
           Pump([] { return ShownMenus().size() == 1; });
  }
  // Closes the open menus with Escape, one menu at a time (an Escape with
  // no menu open would close the window).
  bool CloseMenus() {
    for (std::size_t open = ShownMenus().size(); open > 0; open = ShownMenus().size())
      if (!qv_test::xdo("key Escape") || !Pump([&] { return ShownMenus().size() < open; })) return false;
    return true;
  }

  // The strip that shows tab, and the tab's index in it.
  wxAuiTabCtrl* StripOf(int tab, int* index) const {
    wxAuiTabCtrl* strip = nullptr;
    wxWindow* page = Tabs()->GetTabControl()->GetPage(static_cast<size_t>(tab));
    return Tabs()->GetTabControl()->FindTab(page, &strip, index) ? strip : nullptr;
  }
  // The part of tab a pointer reaches in its strip (strip coordinates): the
  // points across the strip that hit it, clear of the strip's buttons and
  // inside the strip. Empty when the tab is out of view.
  wxRect ReachableTab(int tab) const {
    int index = -1;
    wxAuiTabCtrl* strip = StripOf(tab, &index);
    if (strip == nullptr || !strip->IsShownOnScreen()) return wxRect();
    const wxRect drawn = strip->GetPage(static_cast<size_t>(index)).rect;
    const int y = drawn.y + drawn.height / 2;
    wxWindow* page = Tabs()->GetTabControl()->GetPage(static_cast<size_t>(tab));
    int first = -1;
    int last = -1;
    for (int x = 0; x < strip->GetClientSize().x; ++x) {
      wxWindow* hit = nullptr;
      wxAuiTabContainerButton* button = nullptr;
      if (strip->ButtonHitTest(x, y, &button) || !strip->TabHitTest(x, y, &hit) || hit != page) continue;
      if (first < 0) first = x;
      last = x;
    }
    return first < 0 ? wxRect() : wxRect(first, drawn.y, last - first + 1, drawn.height);
  }
  // Whether the whole of tab is in view.
  bool TabInView(int tab) const {
    int index = -1;
    wxAuiTabCtrl* strip = StripOf(tab, &index);
    if (strip == nullptr) return false;
    const int width = strip->GetPage(static_cast<size_t>(index)).rect.width;
    // The drawn tab may overlap its neighbour by a pixel or two.
    return width > 0 && ReachableTab(tab).width >= width - 4;
  }
  // The screen point in the middle of what a pointer reaches of tab.
  std::optional<wxPoint> TabPoint(int tab) const {
    int index = -1;
    wxAuiTabCtrl* strip = StripOf(tab, &index);
    const wxRect reach = ReachableTab(tab);
    if (strip == nullptr || reach.IsEmpty()) return std::nullopt;
    return strip->ClientToScreen(wxPoint(reach.x + reach.width / 2, reach.y + reach.height / 2));
  }
  // Clicks tab as a person does: "click 1", "click --repeat 2 1" ...
  bool ClickTab(int tab, const std::string& click) {
    const std::optional<wxPoint> at = TabPoint(tab);
    if (!at) return false;
    NextFrame(holder_.frame);
    return qv_test::xdo(qv_test::pointer_to(at->x, at->y) + " " + click);
  }
  std::vector<wxString> Captions() const {
    std::vector<wxString> captions;
    for (int tab = 0; tab < Tabs()->GetTabCount(); ++tab) captions.push_back(Caption(tab));
    return captions;
  }

  qv_test::temp_dir dir_;
  TestEditorHost host_;
  EditorFrameHolder holder_;
};

TEST_F(EditorFrameTest, ShowEditorMakesOneWindowAndShowsItAgain) {
  CQVEditorFrame* made = Show();
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->GetTitle(), "Editor");
  ASSERT_TRUE(Pump([&] { return made->IsShownOnScreen(); }));
  made->Iconize(true);
  ASSERT_TRUE(Pump([&] { return made->IsIconized(); }));
  CQVEditorFrame::ShowEditor(holder_);
  EXPECT_EQ(holder_.frame, made);
  ASSERT_TRUE(Pump([&] {
    return !made->IsIconized() && qv_test::is_viewable(utl::NativeWindowId(made)) &&
           !qv_test::client_windows_of(::getpid()).empty();
  })) << "the editor is not back on the screen";
  EXPECT_EQ(qv_test::client_windows_of(::getpid()).size(), 1u);
}

TEST_F(EditorFrameTest, TheFileMenuCarriesTheEncodingSubmenusWhileATabIsActive) {
  Show();
  const std::vector<wxString> plain = {"New",           "Open...",        "-", "Save",
                                       "Save As...",    "Save All",       "-", "Print...",
                                       "Print Preview", "Print Setup...", "-", "Close"};
  EXPECT_EQ(Labels(FileMenu()), plain);

  Tabs()->NewDocument();
  ASSERT_TRUE(Pump([&] { return holder_.frame->HasEncodingMenus(); }));
  const std::vector<wxString> withTab = {"New",
                                         "Open...",
                                         "Re-open with Encoding",
                                         "-",
                                         "Save",
                                         "Save As...",
                                         "Save All",
                                         "-",
                                         "Save with Encoding",
                                         "Save As with Encoding...",
                                         "Save All with Encoding",
                                         "-",
                                         "Print...",
                                         "Print Preview",
                                         "Print Setup...",
                                         "-",
                                         "Close"};
  EXPECT_EQ(Labels(FileMenu()), withTab);
  // A new tab has no bytes to read again: its Re-open popup is grey, and
  // its first group is the country's (the United Kingdom's).
  holder_.frame->UpdateMenuItems(*FileMenu());
  EXPECT_FALSE(FileMenu()->FindItemByPosition(2)->IsEnabled());
  EXPECT_NE(ItemOf(8, L"ISO-8859-15"), 0);
  EXPECT_EQ(Caption(0), "  Untitled1  ");

  const std::string path = dir_.file("page.html");
  qv_test::write_bytes(path, "<p>caf\xC3\xA9</p>");
  Tabs()->OpenDocument(wxString::FromUTF8(path), "page.html");
  ASSERT_TRUE(Pump([&] { return ItemOf(2, L"UTF-8") != 0; })) << "the detected charsets come first";
  holder_.frame->UpdateMenuItems(*FileMenu());
  EXPECT_TRUE(FileMenu()->FindItemByPosition(2)->IsEnabled());
  EXPECT_EQ(Labels(FileMenu()), withTab) << "built again, not twice";

  // The last tab gone: the resource's menu again, and Untitled1 again.
  while (Tabs()->GetTabCount() > 0) Tabs()->RemoveTab(0);
  ASSERT_TRUE(Pump([&] { return !holder_.frame->HasEncodingMenus(); }));
  EXPECT_EQ(Labels(FileMenu()), plain);
  Tabs()->NewDocument();
  EXPECT_EQ(Caption(0), "  Untitled1  ");
}

// Each submenu's items run their command on the active tab in the chosen
// charset, and the charset is checked in the first group and its area.
TEST_F(EditorFrameTest, EachEncodingSubmenuReadsSavesOrSavesAsInItsCharset) {
  Show();
  const std::string path = dir_.file("latin.html");
  qv_test::write_bytes(path, "<p>\xE8\xE9</p>");
  Tabs()->OpenDocument(wxString::FromUTF8(path), "latin.html");
  CQVEditorView* view = Tabs()->GetActiveEditorView();
  ASSERT_NE(view, nullptr);
  ASSERT_TRUE(Pump([&] { return ItemOf(2, L"windows-1252", 0) != 0; }));

  // Re-open: the same bytes read as windows-1250, then windows-1252.
  Choose(ItemOf(2, L"windows-1250", 2));
  EXPECT_EQ(view->GetEncoding(), L"windows-1250");
  EXPECT_EQ(Text(view), "<p>\xC4\x8D\xC3\xA9</p>");
  Choose(ItemOf(2, L"windows-1252", 0));
  EXPECT_EQ(Text(view), "<p>\xC3\xA8\xC3\xA9</p>");
  holder_.frame->UpdateMenuItems(*FileMenu());
  for (int position : {2, 8, 9, 10}) {
    SCOPED_TRACE(position);
    wxMenuItem* area = holder_.frame->GetMenuBar()->FindItem(ItemOf(position, L"windows-1252", 0));
    ASSERT_NE(area, nullptr);
    EXPECT_TRUE(area->IsChecked()) << "in the area's popup";
    wxMenuItem* other = holder_.frame->GetMenuBar()->FindItem(ItemOf(position, L"ISO-8859-1", 0));
    ASSERT_NE(other, nullptr);
    EXPECT_FALSE(other->IsChecked());
  }

  // Save with Encoding: ISO-8859-15 into the file; later plain saves keep it.
  view->GetRichEditCtrl()->AppendText(wxString::FromUTF8("\xE2\x82\xAC"));
  Choose(ItemOf(8, L"ISO-8859-15", 0));
  EXPECT_EQ(qv_test::read_bytes(path), "<p>\xE8\xE9</p>\xA4");
  EXPECT_EQ(view->GetEncoding(), L"ISO-8859-15");
  view->GetRichEditCtrl()->AppendText("!");
  ASSERT_TRUE(view->Save());
  EXPECT_EQ(qv_test::read_bytes(path), "<p>\xE8\xE9</p>\xA4!");
  view->GetRichEditCtrl()->SetText(wxString::FromUTF8("<p>\xC3\xA8\xC3\xA9</p>"));

  // Save As with Encoding: the dialog's path, in ISO-8859-1; the tab takes
  // the new name.
  g_saveAnswer = wxString::FromUTF8(dir_.file("copy.html"));
  Choose(ItemOf(9, L"ISO-8859-1", 0));
  EXPECT_EQ(g_saveDialogs, 1);
  EXPECT_EQ(qv_test::read_bytes(dir_.file("copy.html")), "<p>\xE8\xE9</p>");
  EXPECT_EQ(view->GetPath(), g_saveAnswer);
  EXPECT_EQ(Caption(0), "  copy.html  ");

  // Save All with Encoding: every tab with a path, in windows-1250.
  view->GetRichEditCtrl()->SetText(wxString::FromUTF8("<p>\xC3\xA9</p>"));
  const std::string second = dir_.file("second.html");
  qv_test::write_bytes(second, "<p>x</p>");
  Tabs()->OpenDocument(wxString::FromUTF8(second), "second.html");
  Tabs()->GetActiveEditorView()->GetRichEditCtrl()->AppendText(wxString::FromUTF8("\xC4\x8D"));
  ASSERT_TRUE(Pump([&] { return ItemOf(10, L"windows-1250", 2) != 0; }));
  Choose(ItemOf(10, L"windows-1250", 2));
  EXPECT_EQ(qv_test::read_bytes(dir_.file("copy.html")), "<p>\xE9</p>");
  EXPECT_EQ(qv_test::read_bytes(second), "<p>x</p>\xE8");
  EXPECT_EQ(Caption(1), "  second.html  ");
}

// A file typed in, saved as another file in another charset and read again
// in that charset shows what the new file holds, on the screen too; Ctrl+S
// then writes that text back, never the first file's.
TEST_F(EditorFrameTest, ReadingAgainAfterASaveAsShowsWhatTheNewFileHolds) {
  ShowAndActivate();
  const std::string first = dir_.file("t4.txt");
  qv_test::write_bytes(first, "four \xC3\xA9");
  Tabs()->OpenDocument(wxString::FromUTF8(first), "t4.txt");
  CQVEditorView* view = Tabs()->GetActiveEditorView();
  wxStyledTextCtrl* edit = view->GetRichEditCtrl();
  ASSERT_TRUE(Pump([&] { return edit->HasFocus(); }));
  ASSERT_TRUE(Keys("ctrl+End"));
  ASSERT_TRUE(Type(" five"));
  ASSERT_TRUE(Pump([&] { return Text(view) == "four \xC3\xA9 five"; })) << Text(view);

  // Save As with Encoding > Western European (ISO-8859-1).
  const std::string latin = dir_.file("t4_latin1.txt");
  g_saveAnswer = wxString::FromUTF8(latin);
  ASSERT_TRUE(Pump([&] { return ItemOf(9, L"ISO-8859-1", 0) != 0; }));
  Choose(ItemOf(9, L"ISO-8859-1", 0));
  EXPECT_EQ(qv_test::read_bytes(latin), "four \xE9 five");
  EXPECT_EQ(Caption(0), "  t4_latin1.txt  ");

  // Re-open with Encoding > Western European (ISO-8859-1), once the menus
  // are built for the bytes written.
  Settle();
  Choose(ItemOf(2, L"ISO-8859-1", 0));
  EXPECT_EQ(view->GetEncoding(), L"ISO-8859-1");
  EXPECT_EQ(Text(view), "four \xC3\xA9 five");
  EXPECT_EQ(Caption(0), "  t4_latin1.txt  ");
  // The word typed is on the screen, in the text's black.
  edit->SetZoom(6);
  const qv_test::screen_image shot = Shot(holder_.frame);
  qv_test::KeepShot(shot, "editor_read_again_after_save_as");
  const std::string text = Text(view);
  const int five = static_cast<int>(text.find("five"));
  ASSERT_GT(five, 0);
  const wxPoint from = edit->ClientToScreen(edit->PointFromPosition(five));
  const wxPoint to = edit->ClientToScreen(edit->PointFromPosition(five + 4));
  EXPECT_GT(shot.count(from.x, from.y, to.x - from.x, edit->TextHeight(0), 0x000000, 60), 10);

  ASSERT_TRUE(KeyAndWait("ctrl+s"));
  EXPECT_EQ(qv_test::read_bytes(latin), "four \xE9 five") << "Ctrl+S writes the text shown";
  EXPECT_EQ(qv_test::read_bytes(first), "four \xC3\xA9");
}

// The platform's Save As dialog as a person meets it: titled "Save As",
// open in the tab's file's folder (the home folder for a tab
// never saved) and offering the tab's name; a name typed there is where the
// tab is saved.
TEST_F(EditorFrameTest, SaveAsOpensTitledInTheFilesFolderOfferingItsName) {
  CQVEditorView::SetSaveDialogRunner(nullptr);
  qv_test::temp_dir home;
  qv_test::scoped_env homeEnv("HOME", home.path().string().c_str());
  ShowAndActivate();
  const std::string site = dir_.file("site");
  ASSERT_EQ(::mkdir(site.c_str(), 0700), 0);
  const std::string page = site + "/page.html";
  qv_test::write_bytes(page, "<p>page</p>");
  Tabs()->OpenDocument(wxString::FromUTF8(page), "page.html");
  const struct {
    const char* name;
    std::function<void()> open;  // makes the tab and runs its Save As
    std::string folder;
    std::string offered;
    std::string typed;
    std::string saved;  // the file's bytes
  } cases[] = {
      {"a file's tab", [&] { Tabs()->GetEditorView(0)->SaveAs(); }, site, "page.html", "copy.html",
       "<p>page</p>"},
      {"a new tab, with a charset",
       [&] {
         Tabs()->NewDocument();
         Tabs()->GetActiveEditorView()->GetRichEditCtrl()->AppendText(wxString::FromUTF8("caf\xC3\xA9"));
         Tabs()->GetActiveEditorView()->SaveAsWithEncoding(L"ISO-8859-1");
       },
       home.path().string(), "Untitled1", "new.txt", "caf\xE9"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string title, name, folder;
    const auto isChooser = [](GtkWindow* window) { return GTK_IS_FILE_CHOOSER(window); };
    qv_test::modal_script script(
        {{"the save dialog", isChooser,
          [&](GtkWindow* window) {
            const char* shown = gtk_window_get_title(window);
            title = shown != nullptr ? shown : "";
            gchar* current = gtk_file_chooser_get_current_name(GTK_FILE_CHOOSER(window));
            name = current != nullptr ? current : "";
            g_free(current);
            gchar* at = gtk_file_chooser_get_current_folder(GTK_FILE_CHOOSER(window));
            folder = at != nullptr ? at : "";
            g_free(at);
            GdkRectangle frame;
            gdk_window_get_frame_extents(gtk_widget_get_window(GTK_WIDGET(window)), &frame);
            qv_test::KeepShot(qv_test::capture_screen(frame.x, frame.y, frame.width, frame.height),
                              "editor_save_as_dialog_" + std::to_string(&c - cases));
            return qv_test::xdo("key ctrl+a") && qv_test::xdo("type --delay 20 '" + c.typed + "'");
          }},
         // Save, once the name typed is the dialog's.
         {"the save dialog's Save", isChooser, [&](GtkWindow* window) {
            gchar* current = gtk_file_chooser_get_current_name(GTK_FILE_CHOOSER(window));
            const bool typed = current != nullptr && c.typed == current;
            g_free(current);
            return typed && qv_test::click_response(window, GTK_RESPONSE_ACCEPT);
          }}});
    c.open();
    EXPECT_TRUE(script.finished());
    EXPECT_EQ(title, "Save As");
    EXPECT_EQ(folder, c.folder);
    EXPECT_EQ(name, c.offered);
    const std::string saved = c.folder + "/" + c.typed;
    EXPECT_EQ(qv_test::read_bytes(saved), c.saved);
    EXPECT_EQ(Tabs()->GetActiveEditorView()->GetPath(), wxString::FromUTF8(saved));
    EXPECT_EQ(Caption(Tabs()->FindTab(Tabs()->GetActiveEditorView())), "  " + c.typed + "  ");
  }
}

// The editor's Open dialog is the program's: titled "Open", and the file
// chosen in it opens in a tab of its own.
TEST_F(EditorFrameTest, OpenShowsTheTitledDialogAndOpensTheFileChosen) {
  CQVEditorTabbedView::SetOpenDialogRunner(nullptr);
  ShowAndActivate();
  const std::string page = dir_.file("chosen.html");
  qv_test::write_bytes(page, "<p>chosen</p>");
  std::string title;
  const auto isChooser = [](GtkWindow* window) { return GTK_IS_FILE_CHOOSER(window); };
  // The path typed into the dialog's location field, as a person would.
  qv_test::modal_script script({{"the open dialog", isChooser,
                                 [&](GtkWindow* window) {
                                   const char* shown = gtk_window_get_title(window);
                                   title = shown != nullptr ? shown : "";
                                   return qv_test::xdo("key ctrl+l") &&
                                          qv_test::xdo("type --delay 10 '" + page + "'");
                                 }},
                                {"the open dialog's Open", isChooser, [&](GtkWindow* window) {
                                   gchar* typed = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(window));
                                   const bool whole = typed != nullptr && page == typed;
                                   g_free(typed);
                                   return whole && qv_test::xdo("key Return");
                                 }}});
  Tabs()->OpenDocumentDialog();
  EXPECT_TRUE(script.finished());
  EXPECT_EQ(title, "Open");
  ASSERT_NE(Tabs()->GetActiveEditorView(), nullptr);
  EXPECT_EQ(Tabs()->GetActiveEditorView()->GetPath(), wxString::FromUTF8(page));
  wxString text;
  Tabs()->GetActiveEditorView()->GetText(text);
  EXPECT_EQ(text, "<p>chosen</p>");
}

// The encoding submenus as a person opens them: each lists the same
// charsets on every opening, all four list the same ones, and a tab saved
// as another file lists what a tab that opens that file lists, the
// charset of each checked.
TEST_F(EditorFrameTest, TheEncodingSubmenusListTheSameCharsetsOnEveryOpening) {
  ShowAndActivate();
  const std::string first = dir_.file("t4.txt");
  qv_test::write_bytes(first, "four \xC3\xA9");
  Tabs()->OpenDocument(wxString::FromUTF8(first), "t4.txt");
  Tabs()->GetActiveEditorView()->GetRichEditCtrl()->AppendText(" five");
  const std::string latin = dir_.file("t4_latin1.txt");
  g_saveAnswer = wxString::FromUTF8(latin);
  ASSERT_TRUE(Pump([&] { return ItemOf(9, L"ISO-8859-1", 0) != 0; }));
  Choose(ItemOf(9, L"ISO-8859-1", 0));
  ASSERT_EQ(qv_test::read_bytes(latin), "four \xE9 five");
  Settle();

  const std::vector<std::string> listed = OpenFileSubmenu("Re-open with Encoding");
  ASSERT_FALSE(listed.empty());
  qv_test::KeepShot(Shot(holder_.frame), "editor_reopen_with_encoding");
  ASSERT_TRUE(CloseMenus());
  EXPECT_NE(std::find(listed.begin(), listed.end(), "Western European (ISO-8859-1) [x]"), listed.end())
      << "the tab's charset is checked";
  for (const char* title : {"Re-open with Encoding", "Save with Encoding", "Save As with Encoding...",
                            "Save All with Encoding"}) {
    SCOPED_TRACE(title);
    EXPECT_EQ(OpenFileSubmenu(title), listed);
    ASSERT_TRUE(CloseMenus());
  }

  // The saved file opened again, in a tab of its own.
  Tabs()->OpenDocument(wxString::FromUTF8(latin), "t4_latin1.txt");
  ASSERT_EQ(Tabs()->GetActiveEditorView()->GetEncoding(), L"ISO-8859-1");
  Settle();
  EXPECT_EQ(OpenFileSubmenu("Re-open with Encoding"), listed) << "the same file lists the same charsets";
  ASSERT_TRUE(CloseMenus());
}

TEST_F(EditorFrameTest, KeysInTheTextAndTheCaptionsOfModifiedAndSavedTabs) {
  ShowAndActivate();
  const std::string path = dir_.file("keys.html");
  qv_test::write_bytes(path, "<p>k</p>");
  Tabs()->OpenDocument(wxString::FromUTF8(path), "keys.html");
  CQVEditorView* view = Tabs()->GetActiveEditorView();
  ASSERT_TRUE(Pump([&] { return view->GetRichEditCtrl()->HasFocus(); }));
  ASSERT_TRUE(Keys("ctrl+End x"));
  ASSERT_TRUE(Pump([&] { return Caption(0) == "  * keys.html  "; })) << Caption(0);
  EXPECT_EQ(holder_.frame->GetTitle(), "Editor - [" + wxString::FromUTF8(path) + "]");
  EditorKeyUnhandled = 0;
  ASSERT_TRUE(KeyAndWait("ctrl+s"));
  ASSERT_TRUE(Pump([&] { return Caption(0) == "  keys.html  "; })) << Caption(0);
  EXPECT_EQ(qv_test::read_bytes(path), "<p>k</p>x");
  EXPECT_EQ(EditorKeyUnhandled, 0) << "the editor took Ctrl+S";

  ASSERT_TRUE(KeyAndWait("ctrl+n"));
  ASSERT_TRUE(Pump([&] { return Tabs()->GetTabCount() == 2; }));
  EXPECT_EQ(Caption(1), "  Untitled1  ");
  ASSERT_TRUE(KeyAndWait("ctrl+o"));
  ASSERT_TRUE(Pump([&] { return g_openDialogs == 1; }));

  ASSERT_TRUE(KeyAndWait("ctrl+h"));
  ASSERT_TRUE(Pump([&] {
    for (wxWindow* top : wxTopLevelWindows)
      if (wxDynamicCast(top, wxFindReplaceDialog) != nullptr && top->IsShown()) return true;
    return false;
  })) << "the Replace dialog";
  for (wxWindow* top : wxTopLevelWindows)
    if (auto* dialog = wxDynamicCast(top, wxFindReplaceDialog)) dialog->Close();

  // A key the editor does not take passes on.
  ASSERT_TRUE(qv_test::xdo("windowactivate --sync " + std::to_string(utl::NativeWindowId(holder_.frame))));
  ASSERT_TRUE(Pump([&] { return holder_.frame->IsActive(); }));
  EditorKeyUnhandled = 0;
  ASSERT_TRUE(KeyAndWait("a"));
  EXPECT_EQ(EditorKeyUnhandled, 1);
}

// A double click, a middle click and the tab menu's "Close" each close the
// tab they are on, and only that one; the menu closed without a choice
// closes nothing.
TEST_F(EditorFrameTest, ADoubleClickAMiddleClickOrTheTabMenuClosesThatTab) {
  ShowAndActivate();
  for (int i = 0; i < 4; ++i) Tabs()->NewDocument();
  ASSERT_TRUE(Pump([&] { return TabPoint(3).has_value(); }));
  using Names = std::vector<wxString>;
  ASSERT_TRUE(ClickTab(1, "click --repeat 2 --delay 60 1"));
  ASSERT_TRUE(Pump([&] { return Tabs()->GetTabCount() == 3; })) << "a double click";
  EXPECT_EQ(Captions(), (Names{"  Untitled1  ", "  Untitled3  ", "  Untitled4  "}));

  ASSERT_TRUE(Pump([&] { return TabPoint(2).has_value(); }));
  ASSERT_TRUE(ClickTab(2, "click 2"));
  ASSERT_TRUE(Pump([&] { return Tabs()->GetTabCount() == 2; })) << "a middle click";
  EXPECT_EQ(Captions(), (Names{"  Untitled1  ", "  Untitled3  "}));

  // The tab menu runs a loop of its own: it is read and answered with keys
  // as it opens.
  auto menus = std::make_shared<std::vector<std::vector<wxString>>>();
  auto answer = std::make_shared<std::string>();
  auto closed = std::make_shared<int>(0);
  Tabs()->Bind(wxEVT_MENU_CLOSE, [closed](wxMenuEvent& event) {
    event.Skip();
    ++*closed;
  });
  Tabs()->Bind(wxEVT_MENU_OPEN, [menus, answer](wxMenuEvent& event) {
    event.Skip();
    if (event.GetMenu() == nullptr) return;
    menus->push_back(Labels(event.GetMenu()));
    qv_test::xdo(*answer);
  });
  ASSERT_TRUE(Pump([&] { return TabPoint(0).has_value(); }));
  *answer = "key Escape";
  ASSERT_TRUE(ClickTab(0, "click 3"));
  ASSERT_TRUE(Pump([&] { return *closed == 1; })) << "the tab menu";
  EXPECT_EQ(menus->back(), (Names{"Close"}));
  Settle();
  EXPECT_EQ(Tabs()->GetTabCount(), 2) << "a menu closed without a choice";

  *answer = "key Down Return";
  ASSERT_TRUE(ClickTab(0, "click 3"));
  ASSERT_TRUE(Pump([&] { return Tabs()->GetTabCount() == 1; })) << "the tab menu's Close";
  EXPECT_EQ(Captions(), (Names{"  Untitled3  "}));
}

// Eight documents in an 800-pixel editor do not fit its strip: each tab
// opened is active and wholly in view, the strip offers scroll buttons and
// a list of every tab, a tab chosen from the list comes into view, and
// Ctrl+Page Up, Ctrl+Tab, Ctrl+Shift+Tab and Ctrl+Page Down step through
// the tabs, wrapping at the ends, each keeping the active tab in view and
// the keyboard in its text.
TEST_F(EditorFrameTest, EveryTabCanBeReachedAndTheKeysSwitchTabs) {
  ShowAndActivate();
  holder_.frame->SetSize(800, 500);
  ASSERT_TRUE(Pump([&] { return holder_.frame->GetSize().x == 800; }));
  for (int i = 1; i <= 8; ++i) {
    SCOPED_TRACE(i);
    Tabs()->OpenFromBytes("<p>" + std::to_string(i) + "</p>", L"UTF-8",
                          wxString::Format("a-long-document-name-%d.html", i));
    ASSERT_EQ(Tabs()->GetTabControl()->GetSelection(), i - 1);
    EXPECT_TRUE(Pump([&] { return TabInView(i - 1); })) << "the tab just opened is in view";
  }
  int index = -1;
  wxAuiTabCtrl* strip = StripOf(0, &index);
  ASSERT_NE(strip, nullptr);
  EXPECT_FALSE(TabInView(0)) << "the first tab is out of view once the last is active";
  // The strip's buttons, by what they do, and where each is.
  std::map<int, wxPoint> buttons;
  for (int x = 0; x < strip->GetClientSize().x; ++x) {
    wxAuiTabContainerButton* button = nullptr;
    if (strip->ButtonHitTest(x, strip->GetClientSize().y / 2, &button) &&
        (button->curState & wxAUI_BUTTON_STATE_HIDDEN) == 0)
      buttons[button->id] = strip->ClientToScreen(button->rect.GetPosition() + button->rect.GetSize() / 2);
  }
  EXPECT_TRUE(buttons.count(wxAUI_BUTTON_LEFT) && buttons.count(wxAUI_BUTTON_RIGHT)) << "scroll buttons";
  ASSERT_TRUE(buttons.count(wxAUI_BUTTON_WINDOWLIST)) << "the list of the tabs";

  // The list runs a loop of its own: it is read and answered with keys as
  // it opens (Down Return: its first entry).
  auto listed = std::make_shared<std::vector<wxString>>();
  strip->Bind(wxEVT_MENU_OPEN, [listed](wxMenuEvent& event) {
    event.Skip();
    if (event.GetMenu() == nullptr || !listed->empty()) return;
    *listed = Labels(event.GetMenu());
    qv_test::xdo("key Down Return");
  });
  const wxPoint list = buttons[wxAUI_BUTTON_WINDOWLIST];
  NextFrame(holder_.frame);
  ASSERT_TRUE(qv_test::xdo(qv_test::pointer_to(list.x, list.y) + " click 1"));
  ASSERT_TRUE(Pump([&] { return Tabs()->GetTabControl()->GetSelection() == 0; })) << "chosen from the list";
  ASSERT_EQ(listed->size(), 8u);
  for (int i = 0; i < 8; ++i) EXPECT_EQ((*listed)[i].Strip(wxString::both), Caption(i).Strip(wxString::both));
  EXPECT_TRUE(Pump([&] { return TabInView(0); }));

  const struct {
    const char* key;
    int tab;
  } steps[] = {{"ctrl+Prior", 7},     {"ctrl+Tab", 0},  {"ctrl+Tab", 1},  {"ctrl+shift+Tab", 0},
               {"ctrl+shift+Tab", 7}, {"ctrl+Next", 0}, {"ctrl+Next", 1}, {"ctrl+Prior", 0}};
  for (const auto& step : steps) {
    SCOPED_TRACE(step.key);
    ASSERT_TRUE(KeyAndWait(step.key));
    ASSERT_TRUE(Pump([&] { return Tabs()->GetTabControl()->GetSelection() == step.tab; }))
        << Tabs()->GetTabControl()->GetSelection();
    EXPECT_TRUE(Pump([&] { return TabInView(step.tab); }));
    EXPECT_TRUE(Pump([&] { return Tabs()->GetEditorView(step.tab)->GetRichEditCtrl()->HasFocus(); }));
  }
  EXPECT_EQ(Text(Tabs()->GetEditorView(0)), "<p>1</p>") << "the keys typed nothing";
}

// Escape closes as the close box does: with the save question, Cancel
// keeps everything, No closes.
TEST_F(EditorFrameTest, EscapeClosesWithTheSaveQuestions) {
  ShowAndActivate();
  Tabs()->NewDocument();
  Tabs()->GetActiveEditorView()->GetRichEditCtrl()->AppendText("text");
  std::string asked;
  {
    qv_test::modal_script script(Answers({GTK_RESPONSE_CANCEL}, &asked));
    ASSERT_TRUE(KeyAndWait("Escape"));
    ASSERT_TRUE(Pump([&] { return script.finished(); }));
  }
  EXPECT_EQ(asked, "Save changes made to Untitled1?");
  Settle();
  ASSERT_NE(holder_.frame, nullptr);
  EXPECT_EQ(Tabs()->GetTabCount(), 1);
  EXPECT_EQ(EditorKeyUnhandled, 0);

  ASSERT_TRUE(qv_test::xdo("windowactivate --sync " + std::to_string(utl::NativeWindowId(holder_.frame))));
  ASSERT_TRUE(Pump([&] { return holder_.frame->IsActive(); }));
  {
    qv_test::modal_script script(Answers({GTK_RESPONSE_NO}));
    ASSERT_TRUE(KeyAndWait("Escape"));
    ASSERT_TRUE(Pump([&] { return holder_.frame == nullptr; }));
  }
  EXPECT_TRUE(host_.profile.count("Settings/EditorWindowBarState")) << "the bars' state is kept";
  EXPECT_TRUE(host_.profile.count("Settings/EditorWindowState")) << "the place is kept";
}

// An Escape meant for an open menu, or for the Find dialog, closes that
// menu or dialog and leaves the editor on the screen with its tabs. The
// toolkit hands a menu's keys to its menu bar while no item of the menu is
// selected: a menu opened with a click, or one whose items are all greyed.
// The Escape the editor itself has still closes it.
TEST_F(EditorFrameTest, AnEscapeForAMenuOrTheFindDialogLeavesTheEditorOpen) {
  ShowAndActivate();
  const std::string path = dir_.file("menus.html");
  qv_test::write_bytes(path, "<p>menus</p>");
  const auto menus = [](std::size_t count) { return [count] { return ShownMenus().size() == count; }; };
  const struct {
    const char* name;
    bool tab;  // with a tab open
    std::function<bool()> open;
    std::function<bool()> gone;
  } ways[] = {
      {"Edit without a tab, its items all greyed, from the keyboard", false,
       [&] { return Keys("alt+e") && Pump(menus(1)); }, menus(0)},
      {"File opened with a click", true, [&] { return ClickMenuTitle(0); }, menus(0)},
      {"Edit opened with a click", true, [&] { return ClickMenuTitle(1); }, menus(0)},
      {"the Find dialog", true,
       [&] {
         return KeyAndWait("ctrl+f") && Pump([] { return ShownFindDialog() != nullptr; }) &&
                qv_test::xdo("windowactivate --sync " +
                             std::to_string(utl::NativeWindowId(ShownFindDialog()))) &&
                Pump([] { return ShownFindDialog()->IsActive(); });
       },
       [] { return ShownFindDialog() == nullptr; }},
  };
  for (const auto& way : ways) {
    SCOPED_TRACE(way.name);
    if (way.tab && Tabs()->GetTabCount() == 0) {
      Tabs()->OpenDocument(wxString::FromUTF8(path), "menus.html");
      ASSERT_TRUE(Pump([&] { return Tabs()->GetActiveEditorView()->GetRichEditCtrl()->HasFocus(); }));
    }
    const int tabs = Tabs()->GetTabCount();
    ASSERT_TRUE(way.open());
    ASSERT_TRUE(Keys("Escape"));
    ASSERT_TRUE(Pump(way.gone));
    // A close the Escape asked for is queued: it has run once a call
    // queued after it has.
    bool queued = false;
    if (holder_.frame != nullptr) holder_.frame->CallAfter([&] { queued = true; });
    ASSERT_TRUE(Pump([&] { return queued || holder_.frame == nullptr; }));
    ASSERT_NE(holder_.frame, nullptr) << "the Escape closed the editor";
    EXPECT_TRUE(qv_test::is_viewable(utl::NativeWindowId(holder_.frame)));
    EXPECT_EQ(Tabs()->GetTabCount(), tabs);
    ASSERT_TRUE(qv_test::xdo("windowactivate --sync " + std::to_string(utl::NativeWindowId(holder_.frame))));
    ASSERT_TRUE(Pump([&] { return holder_.frame->IsActive(); }));
  }

  ASSERT_TRUE(KeyAndWait("Escape"));
  EXPECT_TRUE(Pump([&] { return holder_.frame == nullptr; })) << "the editor's own Escape";
}

// Each item of the menus, and each button of the tool bar, shows what the
// tabs are now whenever it shows, also after it showed once without a tab:
// the File menu opened before the first tab greys Save As, Save All and
// the print items; once a file is open and typed in they are enabled, with
// Save; the Edit menu and the tool bar follow the text's own state.
TEST_F(EditorFrameTest, TheMenusAndTheToolBarFollowTheTabsEachTimeTheyShow) {
  CQVEditorTabbedView::SetOpenDialogRunner(AnswerOpenDialog);
  ShowAndActivate();
  CQVToolBar* bar = holder_.frame->GetEditorToolBar();
  const auto expectItems = [](const std::map<std::string, bool>& items) {
    for (const auto& [label, enabled] : items)
      EXPECT_EQ(ShownItemEnabled(label), std::optional<bool>(enabled)) << label;
  };
  const auto toolsAre = [&](const std::map<int, bool>& tools) {
    return Pump([&] {
      for (const auto& [tool, enabled] : tools)
        if (bar->GetToolEnabled(tool) != enabled) return false;
      return true;
    });
  };
  const std::vector<std::string> tabItems = {"Save _As...", "_Save All", "_Print...", "Print Pre_view",
                                             "P_rint Setup..."};

  // Without a tab: the commands of a tab are greyed.
  ASSERT_TRUE(ClickMenuTitle(0));
  for (const std::string& label : tabItems)
    EXPECT_EQ(ShownItemEnabled(label), std::optional<bool>(false)) << label;
  expectItems({{"_New", true}, {"_Open...", true}, {"_Save", false}, {"_Close", true}});
  ASSERT_TRUE(CloseMenus());
  EXPECT_TRUE(
      toolsAre({{ID_FILE_NEW, true}, {ID_FILE_SAVE, false}, {ID_EDIT_UNDO, false}, {ID_EDIT_FIND, false}}));

  // Ctrl+O a file, typed in.
  const std::string path = dir_.file("follow.html");
  qv_test::write_bytes(path, "<p>follow</p>");
  g_openAnswer = wxString::FromUTF8(path);
  ASSERT_TRUE(KeyAndWait("ctrl+o"));
  ASSERT_TRUE(Pump([&] { return Tabs()->GetTabCount() == 1 && Tabs()->GetActiveEditorView() != nullptr; }));
  CQVEditorView* view = Tabs()->GetActiveEditorView();
  ASSERT_TRUE(Pump([&] { return view->GetRichEditCtrl()->HasFocus(); }));
  ASSERT_TRUE(Keys("ctrl+End x"));
  ASSERT_TRUE(Pump([&] { return Caption(0) == "  * follow.html  "; })) << Caption(0);

  ASSERT_TRUE(ClickMenuTitle(0));
  for (const std::string& label : tabItems)
    EXPECT_EQ(ShownItemEnabled(label), std::optional<bool>(true)) << label;
  expectItems({{"_Save", true}, {"Re-open with Encoding", true}, {"_Close", true}});
  ASSERT_TRUE(CloseMenus());
  // Nothing selected and nothing undone yet: Cut, Copy and Redo stay grey.
  ASSERT_TRUE(ClickMenuTitle(1));
  expectItems({{"_Undo", true},
               {"_Redo", false},
               {"Cu_t", false},
               {"_Copy", false},
               {"_Paste", true},
               {"Select All", true},
               {"_Find...", true},
               {"_Replace...", true}});
  ASSERT_TRUE(CloseMenus());
  EXPECT_TRUE(toolsAre({{ID_FILE_SAVE, true},
                        {ID_SAVE_AND_REFRESH, true},
                        {ID_EDIT_UNDO, true},
                        {ID_EDIT_REDO, false},
                        {ID_EDIT_FIND, true},
                        {ID_SHOW_IN_BROWSER, false}}));

  // Undone: Redo now, and Save no more once the text is as saved.
  ASSERT_TRUE(KeyAndWait("ctrl+z"));
  ASSERT_TRUE(Pump([&] { return Caption(0) == "  follow.html  "; })) << Caption(0);
  EXPECT_TRUE(toolsAre({{ID_FILE_SAVE, false}, {ID_EDIT_UNDO, false}, {ID_EDIT_REDO, true}}));
}

// Yes with a Save As that is cancelled, or a save that fails, keeps the
// tab and the window: the changes are not lost.
TEST_F(EditorFrameTest, ASaveThatDidNotHappenStopsTheClose) {
  ShowAndActivate();
  const std::string path = dir_.file("kept.html");
  qv_test::write_bytes(path, "<p>kept</p>");
  Tabs()->OpenDocument(wxString::FromUTF8(path), "kept.html");
  Tabs()->GetActiveEditorView()->GetRichEditCtrl()->AppendText("edit");
  Tabs()->NewDocument();
  Tabs()->GetActiveEditorView()->GetRichEditCtrl()->AppendText("new");

  // Yes to the first (saved), Yes to the untitled one: its Save As is cancelled.
  {
    qv_test::modal_script script(Answers({GTK_RESPONSE_YES, GTK_RESPONSE_YES}));
    EXPECT_FALSE(holder_.frame->Close());
    EXPECT_TRUE(script.finished());
  }
  EXPECT_EQ(g_saveDialogs, 1);
  ASSERT_NE(holder_.frame, nullptr);
  EXPECT_EQ(Tabs()->GetTabCount(), 2);
  EXPECT_EQ(qv_test::read_bytes(path), "<p>kept</p>edit");
  EXPECT_TRUE(Tabs()->GetEditorView(1)->IsModified());

  // A save that fails: its error box, then the window stays.
  Tabs()->GetEditorView(0)->GetRichEditCtrl()->AppendText("more");
  SetEditorFileWriter(FailingWriter);
  {
    qv_test::modal_script script(Answers({GTK_RESPONSE_YES, 0}));
    EXPECT_FALSE(Tabs()->CloseAll());
    EXPECT_TRUE(script.finished());
  }
  EXPECT_EQ(qv_test::read_bytes(path), "<p>kept</p>edit");
  EXPECT_EQ(Tabs()->GetTabCount(), 2);

  // Closing the one tab: the same rule.
  {
    qv_test::modal_script script(Answers({GTK_RESPONSE_YES, 0}));
    Tabs()->CloseTab(0);
    EXPECT_TRUE(script.finished());
  }
  EXPECT_EQ(Tabs()->GetTabCount(), 2);
}

TEST_F(EditorFrameTest, AFileThatCannotBeOpenedSaysWhyAndLeavesAnEmptyTab) {
  ShowAndActivate();
  const std::string missing = dir_.file("gone.html");
  std::string shown;
  {
    qv_test::modal_script script({{"Quenvar", [&](GtkWindow* box) {
                                     gchar* text = nullptr;
                                     g_object_get(box, "text", &text, nullptr);
                                     shown = text != nullptr ? text : "";
                                     g_free(text);
                                     return qv_test::xdo("key Return");
                                   }}});
    Tabs()->OpenDocument(wxString::FromUTF8(missing), "gone.html");
    EXPECT_TRUE(script.finished());
  }
  EXPECT_NE(shown.find(missing), std::string::npos) << shown;
  EXPECT_NE(shown.find(std::error_code(ENOENT, std::generic_category()).message()), std::string::npos)
      << shown;
  ASSERT_EQ(Tabs()->GetTabCount(), 1);
  EXPECT_TRUE(Tabs()->GetEditorView(0)->GetPath().empty());
  EXPECT_EQ(Text(Tabs()->GetEditorView(0)), "");
}

TEST_F(EditorFrameTest, LineNumbersReachEveryTabAndTheStatusShowsTheCharset) {
  Show();
  Tabs()->NewDocument();
  Tabs()->OpenFromBytes("caf\xE9", L"windows-1252", "h_page.html");
  EXPECT_EQ(Caption(1), "  h_page.html  ");
  EXPECT_TRUE(Tabs()->GetEditorView(1)->GetPath().empty());
  for (int tab = 0; tab < 2; ++tab)
    EXPECT_EQ(Tabs()->GetEditorView(tab)->GetRichEditCtrl()->GetMarginWidth(0), 0);
  host_.lineNumbers = true;
  Tabs()->ApplyLineNumbers();
  for (int tab = 0; tab < 2; ++tab)
    EXPECT_GT(Tabs()->GetEditorView(tab)->GetRichEditCtrl()->GetMarginWidth(0), 0);
  ASSERT_TRUE(Pump([&] { return holder_.frame->GetEditorStatusBar()->GetStatusText(1) == "windows-1252"; }));
  Tabs()->GetTabControl()->SetSelection(0);
  ASSERT_TRUE(Pump([&] { return holder_.frame->GetEditorStatusBar()->GetStatusText(1) == "UTF-8"; }));

  // A handed-over page has no path: Save runs Save As.
  Tabs()->GetTabControl()->SetSelection(1);
  g_saveAnswer = wxString::FromUTF8(dir_.file("h_page.html"));
  ASSERT_TRUE(Tabs()->GetEditorView(1)->Save());
  EXPECT_EQ(g_saveDialogs, 1);
  EXPECT_EQ(qv_test::read_bytes(dir_.file("h_page.html")), "caf\xE9");
}

// What a person sees of an HTML file: tags, attributes and values in their
// colours where the text has them, the line numbers in their margin and the
// charset in the status bar. The picture is kept for the reader.
TEST_F(EditorFrameTest, AnHtmlFileShowsItsColoursLineNumbersAndCharset) {
  host_.lineNumbers = true;
  ShowAndActivate();
  const std::string path = dir_.file("shot.html");
  qv_test::write_bytes(path, "<html>\n<body class=\"page\">\n<p id=\"first\">Hello</p>\n</body>\n</html>\n");
  Tabs()->OpenDocument(wxString::FromUTF8(path), "shot.html");
  CQVEditorView* view = Tabs()->GetActiveEditorView();
  wxStyledTextCtrl* edit = view->GetRichEditCtrl();
  edit->SetZoom(6);
  ASSERT_TRUE(Pump([&] { return holder_.frame->GetEditorStatusBar()->GetStatusText(1) == "UTF-8"; }));
  edit->Colourise(0, -1);
  NextFrame(holder_.frame);
  const qv_test::screen_image shot = Shot(holder_.frame);
  qv_test::KeepShot(shot, "editor_html_file");
  ASSERT_FALSE(shot.empty());
  // The box of the characters from position from to to (line 2), on the
  // screen.
  const std::string text = Text(view);
  auto box = [&](const std::string& word) {
    const int from = static_cast<int>(text.find(word));
    const wxPoint start = edit->ClientToScreen(edit->PointFromPosition(from));
    const wxPoint end = edit->ClientToScreen(edit->PointFromPosition(from + static_cast<int>(word.size())));
    return wxRect(start.x, start.y, end.x - start.x, edit->TextHeight(0));
  };
  const struct {
    const char* what;
    std::string word;
    std::uint32_t colour;
  } cases[] = {
      {"tag", "<body", 0x800000},
      {"attribute", "class", 0xFF0000},
      {"value", "\"page\"", 0x0000FF},
      {"text stays black", "Hello", 0x000000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const wxRect at = box(c.word);
    EXPECT_GT(shot.count(at.x, at.y, at.width, at.height, c.colour, 60), 10)
        << at.x << "," << at.y << " " << at.width << "x" << at.height;
  }
  // The attribute's letters are not in the tag's colour.
  const wxRect attribute = box("class");
  EXPECT_EQ(shot.count(attribute.x, attribute.y, attribute.width, attribute.height, 0x800000, 30), 0);
  // The line numbers in the margin.
  const wxPoint margin = edit->ClientToScreen(wxPoint(0, 0));
  EXPECT_GT(shot.count(margin.x, margin.y, edit->GetMarginWidth(0), edit->TextHeight(0) * 5, 0x2B91AF, 60),
            10);
}

// Save and Refresh saves a modified file and has the main window reload
// its workspace; it and Show in Browser need a path (Show in Browser also a
// browser in the current workspace, which this test has none of).
TEST_F(EditorFrameTest, SaveAndRefreshSavesAndHasTheMainWindowReload) {
  auto* main = new wxFrame(nullptr, wxID_ANY, "main");
  int reloads = 0;
  main->Bind(
      utl::EVT_PRIVATE_MESSAGE, [&](utl::PrivateMessageEvent&) { ++reloads; }, utl::WM_QV_DIRECTORYCHANGED);
  host_.main = main;
  Show();
  auto enabled = [&](int command) {
    wxUpdateUIEvent update(command);
    holder_.frame->HandleWindowEvent(update);
    holder_.frame->UpdateMenuItems(*FileMenu());
    return !update.GetSetEnabled() || update.GetEnabled();
  };
  Tabs()->NewDocument();
  EXPECT_FALSE(enabled(ID_SAVE_AND_REFRESH)) << "no path";
  EXPECT_FALSE(enabled(ID_SHOW_IN_BROWSER)) << "no path";

  const std::string path = dir_.file("refresh.html");
  qv_test::write_bytes(path, "<p>r</p>");
  Tabs()->OpenDocument(wxString::FromUTF8(path), "refresh.html");
  EXPECT_TRUE(enabled(ID_SAVE_AND_REFRESH));
  EXPECT_FALSE(enabled(ID_SHOW_IN_BROWSER)) << "no browser in the current workspace";
  Tabs()->GetActiveEditorView()->GetRichEditCtrl()->AppendText("!");
  wxCommandEvent command(wxEVT_MENU, ID_SAVE_AND_REFRESH);
  holder_.frame->HandleWindowEvent(command);
  EXPECT_EQ(qv_test::read_bytes(path), "<p>r</p>!");
  ASSERT_TRUE(Pump([&] { return reloads == 1; }));
  host_.main = nullptr;
  main->Destroy();
}

// Print (Ctrl+P) reaches the platform's print dialog; the test stops
// there (Escape).
TEST_F(EditorFrameTest, PrintOpensThePlatformsPrintDialog) {
  ShowAndActivate();
  Tabs()->OpenFromBytes("<p>print me</p>", L"UTF-8", "print.html");
  std::string title;
  qv_test::modal_script script({{"the print dialog",
                                 [](GtkWindow* window) {
                                   const char* name = gtk_window_get_title(window);
                                   return GTK_IS_DIALOG(window) && name != nullptr &&
                                          std::string(name) != "Quenvar";
                                 },
                                 [&](GtkWindow* window) {
                                   title = gtk_window_get_title(window);
                                   return qv_test::xdo("key Escape");
                                 }}});
  ASSERT_TRUE(Keys("ctrl+p"));
  ASSERT_TRUE(Pump([&] { return script.finished(); }, std::chrono::milliseconds(60000)));
  EXPECT_FALSE(title.empty());
  ASSERT_NE(holder_.frame, nullptr) << "the editor stays";
}

}  // namespace
