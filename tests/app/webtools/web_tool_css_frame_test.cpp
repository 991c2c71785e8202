// The CSS tab over a real background document with two style sheets (the
// page's own and a linked one from a page server on 127.0.0.1): the box and
// the tree, edit mode's ticks and write-back, the editor's undo across
// sheets, refills and Save As (names, text, charset, failures).

#include "app/webtools/web_tool_css_frame.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <wx/dialog.h>
#include <wx/frame.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/controls/ex_tree_ctrl.h"
#include "app/controls/layout_report.h"
#include "app/controls/tb_combo_box.h"
#include "app/shell/app_command_ids.h"
#include "app/shell/qv_find_dialog.h"
#include "app/utl/module_text.h"
#include "app/webtools/web_tool.h"
#include "app/webtools/web_tool_background_browser.h"
#include "app/webtools/web_tool_controller.h"
#include "app/webtools/web_tool_css_edit_view.h"
#include "app/webtools/web_tool_css_tree_view.h"
#include "app/webtools/web_tool_report.h"
#include "app/webtools/web_tool_tabbed_view.h"
#include "engine/statistics/statistics_value.h"
#include "halcyne/css/css_style_sheet.h"
#include "tests/app/webtools/css_tab_state.h"
#include "tests/app/webtools/document_engine_suite.h"
#include "tests/plugins/webkit/page_server.h"
#include "tests/support/modal_script.h"
#include "tests/support/scoped_env.h"
#include "tests/support/screen_pixels.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wx_app.h"
#include "tests/support/wx_display_test.h"
#include "tests/support/xdo.h"

namespace {

// Without a doctype the page takes the server's text/html answer for its
// linked sheet.
constexpr const char* kPage =
    "<html><head><style>p { color: blue }</style><link rel=\"stylesheet\" href=\"/b.css\"></head>"
    "<body><p>one</p></body></html>";
constexpr const char* kLinked = "div { margin: 0 }\n";

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string Narrow(const tools::module_wstring& text) {
  return utl::ToWxString(text).ToStdString(wxConvUTF8);
}

class WebToolCssFrameTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    qv_test::process_config_home();
    ASSERT_TRUE(qv_test::start_document_engine(true));
  }
  static void TearDownTestSuite() { qv_test::stop_document_engine(); }

  void SetUp() override {
    ASSERT_TRUE(qv_test::start_wx_app());
    ASSERT_TRUE(qv_test::wx_has_display()) << "needs a display";
    frame_ = new wxFrame(nullptr, wxID_ANY, "css tab", wxPoint(0, 0), wxSize(700, 500));
    pane_ = new CQVWebTool;
    ASSERT_TRUE(pane_->Create(frame_, nullptr, nullptr));
    frame_->Show();
    controller_ = pane_->GetController();
    css_ = controller_->GetCssFrame();
    ASSERT_NE(css_, nullptr);
    server_ = std::make_unique<qv_test::page_server>(
        std::map<std::string, std::string>{{"/page", kPage}, {"/b.css", kLinked}, {"/bare", "<p>x</p>"}});
    Load("/page");
  }
  void TearDown() override {
    frame_->Destroy();
    qv_test::wx_pump_pending();
  }

  void Load(const std::string& path) {
    CQVWebToolBackgroundBrowser& background = controller_->GetBackgroundBrowser();
    controller_->Navigate(wxString::FromUTF8(server_->url(path)));
    // The navigation put the tab in its loading state; the load's end
    // fills it (the flag may still tell of the page before).
    ASSERT_TRUE(qv_test::wx_pump_until(
        [&] { return background.loaded != 0 && qv_test::CssTab(*controller_) != "loading"; }));
    qv_test::wx_pump_pending();
  }
  css::CssStyleSheet* Sheet(unsigned int index) const {
    return static_cast<css::CssStyleSheet*>(css_->GetStyleSheetBox()->GetClientData(index));
  }
  std::string Text(css::CssStyleSheet* sheet) const { return Narrow(sheet->content_as_string(true)); }
  wxStyledTextCtrl* Editor() const { return css_->GetEditView()->GetRichEditCtrl(); }
  void ChooseSheet(int index) {
    css_->GetStyleSheetBox()->SetSelection(index);
    wxCommandEvent change(wxEVT_COMBOBOX, css_->GetStyleSheetBox()->GetId());
    change.SetEventObject(css_->GetStyleSheetBox());
    css_->GetStyleSheetBox()->GetEventHandler()->ProcessEvent(change);
  }

  qv_test::temp_dir dir_;
  wxFrame* frame_ = nullptr;
  CQVWebTool* pane_ = nullptr;
  CQVWebToolController* controller_ = nullptr;
  CQVWebToolCssFrame* css_ = nullptr;
  std::unique_ptr<qv_test::page_server> server_;
};

// The box lists the document's sheets in order under their titles, the
// first shown in the tree; a page without sheets leaves the box disabled,
// the tree with its message and nothing to save.
TEST_F(WebToolCssFrameTest, TheBoxListsTheDocumentsSheetsAndTheTreeShowsTheFirst) {
  EXPECT_EQ(qv_test::CssTab(*controller_), "sheets 2");
  ASSERT_EQ(css_->GetCurrentStyleSheet(), Sheet(0));
  EXPECT_EQ(Text(Sheet(0)), "p { color: blue }");
  EXPECT_EQ(Text(Sheet(1)), kLinked);
  EXPECT_EQ(css_->GetStyleSheetBox()->GetString(1).ToStdString(), server_->url("/b.css"));
  EXPECT_GT(css_->GetTreeView()->m_pTree->GetCount(), 0u);

  ChooseSheet(1);
  EXPECT_EQ(css_->GetCurrentStyleSheet(), Sheet(1));
  // The Style tab's road: a listed sheet is shown, another changes nothing.
  css_->SelectStyleSheet(Sheet(0));
  EXPECT_EQ(css_->GetCurrentStyleSheet(), Sheet(0));
  css::CssStyleSheet* first = Sheet(0);
  Load("/bare");
  EXPECT_EQ(qv_test::CssTab(*controller_), "no sheets");
  EXPECT_EQ(css_->GetCurrentStyleSheet(), nullptr);
  EXPECT_EQ(css_->ProposedFileName(), "");
  css_->SelectStyleSheet(first);
  EXPECT_EQ(css_->GetCurrentStyleSheet(), nullptr) << "no longer listed";
  wxString error;
  EXPECT_FALSE(css_->SaveStyleSheetAs(wxString::FromUTF8(dir_.file("none.css")), error));
}

// Edit mode sends a changed text on the next tick and keeps it per sheet;
// the document keeps its sheets until edit mode is left, which rebuilds
// every edited one and then the tree.
TEST_F(WebToolCssFrameTest, EditModeKeepsEachSheetsTextAndWritesAllBackOnLeaving) {
  const long editUses = qv_test::counted(u"webtool_css_edit_mode_n");
  css_->OnEditMode();
  ASSERT_TRUE(css_->IsTextMode());
  EXPECT_TRUE(css_->IsEditTimerRunning());
  EXPECT_EQ(qv_test::counted(u"webtool_css_edit_mode_n"), editUses + 1);
  EXPECT_EQ(Editor()->GetText().ToStdString(), "p { color: blue }");
  EXPECT_FALSE(Editor()->CanUndo()) << "the loaded text is no edit";

  // A tick without a change keeps nothing; the timer's own tick takes a
  // change.
  css_->ApplyEditedText();
  EXPECT_TRUE(css_->GetEditedTexts().empty());
  Editor()->SetText("p { color: green }");
  ASSERT_TRUE(qv_test::wx_pump_until([&] { return !css_->GetEditedTexts().empty(); }));
  EXPECT_EQ(*css_->GetEditedTexts().at(Sheet(0)), "p { color: green }");
  EXPECT_EQ(Text(Sheet(0)), "p { color: blue }") << "the document waits";

  // Another sheet: its own text, and Ctrl+Z cannot bring back the first's.
  ChooseSheet(1);
  EXPECT_EQ(Editor()->GetText().ToStdString(), kLinked);
  EXPECT_FALSE(Editor()->CanUndo());
  Editor()->Undo();
  EXPECT_EQ(Editor()->GetText().ToStdString(), kLinked);
  Editor()->SetText("div { margin: 1px }");
  css_->ApplyEditedText();
  ASSERT_EQ(css_->GetEditedTexts().size(), 2u);
  // Back to the first: its edited text, not the document's.
  ChooseSheet(0);
  EXPECT_EQ(Editor()->GetText().ToStdString(), "p { color: green }");

  css_->OnEditMode();
  EXPECT_FALSE(css_->IsTextMode());
  EXPECT_FALSE(css_->IsEditTimerRunning());
  EXPECT_TRUE(css_->GetEditedTexts().empty());
  EXPECT_EQ(Text(Sheet(0)), "p { color: green }");
  EXPECT_EQ(Text(Sheet(1)), "div { margin: 1px }");
  // The document reports the change: the tree comes back for the sheet.
  ASSERT_TRUE(qv_test::wx_pump_until([&] { return qv_test::CssTab(*controller_) == "sheets 2"; }));
  EXPECT_EQ(css_->GetCurrentStyleSheet(), Sheet(0));
  EXPECT_FALSE(css_->GetTreeView()->CanUndo());
}

// Leaving edit mode unchanged refills the box and rebuilds the tree;
// leaving the tab unchanged (no refill) does nothing; leaving the tab
// after a change writes it back.
TEST_F(WebToolCssFrameTest, LeavingEditModeOrTheTabWithoutAChange) {
  css_->OnEditMode();
  qv_test::MarkCssTab(*controller_);
  css_->CommitEditedStyleSheets(true);
  EXPECT_EQ(qv_test::CssTab(*controller_), "kept");
  css_->OnEditMode();
  EXPECT_EQ(qv_test::CssTab(*controller_), "sheets 2") << "refilled";

  css_->OnEditMode();
  Editor()->SetText("p { color: red }");
  css_->ApplyEditedText();
  css_->CommitEditedStyleSheets(true);
  EXPECT_TRUE(css_->IsTextMode()) << "the mode stays";
  EXPECT_EQ(Text(Sheet(0)), "p { color: red }");
}

// The tick follows every way the editor's text changes: typing, the
// editor's own Undo and Redo, and a change made and taken back between two
// ticks (nothing sent). Texts outside ASCII keep their characters on the
// way to the document.
TEST_F(WebToolCssFrameTest, EachTickTakesTypingUndoAndRedoAndNothingForAChangeTakenBack) {
  css_->OnEditMode();
  auto edited = [&]() -> std::string {
    const auto found = css_->GetEditedTexts().find(Sheet(0));
    return found != css_->GetEditedTexts().end() ? *found->second : "(none)";
  };
  Editor()->SetSelection(0, 0);
  Editor()->AddText("b { }\n");
  Editor()->DeleteRange(0, 6);
  css_->ApplyEditedText();
  EXPECT_EQ(edited(), "(none)") << "typed and taken back before the tick";

  Editor()->InsertText(Editor()->GetLength(), wxString::FromUTF8(" /* grün ✓ */"));
  css_->ApplyEditedText();
  const std::string typed = "p { color: blue } /* grün ✓ */";
  EXPECT_EQ(edited(), typed);
  Editor()->Undo();
  css_->ApplyEditedText();
  EXPECT_EQ(edited(), "p { color: blue }") << "the editor's Undo is a change";
  Editor()->Redo();
  css_->ApplyEditedText();
  EXPECT_EQ(edited(), typed);
  css_->ApplyEditedText();
  EXPECT_EQ(edited(), typed);

  // Away to the other sheet and back: the edited text comes back whole,
  // Undo cannot reach past it, and leaving edit mode writes it back.
  ChooseSheet(1);
  ChooseSheet(0);
  EXPECT_EQ(Editor()->GetText().ToStdString(wxConvUTF8), typed);
  EXPECT_FALSE(Editor()->CanUndo());
  css_->OnEditMode();
  EXPECT_EQ(Text(Sheet(0)), typed);
}

// The message box's text.
std::string BoxText(GtkWindow* window) {
  gchar* text = nullptr;
  g_object_get(window, "text", &text, nullptr);
  std::string out = text != nullptr ? text : "";
  g_free(text);
  return out;
}

// Find in the editor: a match after the caret is selected; none is
// reported the first time, and the same text again offers to continue from
// the top, where Yes finds it; F3 repeats the last text.
TEST_F(WebToolCssFrameTest, FindInTheEditorReportsThenOffersToContinueFromTheTop) {
  css_->OnEditMode();
  frame_->Raise();
  ASSERT_TRUE(qv_test::wx_pump_until([&] { return frame_->IsActive(); }));
  Editor()->SetText("a { color: red }\nb { color: blue }\n");
  CQVWebToolCssEditView* view = css_->GetEditView();
  EXPECT_TRUE(view->FindNext("blue", false));
  EXPECT_EQ(Editor()->GetSelectedText(), "blue");
  EXPECT_FALSE(view->FindNext("", false)) << "an empty text does nothing";
  EXPECT_EQ(view->m_strLastFindText, "blue");

  std::vector<std::string> seen;
  auto isBox = [](GtkWindow* window) {
    return GTK_IS_MESSAGE_DIALOG(window) && g_object_get_data(G_OBJECT(window), "qv-answered") == nullptr;
  };
  auto answer = [&](int response) {
    return [&seen, response](GtkWindow* box) {
      seen.push_back(BoxText(box));
      if (!qv_test::click_response(box, response)) return false;
      g_object_set_data(G_OBJECT(box), "qv-answered", box);
      return true;
    };
  };
  {
    // "COLOR" with Match case: none after the caret, none before either.
    qv_test::modal_script script({{"box", isBox, answer(GTK_RESPONSE_OK)}});
    EXPECT_FALSE(view->FindNext("COLOR", true));
    EXPECT_TRUE(script.finished());
  }
  {
    qv_test::modal_script script({{"box", isBox, answer(GTK_RESPONSE_YES)}});
    view->m_bMatchCase = 0;
    view->OnFindNextKey();  // "COLOR" again, now without Match case
    EXPECT_TRUE(script.finished());
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"\"COLOR\" not found.",
                                            "Next occurrence of \"COLOR\" not found. Continue the search "
                                            "from the beginning of the document?"}));
  EXPECT_EQ(Editor()->GetSelectionStart(), 4) << "the first one, from the top";
  EXPECT_EQ(Editor()->GetSelectedText(), "color");
  view->OnFindNextKey();
  EXPECT_EQ(Editor()->GetSelectionStart(), 21) << "the next one";
}

// The program's Find dialog, open now (null: none).
wxDialog* FindDialog() {
  for (wxWindow* window : wxTopLevelWindows) {
    auto* dialog = dynamic_cast<wxDialog*>(window);
    if (dialog != nullptr && dialog->GetTitle() == "Find" && dialog->IsShown()) return dialog;
  }
  return nullptr;
}

// Find opened with Ctrl+F in the text, closed each way a person closes it
// (its OK after typing, its Cancel, Escape, the window manager's close):
// the keyboard is back in the text, so the next F3 finds the next match.
TEST_F(WebToolCssFrameTest, TheKeyboardIsBackInTheTextWhicheverWayFindCloses) {
  InstallWebTreeFindDialog();
  pane_->GetTabbedView()->SetActiveTab(CQVWebToolTabbedView::kCssTab);
  css_->OnEditMode();
  frame_->Raise();
  ASSERT_TRUE(qv_test::wx_pump_until(
      [&] { return frame_->IsActive() && Editor()->IsShownOnScreen() && Editor()->GetSize().y > 60; }));
  const std::string line = "a { color: red }\n";
  std::string text;
  for (int i = 0; i < 6; ++i) text += line;
  Editor()->SetText(text);
  const int step = static_cast<int>(line.size());
  const int first = static_cast<int>(line.find("color"));
  // The keyboard in the text.
  Editor()->SetFocus();
  ASSERT_TRUE(qv_test::wx_pump_until([&] { return wxWindow::FindFocus() == Editor(); }));
  Editor()->SetSelection(0, 0);

  const auto pressIn = [](const std::string& keys) {
    return [keys](GtkWindow*) { return qv_test::xdo("key --clearmodifiers " + keys); };
  };
  const auto clickCancel = [](GtkWindow*) {
    wxDialog* dialog = FindDialog();
    wxWindow* cancel = dialog != nullptr ? dialog->FindWindow(IDC_CANCEL) : nullptr;
    if (cancel == nullptr) return false;
    const wxRect button = cancel->GetScreenRect();
    return qv_test::xdo(qv_test::pointer_to(button.x + button.width / 2, button.y + button.height / 2) +
                        " click 1");
  };
  struct Close {
    const char* name;
    std::function<bool(GtkWindow*)> close;
  };
  const std::vector<Close> closes = {
      {"OK after typing the text",
       [](GtkWindow*) { return qv_test::xdo("type --delay 20 color") && qv_test::xdo("key Return"); }},
      {"Cancel", clickCancel},
      {"Escape", pressIn("Escape")},
      {"the window manager's close", pressIn("alt+F4")},
  };
  int match = 0;
  for (const Close& c : closes) {
    SCOPED_TRACE(c.name);
    {
      qv_test::modal_script script({{"Find", c.close}});
      ASSERT_TRUE(qv_test::xdo("key --clearmodifiers ctrl+f"));
      ASSERT_TRUE(qv_test::wx_pump_until([&] { return script.finished() && FindDialog() == nullptr; }))
          << "Find did not open and close";
    }
    // OK found the first match; the others leave the selection.
    if (match == 0) match = 1;
    ASSERT_EQ(Editor()->GetSelectionStart(), first + (match - 1) * step);
    ASSERT_TRUE(qv_test::wx_pump_until([&] { return frame_->IsActive(); }));
    ASSERT_TRUE(qv_test::xdo("key --clearmodifiers F3"));
    ++match;
    EXPECT_TRUE(qv_test::wx_pump_until([&] {
      return Editor()->GetSelectionStart() == first + (match - 1) * step;
    })) << "F3 after Find closed left the selection at "
        << Editor()->GetSelectionStart();
    EXPECT_EQ(Editor()->GetSelectedText(), "color");
  }
}

// Find selects exactly what it found, whatever the script (the editor
// counts in bytes of UTF-8, a text in characters), and without Match case
// a letter finds its other case beyond ASCII too.
TEST_F(WebToolCssFrameTest, FindSelectsExactlyTheMatchInAnyScript) {
  css_->OnEditMode();
  Editor()->SetText(
      wxString::FromUTF8("p::after { content: \"\xE2\x82\xAC 5\" }\n/* caf\xC3\xA9 CAF\xC3\x89 "
                         "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E "
                         "\xD0\xBA\xD0\xBE\xD0\xB4 */\n"));
  CQVWebToolCssEditView* view = css_->GetEditView();
  auto selected = [&] { return Editor()->GetSelectedText().ToStdString(wxConvUTF8); };
  struct Find {
    const char* text;
    bool matchCase;
    const char* selected;
  };
  const Find finds[] = {
      {"\xE2\x82\xAC", false, "\xE2\x82\xAC"},
      {"\xE2\x82\xAC 5", true, "\xE2\x82\xAC 5"},
      {"\xC3\xA9", true, "\xC3\xA9"},
      {"CAF\xC3\x89", false, "caf\xC3\xA9"},  // the first one, without Match case
      {"CAF\xC3\x89", true, "CAF\xC3\x89"},
      {"\xE6\x97\xA5\xE6\x9C\xAC", true, "\xE6\x97\xA5\xE6\x9C\xAC"},
      {"\xD0\xBA\xD0\xBE\xD0\xB4", true, "\xD0\xBA\xD0\xBE\xD0\xB4"},
  };
  // Every text is there: a "not found" box would be a fault (answered here
  // so that the test ends).
  qv_test::modal_script guard(
      {{"unexpected box", [](GtkWindow* window) { return GTK_IS_MESSAGE_DIALOG(window) != 0; },
        [](GtkWindow*) { return qv_test::xdo("key Escape"); }}});
  for (const Find& find : finds) {
    SCOPED_TRACE(find.text);
    Editor()->SetSelection(0, 0);
    ASSERT_TRUE(view->FindNext(wxString::FromUTF8(find.text), find.matchCase));
    EXPECT_EQ(selected(), find.selected);
  }
  // F3 goes on after the whole of the last match: "é" again, then "É".
  Editor()->SetSelection(0, 0);
  ASSERT_TRUE(view->FindNext(wxString::FromUTF8("\xC3\xA9"), false));
  const int first = Editor()->GetSelectionStart();
  view->OnFindNextKey();
  EXPECT_EQ(selected(), "\xC3\x89");
  EXPECT_GT(Editor()->GetSelectionStart(), first);
  EXPECT_EQ(guard.done, 0u);
}

// The text mode's first line shows whole: a line of accented capitals
// over the same line looks the same on the screen, accents included (they
// stand above the font's ascent, and were cut off at the editor's top).
TEST_F(WebToolCssFrameTest, TheTextModesFirstLineShowsWhole) {
  pane_->GetTabbedView()->SetActiveTab(CQVWebToolTabbedView::kCssTab);
  css_->OnEditMode();
  frame_->Raise();
  const wxString line = wxString::FromUTF8("\xC3\x85\xC3\x89\xC3\x9C\xC3\x91 \xC3\x82 { top: 0 }");
  Editor()->SetText(line + "\n" + line + "\n");
  Editor()->GotoPos(Editor()->GetLength());  // the caret on the third line
  const int height = Editor()->TextHeight(0);
  ASSERT_GT(height, 0);
  // Each row of a line's band as ink (#) and paper (.).
  auto band = [&](const qv_test::screen_image& shot, const wxPoint& top, int line, int width) {
    std::string rows;
    for (int y = top.y + line * height; y < top.y + (line + 1) * height; ++y) {
      for (int x = top.x; x < top.x + width; ++x)
        rows += qv_test::near_colour(shot.at(x, y), 0xFFFFFF, 60) ? '.' : '#';
      rows += '\n';
    }
    return rows;
  };
  qv_test::screen_image shot;
  std::string first, second;
  const bool same = qv_test::wx_pump_until(
      [&] {
        if (!Editor()->IsShownOnScreen()) return false;
        const wxPoint top = Editor()->GetScreenPosition();
        const int width = std::min(Editor()->GetClientSize().x, Editor()->TextWidth(0, line) + 4);
        shot = qv_test::capture_screen(top.x, top.y, width, 3 * height);
        first = band(shot, top, 0, width);
        second = band(shot, top, 1, width);
        // Drawn: letters (ink) on the editor's paper, which the rest is.
        const auto ink = std::count(second.begin(), second.end(), '#');
        const auto paper = std::count(second.begin(), second.end(), '.');
        return ink > 0 && paper > 2 * ink && first == second;
      },
      std::chrono::seconds(10));
  const wxRect tab = css_->GetScreenRect();
  qv_test::KeepShot(qv_test::capture_screen(tab.x, tab.y, tab.width, tab.height), "css_text_mode_first_row");
  EXPECT_TRUE(same) << "first line:\n" << first << "second line:\n" << second;
}

// Save As: the proposed names, the text as shown or typed, the sheet's
// charset, empty texts, and failures that keep the old file.
TEST_F(WebToolCssFrameTest, SaveAsWritesTheShownTextInTheSheetsCharset) {
  // The names offered: the linked sheet's own, the <style> block's after
  // its page (the table of addresses is style_sheet_file_name_test's).
  EXPECT_EQ(css_->ProposedFileName().ToStdString(), "page-style1.css");
  ChooseSheet(1);
  EXPECT_EQ(css_->ProposedFileName().ToStdString(), "b.css");

  struct save_case {
    const char* name;
    bool editMode;
    const char* typed;  // null: the sheet's text
    const char* charset;
    std::string bytes;
  };
  const std::vector<save_case> cases = {
      {"standard mode", false, nullptr, "UTF-8", kLinked},
      {"typed, never applied", true, "div { color: red }", "UTF-8", "div { color: red }"},
      {"windows-1252", true, "p::after { content: \"\xC3\xA9\" }", "windows-1252",
       "p::after { content: \"\xE9\" }"},
      {"utf-8", true, "p::after { content: \"\xC3\xA9\" }", "UTF-8", "p::after { content: \"\xC3\xA9\" }"},
      {"empty text", true, "", "UTF-8", ""},
  };
  for (const save_case& c : cases) {
    SCOPED_TRACE(c.name);
    Sheet(1)->set_charset(utl::ToUtf16As<tools::module_wstring>(wxString(c.charset)));
    if (c.editMode != css_->IsTextMode()) css_->OnEditMode();
    if (c.typed != nullptr) Editor()->SetText(wxString::FromUTF8(c.typed));
    const std::string path = dir_.file(std::string(c.name) + ".css");
    std::ofstream(path) << "old content";
    wxString error;
    EXPECT_TRUE(css_->SaveStyleSheetAs(wxString::FromUTF8(path), error)) << error;
    EXPECT_EQ(ReadFile(path), c.bytes);
  }
  EXPECT_TRUE(css_->GetEditedTexts().empty()) << "saving applies nothing";
}

TEST_F(WebToolCssFrameTest, SaveAsKeepsTheFilesModeAndAFailedSaveKeepsTheFile) {
  const long saves = qv_test::counted(u"webtool_css_save_as_n");
  // An existing file keeps its mode; a new one gets 0666 less the umask.
  const std::string existing = dir_.file("kept.css");
  std::ofstream(existing) << "old";
  ASSERT_EQ(::chmod(existing.c_str(), 0640), 0);
  wxString error;
  ASSERT_TRUE(css_->SaveStyleSheetAs(wxString::FromUTF8(existing), error)) << error;
  struct stat status;
  ASSERT_EQ(::stat(existing.c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 07777, 0640u);
  const mode_t mask = ::umask(022);
  ::umask(mask);
  const std::string created = dir_.file("new.css");
  ASSERT_TRUE(css_->SaveStyleSheetAs(wxString::FromUTF8(created), error)) << error;
  ASSERT_EQ(::stat(created.c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 07777, 0666u & ~mask);
  EXPECT_EQ(ReadFile(created), "p { color: blue }");

  // A write beyond the file-size limit fails (no signal), and the old
  // file keeps its bytes and mode.
  css_->OnEditMode();
  Editor()->SetText(wxString('x', 4096));
  struct rlimit old;
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
  void (*oldHandler)(int) = ::signal(SIGXFSZ, SIG_IGN);
  struct rlimit limited = old;
  limited.rlim_cur = 100;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
  error.clear();
  const bool saved = css_->SaveStyleSheetAs(wxString::FromUTF8(existing), error);
  ::setrlimit(RLIMIT_FSIZE, &old);
  ::signal(SIGXFSZ, oldHandler);
  EXPECT_FALSE(saved);
  EXPECT_FALSE(error.empty());
  EXPECT_EQ(ReadFile(existing), "p { color: blue }");
  ASSERT_EQ(::stat(existing.c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 07777, 0640u);

  // A text the conversion gives no bytes for (a charset the library does
  // not know) is a failure, never an empty file.
  Sheet(0)->set_charset(u"no-such-charset");
  Editor()->SetText("p { color: red }");
  error.clear();
  EXPECT_FALSE(css_->SaveStyleSheetAs(wxString::FromUTF8(existing), error));
  EXPECT_EQ(ReadFile(existing), "p { color: blue }");
  EXPECT_EQ(qv_test::counted(u"webtool_css_save_as_n"), saves + 4);
}

// Save As through the real dialogs: the chooser proposes the sheet's name,
// a name without an extension gets ".css"; a failed write over an existing
// file (a file-size limit, its signal ignored) shows the notice with the
// path and leaves the file's bytes.
TEST_F(WebToolCssFrameTest, SaveAsThroughTheDialogAddsTheExtensionAndReportsAFailedWrite) {
  frame_->Raise();
  ASSERT_TRUE(qv_test::wx_pump_until([&] { return frame_->IsActive(); }));
  const std::string bare = dir_.file("saved");
  std::string proposed;
  auto chooser = [](GtkWindow* window) { return GTK_IS_FILE_CHOOSER_DIALOG(window) != 0; };
  auto choose = [&](const std::string& path) {
    return [&proposed, path](GtkWindow* window) {
      gchar* name = gtk_file_chooser_get_current_name(GTK_FILE_CHOOSER(window));
      proposed = name != nullptr ? name : "";
      g_free(name);
      gtk_file_chooser_set_current_name(GTK_FILE_CHOOSER(window), path.c_str());
      return qv_test::click_response(window, GTK_RESPONSE_ACCEPT);
    };
  };
  {
    qv_test::modal_script script({{"chooser", chooser, choose(bare)}});
    css_->OnFileSaveAs();
    EXPECT_TRUE(script.finished());
  }
  EXPECT_EQ(proposed, "page-style1.css") << "the <style> block's name after its page";
  EXPECT_EQ(ReadFile(bare + ".css"), "p { color: blue }");

  // The same file again, its replacement confirmed, with a write the
  // file-size limit stops.
  css_->OnEditMode();
  Editor()->SetText(wxString('x', 4096));
  std::string notice;
  auto isBox = [](GtkWindow* window) {
    return GTK_IS_MESSAGE_DIALOG(window) && g_object_get_data(G_OBJECT(window), "qv-answered") == nullptr;
  };
  auto answer = [](std::string* text, int response) {
    return [text, response](GtkWindow* box) {
      if (text != nullptr) {
        gchar* shown = nullptr;
        g_object_get(box, "text", &shown, nullptr);
        *text = shown != nullptr ? shown : "";
        g_free(shown);
      }
      if (!qv_test::click_response(box, response)) return false;
      g_object_set_data(G_OBJECT(box), "qv-answered", box);
      return true;
    };
  };
  struct rlimit old;
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
  void (*oldHandler)(int) = ::signal(SIGXFSZ, SIG_IGN);
  {
    qv_test::modal_script script({{"chooser", chooser, choose(bare + ".css")},
                                  {"replace", isBox, answer(nullptr, GTK_RESPONSE_ACCEPT)},
                                  {"notice", isBox, answer(&notice, GTK_RESPONSE_OK)}});
    struct rlimit limited = old;
    limited.rlim_cur = 100;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
    css_->OnFileSaveAs();
    ::setrlimit(RLIMIT_FSIZE, &old);
    EXPECT_TRUE(script.finished());
  }
  ::signal(SIGXFSZ, oldHandler);
  EXPECT_EQ(notice.rfind("Could not save \"" + bare + ".css\": ", 0), 0u) << notice;
  EXPECT_EQ(ReadFile(bare + ".css"), "p { color: blue }");
}

// Save As opens in the folder of the sheet saved last, and in the home
// folder before the first save and once that folder is gone: never in the
// program's working folder.
TEST_F(WebToolCssFrameTest, SaveAsOpensInTheLastSavedSheetsFolderElseTheHomeFolder) {
  const std::string home = dir_.file("home");
  const std::string site = dir_.file("site");
  ASSERT_EQ(::mkdir(home.c_str(), 0700), 0);
  ASSERT_EQ(::mkdir(site.c_str(), 0700), 0);
  qv_test::scoped_env homeEnv("HOME", home.c_str());
  frame_->Raise();
  ASSERT_TRUE(qv_test::wx_pump_until([&] { return frame_->IsActive(); }));
  auto chooser = [](GtkWindow* window) { return GTK_IS_FILE_CHOOSER_DIALOG(window) != 0; };
  // The folder the chooser shows, then a save to path (empty: Cancel).
  auto answer = [](std::string* folder, const std::string& path) {
    return [folder, path](GtkWindow* window) {
      gchar* shown = gtk_file_chooser_get_current_folder(GTK_FILE_CHOOSER(window));
      *folder = shown != nullptr ? shown : "(none)";
      g_free(shown);
      if (path.empty()) return qv_test::click_response(window, GTK_RESPONSE_CANCEL);
      gtk_file_chooser_set_current_name(GTK_FILE_CHOOSER(window), path.c_str());
      return qv_test::click_response(window, GTK_RESPONSE_ACCEPT);
    };
  };
  struct SaveCase {
    const char* name;
    std::function<void()> before;
    std::string saveTo;  // empty: cancelled
    std::string folder;  // the folder the dialog opened in
  };
  const std::vector<SaveCase> cases = {
      {"before any save: the home folder", [] {}, site + "/a.css", home},
      {"after a save: that sheet's folder", [] {}, "", site},
      {"after a save without the dialog: that sheet's folder",
       [&] {
         wxString error;
         ASSERT_TRUE(css_->SaveStyleSheetAs(wxString::FromUTF8(home + "/b.css"), error)) << error;
       },
       "", home},
      {"the folder saved to is gone: the home folder",
       [&] {
         wxString error;
         ASSERT_TRUE(css_->SaveStyleSheetAs(wxString::FromUTF8(site + "/c.css"), error)) << error;
         ASSERT_EQ(::unlink((site + "/a.css").c_str()), 0);
         ASSERT_EQ(::unlink((site + "/c.css").c_str()), 0);
         ASSERT_EQ(::rmdir(site.c_str()), 0);
       },
       "", home},
  };
  for (const SaveCase& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_NO_FATAL_FAILURE(c.before());
    std::string folder;
    {
      qv_test::modal_script script({{"chooser", chooser, answer(&folder, c.saveTo)}});
      css_->OnFileSaveAs();
      EXPECT_TRUE(script.finished());
    }
    EXPECT_EQ(folder, c.folder);
    if (!c.saveTo.empty()) EXPECT_EQ(ReadFile(c.saveTo), "p { color: blue }");
  }
}

// The geometry report, written at every idle time, names the rule tree's
// properties on the screen only, top down: a long sheet's others are left
// out, at the top and scrolled to the end.
TEST_F(WebToolCssFrameTest, TheReportNamesOnlyThePropertiesOnTheScreen) {
  constexpr int kRules = 400;
  std::string rules;
  for (int n = 0; n < kRules; ++n)
    rules += ".r" + std::to_string(n) + " { width: " + std::to_string(n) + "px }\n";
  server_ = std::make_unique<qv_test::page_server>(std::map<std::string, std::string>{
      {"/long", "<html><head><style>" + rules + "</style></head><body><p>x</p></body></html>"}});
  Load("/long");
  pane_->GetTabbedView()->SetActiveTab(CQVWebToolTabbedView::kCssTab);
  qv_test::wx_pump_pending();
  CExTreeCtrl* tree = css_->GetTreeView()->GetTreeCtrl();
  ASSERT_TRUE(tree->IsShownOnScreen());
  const int top = layout_report::InFrame(tree, wxPoint(), frame_).y;
  const int bottom = top + tree->GetClientSize().y;
  struct Shown {
    int y;
    std::string caption;
  };
  const auto shown = [&] {
    wxString text;
    DescribeWebTools(text, frame_, frame_);
    std::vector<Shown> properties;
    std::istringstream lines(text.ToStdString(wxConvUTF8));
    for (std::string line; std::getline(lines, line);) {
      std::istringstream in(line);
      std::string kind, caption;
      int id = 0, x = 0, y = 0, width = 0, height = 0;
      if (!(in >> kind >> id >> x >> y >> width >> height) || kind != "css_property") continue;
      std::getline(in >> std::ws, caption);
      properties.push_back({y, caption});
    }
    return properties;
  };
  std::vector<Shown> atTop = shown();
  ASSERT_FALSE(atTop.empty());
  EXPECT_EQ(atTop.front().caption.rfind("width: 0px", 0), 0u) << atTop.front().caption;
  EXPECT_LT(atTop.size(), static_cast<std::size_t>(kRules / 4));
  for (const Shown& p : atTop) EXPECT_TRUE(p.y >= top && p.y < bottom) << p.y << " " << p.caption;

  HTREEITEM lastRule = nullptr;
  for (HTREEITEM item = tree->GetRootItem(); item != nullptr; item = tree->GetNextSiblingItem(item))
    if (tree->ItemHasChildren(item)) lastRule = item;
  ASSERT_NE(lastRule, nullptr);
  tree->EnsureVisible(tree->GetNextSiblingItem(tree->GetNextSiblingItem(lastRule)));
  qv_test::wx_pump_pending();
  std::vector<Shown> atEnd = shown();
  ASSERT_FALSE(atEnd.empty());
  EXPECT_EQ(atEnd.back().caption.rfind("width: " + std::to_string(kRules - 1) + "px", 0), 0u)
      << atEnd.back().caption;
  EXPECT_LT(atEnd.size(), static_cast<std::size_t>(kRules / 4));
  for (const Shown& p : atEnd) EXPECT_TRUE(p.y >= top && p.y < bottom) << p.y << " " << p.caption;
}

}  // namespace
