// The web tool's Validator tab in a tab frame, against the validator stub
// (tests/support/validator_stub.h): Start validates the Design page and
// fills the editor with its source, Re-start validates the edited text,
// the messages are listed beside it, a row selects its line, Save As
// writes the editor's text in the page's charset; a failure shows its
// reason on a second line of the summary, a page of this machine is sent
// only when Options allows it, and the editor takes typed text after a
// failed Start; an empty fragment and a worker that cannot start return the
// tab to idle; a frame destroyed while its worker runs takes nothing.

#include "app/webtools/web_tool_validator_frame.h"

#include <gtest/gtest.h>

#include <wx/listctrl.h>
#include <wx/stc/stc.h>

#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "app/controls/empty_view.h"
#include "app/controls/ex_status_bar.h"
#include "app/controls/indicator_view.h"
#include "app/editor/editor_ids.h"
#include "app/utl/charset_helpers.h"
#include "app/webtools/page_validation.h"
#include "app/webtools/validator_state.h"
#include "app/webtools/web_tool.h"
#include "app/webtools/web_tool_controller.h"
#include "app/webtools/web_tool_tabbed_view.h"
#include "app/webtools/web_tool_validator_edit_frame.h"
#include "app/webtools/web_tool_validator_edit_view.h"
#include "app/webtools/web_tool_validator_error_frame.h"
#include "app/webtools/web_tool_validator_error_view.h"
#include "engine/statistics/statistics_value.h"
#include "tests/app/workspaces/tab_container_fixture.h"
#include "tests/plugins/webkit/page_server.h"
#include "tests/support/temp_dir.h"
#include "tests/support/validator_stub.h"
#include "tests/support/xdo.h"
#include "tools/utf_conversion.h"

namespace {

using namespace std::chrono_literals;
using stub = qv_test::validator_stub;
using Rows = std::vector<std::pair<std::string, std::string>>;

// A page in windows-1251: a Russian sentence in a paragraph.
const std::string kCyrillicPage =
    "<!DOCTYPE html>\n<html><head><meta charset=\"windows-1251\">\n"
    "<title>t</title></head>\n<body><p>\xD1\xFA\xE5\xF8\xFC \xE6\xE5 \xE5\xF9\xB8 \xFD\xF2\xE8\xF5 "
    "\xEC\xFF\xE3\xEA\xE8\xF5 \xF4\xF0\xE0\xED\xF6\xF3\xE7\xF1\xEA\xE8\xF5 \xE1\xF3\xEB\xEE\xEA, \xE4\xE0 "
    "\xE2\xFB\xEF\xE5\xE9 \xF7\xE0\xFE. \xD8\xE8\xF0\xEE\xEA\xE0\xFF "
    "\xFD\xEB\xE5\xEA\xF2\xF0\xE8\xF4\xE8\xEA\xE0\xF6\xE8\xFF \xFE\xE6\xED\xFB\xF5 "
    "\xE3\xF3\xE1\xE5\xF0\xED\xE8\xE9 \xE4\xE0\xF1\xF2 \xEC\xEE\xF9\xED\xFB\xE9 \xF2\xEE\xEB\xF7\xEE\xEA "
    "\xEF\xEE\xE4\xFA\xB8\xEC\xF3 \xF1\xE5\xEB\xFC\xF1\xEA\xEE\xE3\xEE "
    "\xF5\xEE\xE7\xFF\xE9\xF1\xF2\xE2\xE0.</p></body></html>\n";
// Its sentence's first words as UTF-8.
const std::string kCyrillicWords =
    "\xD0\xA1\xD1\x8A\xD0\xB5\xD1\x88\xD1\x8C \xD0\xB6\xD0\xB5 \xD0\xB5\xD1\x89\xD1\x91";

// Returns the counter's present value, with an empty text taken as 0. Callers read it before and
// after a step and compare the two, so counts left by earlier tests do not matter. std::stoi
// throws on a text that is not a number, which fails the test.
int Counted(const char16_t* name) {
  const tools::module_wstring text = qvengine::get_statistics_value(name);
  return text.empty() ? 0 : std::stoi(tools::windows::utf16_to_utf8(text.data(), text.size()));
}

TEST(ValidatorSummaryTest, TheSummaryNamesTheCountsAndTheVerdictOrTheFailureAndItsReason) {
  const std::string failed = "Validation process has failed. Try again later.";
  // One row is a whole result and the text it must give. answered decides which half of the text
  // applies: with 1 the counts and verdict are expected, with 0 the failure text and, for some
  // failures, a reason.
  struct Case {
    const char* status;
    std::int32_t errors, warnings, answered;
    ValidatorFailure failure;
    const char* service;
    std::string summary;
  };
  // "VALID" passes and "Validish" does not, so the status is compared as a whole word without
  // regard to case. The counts do not decide the verdict: an empty status with 0 errors is still
  // Invalid. A "Valid" status with answered 0 is a failure all the same. kNone and kCancelled add
  // no second line, and an empty service is shown as the public validator's address.
  const Case cases[] = {
      {"Valid", 0, 2, 1, ValidatorFailure::kNone, "", "Errors: 0   Warnings: 2   Result: Valid"},
      {"VALID", 0, 0, 1, ValidatorFailure::kNone, "", "Errors: 0   Warnings: 0   Result: Valid"},
      {"Invalid", 7, 1, 1, ValidatorFailure::kNone, "", "Errors: 7   Warnings: 1   Result: Invalid"},
      {"Validish", 0, 0, 1, ValidatorFailure::kNone, "", "Errors: 0   Warnings: 0   Result: Invalid"},
      {"", 0, 0, 1, ValidatorFailure::kNone, "", "Errors: 0   Warnings: 0   Result: Invalid"},
      {"Valid", 0, 0, 0, ValidatorFailure::kNone, "", failed},
      {"", 0, 0, 0, ValidatorFailure::kCancelled, "", failed},
      {"", 0, 0, 0, ValidatorFailure::kUnreachable, "http://checker.lan:8888",
       failed + "\nThe validation service at http://checker.lan:8888 could not be reached."},
      {"", 0, 0, 0, ValidatorFailure::kUnreachable, "",
       failed + "\nThe validation service at http://validator.w3.org could not be reached."},
      {"", 0, 0, 0, ValidatorFailure::kNoAnswer, "http://c",
       failed + "\nThe validation service at http://c did not answer in time."},
      {"", 0, 0, 0, ValidatorFailure::kNotAService, "http://c",
       failed + "\nThe service at http://c answered, but not as a validation service."},
      {"", 0, 0, 0, ValidatorFailure::kAborted, "http://c",
       failed + "\nThe validation service at http://c could not check this page."},
      {"", 0, 0, 0, ValidatorFailure::kPageUnreadable, "http://c", failed + "\nThe page could not be read."},
      {"", 0, 0, 0, ValidatorFailure::kPrivatePage, "http://c",
       failed +
           "\nThis page is on this machine or a private network, and Options does not send such pages to the "
           "validation service."},
      {"", 0, 0, 0, ValidatorFailure::kBadServiceAddress, "https://c",
       failed + "\nThe validation service's address in Options, https://c, cannot be used."},
  };
  for (const Case& c : cases) {
    // The rows carry no name, so the expected text is what identifies a failing one.
    SCOPED_TRACE(c.summary);
    CQVValidatorResult result;
    result.status = c.status;
    result.errors = c.errors;
    result.warnings = c.warnings;
    result.answered = c.answered;
    result.failure = c.failure;
    result.service = c.service;
    EXPECT_EQ(MakeValidatorSummary(result).ToStdString(), c.summary);
  }
}

// The summary's lines at a width, one unit per character: wrapped at
// spaces only where a line does not fit, its own spacing kept.
TEST(ValidatorSummaryTest, TheSummaryWrapsAtSpacesWhereItDoesNotFit) {
  struct Case {
    const char* text;
    int width;
    std::vector<std::string> lines;
  };
  // At width 24 the first part, "Errors: 0   Warnings: 0", is 23 characters and fits; "Result:"
  // would pass the limit, so it starts a new line and the spaces at the break are dropped. "The
  // reason" is exactly 10 and stays whole at width 10, so the limit is inclusive. A word longer
  // than the width is not cut, and an empty text gives one empty line, not none.
  const Case cases[] = {
      {"Errors: 0   Warnings: 0   Result: Valid", 60, {"Errors: 0   Warnings: 0   Result: Valid"}},
      {"Errors: 0   Warnings: 0   Result: Valid", 24, {"Errors: 0   Warnings: 0", "Result: Valid"}},
      {"failed.\nThe reason in words", 40, {"failed.", "The reason in words"}},
      {"failed.\nThe reason in words", 10, {"failed.", "The reason", "in words"}},
      {"aaaaaaaaaa bb", 5, {"aaaaaaaaaa", "bb"}},
      {"aaaaaaaaaa", 5, {"aaaaaaaaaa"}},
      {"", 5, {""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " at " + std::to_string(c.width));
    std::vector<std::string> lines;
    for (const wxString& line :
         WrapSummary(c.text, c.width, [](const wxString& text) { return static_cast<int>(text.length()); }))
      lines.push_back(line.ToStdString());
    EXPECT_EQ(lines, c.lines);
  }
}

// Connects the tab's frame to the stub through the frame's own hooks: the settings source, the
// limits and the path chooser. Command sends an event and returns, for tests that look at the
// state in between; RunToEnd also waits for the validation to finish.
class ValidatorFrameTest : public qv_test::tab_container_test {
 protected:
  void SetUp() override {
    qv_test::tab_container_test::SetUp();
    pane = qv_test::web_tool_of(container->GetFrame());
    ASSERT_NE(pane, nullptr);
    controller = pane->GetController();
    frame = pane->GetTabbedView()->GetValidatorFrame();
    ASSERT_NE(frame, nullptr);
    // Runs whenever the frame asks for settings, so a test can change address or allowLocalPages
    // between two Starts without installing it again. An empty address means the stub.
    frame->settingsSource = [this] {
      PageValidationSettings settings;
      settings.address = address.empty() ? service.address() : address;
      settings.validateLocalPages = allowLocalPages;
      return settings;
    };
    // Generous limits, so a slow machine does not turn a success into a time-out. A test that
    // expects a time-out lowers them first, because RunToEnd itself waits no longer than 20 s.
    frame->limits.step = 10s;
    frame->limits.attempt = 20s;
    // Takes the place of the file dialog. The chooser belongs to the class and not to one view,
    // and this one holds the fixture's pointer, so TearDown has to take it out again.
    CQVWebToolValidatorEditView::SavePathChooser() = [this](wxWindow*) {
      ++chooserCalls;
      return wxString(savePath);
    };
  }
  // The chooser is cleared first: it outlives the fixture, and a later call would go through a
  // pointer to a destroyed test.
  void TearDown() override {
    CQVWebToolValidatorEditView::SavePathChooser() = nullptr;
    qv_test::tab_container_test::TearDown();
  }

  // busy is 1 from Start or Re-start until the result is in. hasContent is 1 after a successful
  // Start, survives a later failed one, and returns to 0 when an empty text is validated again.
  CQVValidatorState& State() { return controller->GetValidatorState(); }
  // The pane turned on with the Validator tab in front, on the screen, in
  // a frame large enough to show the editor's lines.
  void ShowValidatorTab() {
    host->SetSize(wxRect(0, 0, 1200, 950));
    pane->TurnOn();
    controller->GetTabbedView()->SetActiveTab(CQVWebToolTabbedView::kValidatorTab);
    // The tests that use this send real pointer and key input through xdo, which goes to the
    // window in front, so the host must be active before they go on.
    host->Raise();
    ASSERT_TRUE(qv_test::wx_pump_until(
        [&] {
          // Editor() is checked for null before its control is read, because the view may not
          // exist yet. A height above 50 pixels means the layout has been done, so a later click
          // at the control's centre lands in the text area.
          return host->IsActive() && Messages()->IsShownOnScreen() && Editor() != nullptr &&
                 Editor()->GetRichEditCtrl()->GetScreenRect().height > 50;
        },
        20s));
  }
  // A click into the editor, as the user's; true once the editor has the
  // keyboard.
  bool ClickEditor() {
    wxStyledTextCtrl* edit = Editor()->GetRichEditCtrl();
    const wxRect rect = edit->GetScreenRect();
    // The focus changes only when the event loop handles the click, so the events are pumped until
    // it arrives. If xdo fails, nothing is waited for and the result is false.
    return qv_test::xdo(qv_test::pointer_to(rect.x + rect.width / 2, rect.y + rect.height / 2) +
                        " click 1") &&
           qv_test::wx_pump_until([&] { return edit->HasFocus(); }, 20s);
  }
  // Null until the tab is first shown or a Start creates the view; tests that have done neither
  // must not go through it.
  CQVWebToolValidatorEditView* Editor() { return State().GetEditView(); }
  CQVWebToolValidatorErrorFrame* Messages() { return frame->GetErrorFrame(); }
  wxListCtrl* List() { return Messages()->GetErrorView()->GetListCtrl(); }
  std::string EditorText() {
    wxString text;
    Editor()->GetText(text);
    return text.ToStdString(wxConvUTF8);
  }
  // Each row is the line column and the message column, both as UTF-8. Comparing the whole vector
  // checks the order and the number of messages too.
  Rows ListRows() {
    Rows rows;
    for (long row = 0; row < List()->GetItemCount(); ++row)
      rows.emplace_back(List()->GetItemText(row, 0).ToStdString(wxConvUTF8),
                        List()->GetItemText(row, 1).ToStdString(wxConvUTF8));
    return rows;
  }
  // Which of the message frame's views shows: "list", "empty", "loading".
  std::string Shown() {
    CView* active = Messages()->GetActiveView();
    if (active == nullptr) return "none";
    // The list is recognised by its address, the other two by their class. Any other view gives
    // "other", so an unexpected one fails the comparison and does not pass for a known state.
    if (active == static_cast<CView*>(Messages()->GetErrorView())) return "list";
    if (dynamic_cast<CIndicatorView*>(active) != nullptr) return "loading";
    if (dynamic_cast<CEmptyView*>(active) != nullptr) return "empty";
    return "other";
  }
  std::string PageUrl(const std::string& name, const std::string& bytes) {
    // The stream is a temporary, closed at the end of this statement, so the file is complete
    // before its URL is handed out. Binary mode keeps the bytes exact, which the upload and Save
    // As comparisons rely on.
    std::ofstream(dir.file(name), std::ios::binary) << bytes;
    return "file://" + dir.file(name);
  }
  // Start validates the Design page, so the address is put into the design record and not given to
  // the validator frame.
  void SetPage(const std::string& url) {
    controller->GetDesignRecord()->settings.SetUrl(wxString::FromUTF8(url));
  }
  // Handled before it returns, and sent straight to the frame without asking whether the command
  // is enabled. A test can therefore send a disabled command and see that the handler itself
  // refuses it.
  void Command(int id) {
    wxCommandEvent command(wxEVT_MENU, id);
    frame->ProcessWindowEvent(command);
  }
  // Runs the command and waits until its validation has delivered.
  void RunToEnd(int id) {
    Command(id);
    // Both conditions are needed: the state may be idle while the worker's thread still has to be
    // finished. A Start that fails at once meets them immediately. A failed ASSERT here leaves
    // only this helper; the calling test goes on.
    ASSERT_TRUE(qv_test::wx_pump_until([&] { return State().busy == 0 && !frame->HasRunningWorker(); }, 20s));
    // Handles what the delivery itself has queued, so the test sees the settled views.
    qv_test::wx_pump_pending();
  }
  // GetSetEnabled is true only when a handler has called Enable on the event. A command that
  // nobody answers therefore counts as disabled.
  bool Enabled(int id) {
    wxUpdateUIEvent update(id);
    update.SetEventObject(frame);
    frame->ProcessWindowEvent(update);
    return update.GetSetEnabled() && update.GetEnabled();
  }
  // A made-up key event given to the inner text control, as if the key were pressed there. It
  // needs neither the focus nor a window on the screen, unlike the xdo input, and wxEVT_CHAR_HOOK
  // travels up to the parent windows.
  void PressCtrlS() {
    wxKeyEvent key(wxEVT_CHAR_HOOK);
    key.m_keyCode = 'S';
    key.m_controlDown = true;
    key.SetEventObject(Editor());
    Editor()->GetRichEditCtrl()->ProcessWindowEvent(key);
  }

  // As fixture members, the directory and the stub last until after TearDown, so a worker that is
  // still running then does not lose its page or its service.
  qv_test::temp_dir dir;
  stub service;
  // The service's address when not the stub's; whether Options allows
  // pages of this machine (the tests' pages are files).
  std::string address;
  bool allowLocalPages = true;
  // Set in SetUp and not owned here. They belong to the tab below host, so they must not be used
  // once a test has destroyed host.
  CQVWebTool* pane = nullptr;
  CQVWebToolController* controller = nullptr;
  CQVWebToolValidatorFrame* frame = nullptr;
  // Left empty it acts as a cancelled dialog, which still counts in chooserCalls. That separates a
  // cancelled save from one that never asked for a path.
  std::string savePath;
  int chooserCalls = 0;
};

TEST_F(ValidatorFrameTest, TheEditorIsMadeWhenTheTabIsFirstShownAndStaysDisabledUntilAValidation) {
  EXPECT_EQ(frame->GetEditFrame()->GetEditView(), nullptr);
  EXPECT_EQ(Shown(), "empty");
  EXPECT_TRUE(Enabled(ID_VALIDATOR_START));
  EXPECT_FALSE(Enabled(ID_VALIDATOR_RESTART));
  EXPECT_FALSE(Enabled(ID_FILE_SAVE_AS));
  // Going through another tab first makes the next call a real change of tab, whichever one was in
  // front.
  controller->GetTabbedView()->SetActiveTab(CQVWebToolTabbedView::kHtmlTab);
  controller->GetTabbedView()->SetActiveTab(CQVWebToolTabbedView::kValidatorTab);
  ASSERT_NE(Editor(), nullptr);
  // The other helpers reach the editor through the state, so the state and the frame must name the
  // same view.
  EXPECT_EQ(Editor(), frame->GetEditFrame()->GetEditView());
  EXPECT_FALSE(Editor()->IsEnabled());
  EXPECT_TRUE(Editor()->HasLineNumbers());
}

TEST_F(ValidatorFrameTest, StartShowsTheLoadingStateWhileTheServiceHasNotAnswered) {
  // The stub keeps this answer back until release_held, which holds the validation in its loading
  // state for as long as the checks below need.
  service.otherwise([] {
    stub::answer held = stub::verdict("Valid", 0, 0);
    held.held = true;
    return held;
  }());
  SetPage(PageUrl("a.html", "<p>a</p>"));
  const int starts = Counted(u"webtool_validator_start_n");
  Command(ID_VALIDATOR_START);
  // Checked without pumping any events: Start must set the busy state before its handler returns,
  // or a second Start could slip in.
  EXPECT_EQ(State().busy, 1);
  EXPECT_EQ(Shown(), "loading");
  ASSERT_NE(Editor(), nullptr) << "Start makes the editor when the tab was never shown";
  EXPECT_FALSE(Editor()->IsEnabled());
  EXPECT_EQ(Messages()->GetSummary(), "Please wait...");
  EXPECT_FALSE(Enabled(ID_VALIDATOR_START));
  EXPECT_EQ(Counted(u"webtool_validator_start_n"), starts + 1);
  // A second Start while busy does nothing.
  Command(ID_VALIDATOR_START);
  // The first Start took job 1; a second one that was let through would have raised the number.
  EXPECT_EQ(frame->GetCurrentJob(), 1u);
  service.release_held();
  ASSERT_TRUE(qv_test::wx_pump_until([&] { return State().busy == 0; }, 20s));
  EXPECT_EQ(Shown(), "list");
}

// One Start per row: the page, the service's answer, what the tab shows.
struct StartCase {
  // Becomes part of the test's name, where googletest accepts only letters, digits and
  // underscores.
  const char* name;
  // Raw bytes in the page's own charset, not UTF-8 text; they are written to the file and later
  // compared with the upload unchanged.
  std::string page;
  stub::answer answer;
  Rows rows;
  std::string summary;
  // What the editor shows of the page.
  std::string shown;
};

// Adds the parameter to the same fixture, so TEST_P can use all its helpers while the plain TEST_F
// tests stay without one.
class ValidatorStartTest : public ValidatorFrameTest, public ::testing::WithParamInterface<StartCase> {};

TEST_P(ValidatorStartTest, StartListsTheMessagesBesideThePageSource) {
  const StartCase& c = GetParam();
  service.otherwise(c.answer);
  const std::string url = PageUrl("page.html", c.page);
  SetPage(url);
  RunToEnd(ID_VALIDATOR_START);
  // The list is never left blank after an answer: a verdict without messages gives the single row
  // "No problem." with no line number.
  EXPECT_EQ(ListRows(), c.rows);
  EXPECT_EQ(Messages()->GetSummary().ToStdString(), c.summary);
  EXPECT_EQ(Shown(), "list");
  EXPECT_TRUE(Editor()->IsEnabled());
  EXPECT_EQ(State().hasContent, 1);
  EXPECT_TRUE(Enabled(ID_VALIDATOR_RESTART));
  EXPECT_TRUE(Enabled(ID_FILE_SAVE_AS));
  // The editor holds the page's own text, decoded with its charset.
  EXPECT_EQ(EditorText(), utl::DecodePageText(c.page).ToStdString(wxConvUTF8));
  // The check above uses the same decoder as its expected value and would agree even with a wrong
  // decoding. These words are written out as UTF-8 by hand, so they pin the actual characters.
  EXPECT_NE(EditorText().find(c.shown), std::string::npos) << EditorText();
  // The page went to the service: a local page is uploaded as the file it
  // is, its own bytes.
  ASSERT_FALSE(service.requests().empty());
  const stub::part file = stub::form_part(service.requests().back(), "uploaded_file");
  EXPECT_TRUE(file.found);
  EXPECT_EQ(file.filename, "page.html");
  EXPECT_EQ(file.value, c.page);
}

// The second page shows how a message becomes a row: 'W' and 'E' turn into "Warning: " and "Error:
// ", the code tags are dropped, &quot; becomes a quotation mark, and a message without a line
// keeps its first place with an empty line column.
INSTANTIATE_TEST_SUITE_P(
    Pages, ValidatorStartTest,
    ::testing::Values(StartCase{"clean",
                                "<!DOCTYPE html><title>t</title><p>fine</p>\n",
                                stub::verdict("Valid", 0, 0),
                                {{"", "No problem."}},
                                "Errors: 0   Warnings: 0   Result: Valid",
                                "<p>fine</p>"},
                      StartCase{"messages_in_order_of_a_windows_1251_page",
                                kCyrillicPage,
                                stub::verdict("Invalid", 2, 1,
                                              {{"", 'W', "Byte-order mark found"},
                                               {"3", 'E', "Stray end tag <code>p</code>."},
                                               {"12", 'E', "Element &quot;x&quot; not allowed"}}),
                                {{"", "Warning: Byte-order mark found"},
                                 {"3", "Error: Stray end tag p."},
                                 {"12", "Error: Element \"x\" not allowed"}},
                                "Errors: 2   Warnings: 1   Result: Invalid",
                                kCyrillicWords}),
    [](const ::testing::TestParamInfo<StartCase>& info) { return std::string(info.param.name); });

TEST_F(ValidatorFrameTest, AFailureShowsTheFailureTextAndAFailureAfterASuccessKeepsReStartAndSaveAs) {
  // The page never read: nothing is sent.
  SetPage("file://" + dir.file("missing.html"));
  RunToEnd(ID_VALIDATOR_START);
  EXPECT_EQ(Messages()->GetSummary(),
            "Validation process has failed. Try again later.\nThe page could not be read.");
  EXPECT_EQ(Shown(), "empty");
  EXPECT_TRUE(Editor()->IsEnabled());
  EXPECT_EQ(EditorText(), "");
  // The editor is enabled but holds nothing that was validated, so Re-start stays off although the
  // user can type.
  EXPECT_EQ(State().hasContent, 0);
  EXPECT_FALSE(Enabled(ID_VALIDATOR_RESTART));
  EXPECT_TRUE(service.requests().empty());

  service.then(stub::verdict("Invalid", 1, 0, {{"1", 'E', "bad"}}));
  SetPage(PageUrl("b.html", "<p>b</p>"));
  RunToEnd(ID_VALIDATOR_START);
  ASSERT_EQ(State().hasContent, 1);
  // The service never answers: every attempt ends at its limit.
  service.otherwise([] {
    stub::answer never;
    never.never = true;
    return never;
  }());
  // Lowered only now, so the successful run above kept the long limits. All attempts of the next
  // Start together have to end within RunToEnd's 20 s.
  frame->limits.step = 300ms;
  frame->limits.attempt = 500ms;
  RunToEnd(ID_VALIDATOR_START);
  EXPECT_EQ(Messages()->GetSummary(),
            "Validation process has failed. Try again later.\nThe validation service at " +
                service.address() + " did not answer in time.");
  EXPECT_EQ(Shown(), "empty");
  EXPECT_TRUE(Editor()->IsEnabled());
  // The earlier success still counts: a service that falls silent must not take Re-start and Save
  // As away from the user.
  EXPECT_EQ(State().hasContent, 1);
  EXPECT_TRUE(Enabled(ID_VALIDATOR_RESTART));
  EXPECT_TRUE(Enabled(ID_FILE_SAVE_AS));
}

TEST_F(ValidatorFrameTest, ReStartUploadsTheEditedTextAndKeepsIt) {
  service.otherwise(stub::verdict("Valid", 0, 0));
  SetPage(PageUrl("c.html", "<p>c</p>"));
  RunToEnd(ID_VALIDATOR_START);
  // Only the difference matters, so the test does not depend on how many requests the first Start
  // made.
  const std::size_t before = service.requests().size();
  // The accented letters are two bytes each in UTF-8 (C3 A9) and would be the single byte E9 in a
  // Western one-byte charset, so the comparison below also proves the encoding of the upload.
  const std::string fragment = "<p>FRAGMENT-MARK \xC3\xA9t\xC3\xA9</p>";
  Editor()->GetRichEditCtrl()->SetText(wxString::FromUTF8(fragment));
  // The default answer stays Valid. The Invalid result below can therefore come only from a
  // request that carried the edited text, not from the page's file being sent again.
  service.on("FRAGMENT-MARK",
             stub::verdict("Invalid", 1, 0, {{"1", 'E', "Start tag seen without a doctype"}}));
  // Command and not RunToEnd, so that the busy state can be looked at before the answer is
  // delivered.
  Command(ID_VALIDATOR_RESTART);
  EXPECT_EQ(State().busy, 1);
  EXPECT_EQ(EditorText(), fragment) << "Re-start keeps the text";
  EXPECT_FALSE(Editor()->IsEnabled());
  ASSERT_TRUE(qv_test::wx_pump_until([&] { return State().busy == 0 && !frame->HasRunningWorker(); }, 20s));
  ASSERT_EQ(service.requests().size(), before + 1);
  const std::string request = service.requests().back();
  EXPECT_EQ(request.compare(0, 5, "POST "), 0);
  EXPECT_EQ(stub::form_part(request, "fragment").value, fragment) << "uploaded as UTF-8 direct input";
  EXPECT_EQ(ListRows(), (Rows{{"1", "Error: Start tag seen without a doctype"}}));
  EXPECT_EQ(Messages()->GetSummary(), "Errors: 1   Warnings: 0   Result: Invalid");
  EXPECT_EQ(EditorText(), fragment);
  EXPECT_TRUE(Editor()->IsEnabled());
}

// Where nothing is validated the tab returns to idle: not busy, the empty
// view, the editor enabled, no summary.
TEST_F(ValidatorFrameTest, AnEmptyFragmentOrAWorkerThatCannotStartReturnsToIdle) {
  service.otherwise(stub::verdict("Valid", 0, 0));
  SetPage(PageUrl("d.html", "<p>d</p>"));
  RunToEnd(ID_VALIDATOR_START);
  const std::size_t before = service.requests().size();

  // Nothing is pumped after this Re-start: an empty text has to be recognised in the handler
  // itself, before a worker or a request exists.
  Editor()->GetRichEditCtrl()->SetText(wxString());
  Command(ID_VALIDATOR_RESTART);
  EXPECT_EQ(State().busy, 0);
  EXPECT_EQ(Shown(), "empty");
  EXPECT_TRUE(Editor()->IsEnabled());
  EXPECT_EQ(Messages()->GetSummary(), "");
  EXPECT_EQ(State().hasContent, 0) << "nothing left to validate again";
  EXPECT_TRUE(Enabled(ID_VALIDATOR_START));
  EXPECT_FALSE(Enabled(ID_VALIDATOR_RESTART));

  // Throws what std::thread's constructor throws when the system has no thread to give. The Start
  // below must catch it and undo the busy state it had begun, or the tab would stay locked with no
  // worker to free it.
  frame->threadStarter = [](std::function<void()>) -> std::thread {
    throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
  };
  Command(ID_VALIDATOR_START);
  EXPECT_EQ(State().busy, 0);
  EXPECT_EQ(Shown(), "empty");
  EXPECT_TRUE(Editor()->IsEnabled());
  EXPECT_EQ(Messages()->GetSummary(), "");
  EXPECT_TRUE(Enabled(ID_VALIDATOR_START));
  qv_test::wx_pump_pending();
  // Covers both halves of the test: neither the empty Re-start nor the Start without a worker may
  // have sent anything.
  EXPECT_EQ(service.requests().size(), before);
}

TEST_F(ValidatorFrameTest, ARowWithALineSelectsThatLineInTheEditor) {
  std::string page;
  // Twenty lines with different texts, so the selected text alone tells which line was chosen.
  for (int line = 1; line <= 20; ++line) page += "<p>line " + std::to_string(line) + "</p>\n";
  service.otherwise(stub::verdict(
      "Invalid", 3, 0,
      {{"", 'E', "no line"}, {"12", 'E', "twelve"}, {"0", 'E', "line zero"}, {"99", 'E', "past the end"}}));
  SetPage(PageUrl("e.html", page));
  RunToEnd(ID_VALIDATOR_START);
  wxStyledTextCtrl* edit = Editor()->GetRichEditCtrl();
  struct Click {
    long row;
    std::string selected;
  };
  const Click clicks[] = {{1, "<p>line 12</p>"}, {0, ""}, {2, ""}, {3, ""}};
  for (const Click& click : clicks) {
    SCOPED_TRACE(click.row);
    edit->SetSelection(0, 0);
    Messages()->GetErrorView()->OnItemClick(click.row);
    EXPECT_EQ(edit->GetSelectedText().ToStdString(), click.selected);
  }
  // A click as the list reports it.
  edit->SetSelection(0, 0);
  // The loop called the view's handler directly. This changes the list's own selection, so it also
  // checks that the list's event reaches that handler.
  List()->SetItemState(1, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
  qv_test::wx_pump_pending();
  EXPECT_EQ(edit->LineFromPosition(edit->GetSelectionStart()), 11);
}

TEST_F(ValidatorFrameTest, SaveAsWritesThePageInItsOwnCharsetAndCtrlSSavesOnlyWhileSaveAsIsEnabled) {
  service.otherwise(stub::verdict("Valid", 0, 0));
  savePath = dir.file("saved.html");
  // Before a validation: Ctrl+S does nothing.
  controller->GetTabbedView()->SetActiveTab(CQVWebToolTabbedView::kValidatorTab);
  ASSERT_NE(Editor(), nullptr);
  // The editor exists now but nothing has been validated, so the shortcut must follow Save As and
  // not the mere presence of the editor.
  PressCtrlS();
  EXPECT_EQ(chooserCalls, 0);

  SetPage(PageUrl("f.html", kCyrillicPage));
  RunToEnd(ID_VALIDATOR_START);
  PressCtrlS();
  EXPECT_EQ(chooserCalls, 1);
  std::ifstream saved(savePath, std::ios::binary);
  // The extra parentheses around the first argument keep this from being read as a function
  // declaration.
  const std::string bytes((std::istreambuf_iterator<char>(saved)), std::istreambuf_iterator<char>());
  // The editor holds decoded text, so equal bytes mean that it was encoded back to windows-1251
  // and that no line end or byte-order mark was changed on the way.
  EXPECT_EQ(bytes, kCyrillicPage) << "the page's own charset, byte for byte";

  // Save As from the bar; a cancelled dialog writes nothing.
  savePath.clear();
  Command(ID_FILE_SAVE_AS);
  EXPECT_EQ(chooserCalls, 2);

  // While busy Ctrl+S does nothing.
  service.otherwise([] {
    stub::answer held = stub::verdict("Valid", 0, 0);
    held.held = true;
    return held;
  }());
  Command(ID_VALIDATOR_START);
  ASSERT_EQ(State().busy, 1);
  PressCtrlS();
  // Command does not look at the enabled state, so here the Save As handler itself has to refuse
  // while busy.
  Command(ID_FILE_SAVE_AS);
  EXPECT_EQ(chooserCalls, 2);
  service.release_held();
  ASSERT_TRUE(qv_test::wx_pump_until([&] { return State().busy == 0; }, 20s));
}

TEST_F(ValidatorFrameTest, AFrameDestroyedWhileItsWorkerRunsTakesNothing) {
  service.otherwise([] {
    stub::answer never;
    never.never = true;
    return never;
  }());
  SetPage(PageUrl("g.html", "<p>g</p>"));
  // The default limits: only the abort ends the worker soon.
  frame->limits = ValidatorLimits();
  Command(ID_VALIDATOR_START);
  // Waits until the request has reached the service. Destroyed earlier, the worker might not have
  // begun, and the abort of a running request would go untested.
  ASSERT_TRUE(service.wait_for_requests(1));
  ASSERT_TRUE(frame->HasRunningWorker());
  // The whole tab goes: the worker is aborted and joined well before its
  // limits (30 s an attempt) would end it.
  const auto start = std::chrono::steady_clock::now();
  // A top-level window's Destroy only queues the deletion; the pump below carries it out, so the
  // measured time includes the worker's abort and join. The host pointer is cleared because the
  // window is given up here.
  host->Destroy();
  host = nullptr;
  qv_test::wx_pump_pending();
  EXPECT_LT(std::chrono::steady_clock::now() - start, 20s);
}

// A page of this machine is neither read nor sent while Options does not
// allow it: Start fails at once and says why. Allowed, it is uploaded.
TEST_F(ValidatorFrameTest, APageOfThisMachineIsSentOnlyWhenOptionsAllowIt) {
  service.otherwise(stub::verdict("Valid", 0, 0));
  const std::string page = "<!DOCTYPE html><title>t</title><p>mine</p>\n";
  SetPage(PageUrl("mine.html", page));
  allowLocalPages = false;
  // Sent without waiting, since the refusal must come from the handler itself: busy is already 0
  // when it returns.
  Command(ID_VALIDATOR_START);
  EXPECT_EQ(State().busy, 0) << "no worker";
  EXPECT_FALSE(frame->HasRunningWorker());
  EXPECT_EQ(
      Messages()->GetSummary(),
      "Validation process has failed. Try again later.\nThis page is on this machine or a private network, "
      "and Options does not send such pages to the validation service.");
  EXPECT_EQ(Shown(), "empty");
  EXPECT_TRUE(Editor()->IsEnabled());
  qv_test::wx_pump_pending();
  EXPECT_TRUE(service.requests().empty());

  // The page and the service are unchanged, so the option alone makes the difference. The single
  // request counted below also confirms that the refused Start sent none.
  allowLocalPages = true;
  RunToEnd(ID_VALIDATOR_START);
  EXPECT_EQ(Messages()->GetSummary(), "Errors: 0   Warnings: 0   Result: Valid");
  ASSERT_EQ(service.requests().size(), 1u);
  EXPECT_EQ(stub::form_part(service.requests()[0], "uploaded_file").value, page);
}

// The user edits in the editor and starts a validation, which fails: the
// keys typed next go into the editor, as they went before the Start.
TEST_F(ValidatorFrameTest, AfterAFailedStartTheEditorTakesTypingAgain) {
  ShowValidatorTab();
  const std::string closed = "http://127.0.0.1:" + std::to_string(qv_test::page_server::closed_port());
  struct Case {
    const char* name;
    bool allowLocal;
    std::string address;
  };
  // The two rows fail at different times: the first is refused before any worker starts, the
  // second only after a worker has tried to connect. The editor must get the keyboard back in
  // both. An empty address again means the stub.
  const Case cases[] = {
      {"a page Options does not send", false, ""},
      {"a service that cannot be reached", true, closed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each row begins with allowed pages, the stub's address and a successful Start, so the
    // failure of the row before does not carry over.
    allowLocalPages = true;
    address.clear();
    service.otherwise(stub::verdict("Valid", 0, 0));
    SetPage(PageUrl("typed.html", "<p>page</p>"));
    RunToEnd(ID_VALIDATOR_START);
    ASSERT_TRUE(Editor()->IsEnabled());
    ASSERT_TRUE(ClickEditor());
    // Emptying the editor with real keys proves that it has the keyboard before the failing Start,
    // and leaves nothing for the typed text to mix with.
    ASSERT_TRUE(qv_test::xdo("key ctrl+a BackSpace"));
    ASSERT_TRUE(qv_test::wx_pump_until([&] { return EditorText().empty(); }, 20s))
        << "the editor has the keys";

    allowLocalPages = c.allowLocal;
    address = c.address;
    RunToEnd(ID_VALIDATOR_START);
    // One line break means the failure text and its reason. Without this check a Start that
    // succeeded would make the typing test say nothing about failures.
    ASSERT_EQ(Messages()->GetSummary().Freq('\n'), 1u) << Messages()->GetSummary();
    // There is no click before this. A disabled control cannot keep the keyboard, so the text
    // arrives only if the focus is given back to the editor after the failure.
    ASSERT_TRUE(qv_test::xdo("type --delay 20 '<p>typed'"));
    EXPECT_TRUE(qv_test::wx_pump_until([&] { return EditorText() == "<p>typed"; }, 20s)) << EditorText();
  }
}

// Each failure's reason goes on a second line under the failure text; the
// summary's bar grows by a line for it and shrinks back after a success.
TEST_F(ValidatorFrameTest, AFailureShowsItsReasonUnderTheFailureText) {
  ShowValidatorTab();
  SetPage(PageUrl("h.html", "<p>h</p>"));
  RunToEnd(ID_VALIDATOR_START);
  qv_test::wx_pump_pending();
  // The height with a one-line summary, which the failures below must exceed and the last success
  // must restore exactly.
  const int oneLine = Messages()->GetStatusBar()->GetSize().y;
  const std::string closed = "http://127.0.0.1:" + std::to_string(qv_test::page_server::closed_port());
  stub::answer web;
  // A complete and correct HTTP answer whose body, "<p>hello", has the 8 bytes it announces. Only
  // the content is not a validator's, so the failure cannot be put down to a broken transfer.
  web.raw = "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: 8\r\n\r\n<p>hello";
  struct Case {
    const char* name;
    std::string address;
    stub::answer answer;
    std::string reason;
  };
  // In the first row the stub's answer is never used, since the request goes to the closed port.
  // The other two reach the stub, and their reasons must name its address.
  const Case cases[] = {
      {"nothing listens", closed, stub::verdict("Valid", 0, 0),
       "The validation service at " + closed + " could not be reached."},
      {"a web server", "", web,
       "The service at " + service.address() + " answered, but not as a validation service."},
      {"the service's abort verdict", "", stub::verdict("Abort", 0, 0),
       "The validation service at " + service.address() + " could not check this page."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    address = c.address;
    service.otherwise(c.answer);
    RunToEnd(ID_VALIDATOR_START);
    EXPECT_EQ(Messages()->GetSummary().ToStdString(),
              "Validation process has failed. Try again later.\n" + c.reason);
    EXPECT_EQ(Shown(), "empty");
    // The bar is laid out after the summary is set, so its height is waited for. The first row
    // sees it grow; the later ones follow another failure and check that it stays tall.
    EXPECT_TRUE(qv_test::wx_pump_until([&] { return Messages()->GetStatusBar()->GetSize().y > oneLine; }, 5s))
        << "two lines high";
  }
  address.clear();
  service.otherwise(stub::verdict("Valid", 0, 0));
  RunToEnd(ID_VALIDATOR_START);
  EXPECT_EQ(Messages()->GetSummary(), "Errors: 0   Warnings: 0   Result: Valid");
  EXPECT_TRUE(qv_test::wx_pump_until([&] { return Messages()->GetStatusBar()->GetSize().y == oneLine; }, 5s));
}

}  // namespace
