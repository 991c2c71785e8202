// The background page validation in the real program run from the test
// tree, on the private display, with one test engine in the Design
// workspace and the session's stub of the validation service named in
// profile.ini: the server's home page (on 127.0.0.1) is not sent and the
// status bar shows "Not validated"; a typed address is asked for by
// address, and its verdict and counts show in the status bar. The status
// bar's text is read from the program's geometry report.
// The Validator tab, started from the status bar's validation pane before
// the tab was ever shown: on a page of this machine that Options does not
// send, a failure with its reason and an editor that takes typing; where
// Options sends it, the loading state, the service's messages in order
// beside the windows-1251 page's source (uploaded as its own bytes), a
// row's line selected, the edited fragment validated again, a failure with
// its reason, and the return to idle of an empty fragment; its windows and
// texts are read from the geometry report, and a screenshot of the tab is
// kept (validator_tab.png).

#include <wx/aui/framemanager.h>
#include <wx/image.h>

#include <fstream>
#include <string>
#include <vector>

#include "app/shell/shell_ids.h"
#include "app/webtools/web_tool_validator_frame.h"
#include "tests/app/shell/program_processes.h"
#include "tests/support/wx_display_test.h"

namespace {

using namespace std::chrono_literals;

// The Validator tab's Save As.
constexpr int kSaveAs = 57604;
using qv_test::validator_stub;

class PageValidationProgramTest : public qv_test::ProgramSession {
 protected:
  bool ShowsValidation(const std::string& text) {
    return qv_test::eventually([&] { return validation_text() == text; }, 60000ms);
  }
  std::size_t Loads() const {
    std::size_t n = 0;
    for (const std::string& line : qv_test::lines_of(qv_test::read_text_file(dir.file("journal.txt"))))
      n += line.rfind("LoadUri ", 0) == 0;
    return n;
  }
  // The report's text of a Validator tab element ("\\n" and "\\\\" as one
  // line writes them); empty while it is not reported.
  std::string Caption(const char* kind, int id) { return layout_caption(kind, id); }
  bool Shows(const char* kind, int id, const std::string& caption) {
    return qv_test::eventually([&] { return Caption(kind, id) == caption; }, 60000ms);
  }
  std::vector<std::string> Rows() {
    std::vector<std::string> rows;
    for (int row = 0; in_layout("validator_row", row); ++row) rows.push_back(Caption("validator_row", row));
    return rows;
  }
  bool ClickElement(const char* kind, int id) { return activate() && click_centre(layout_element(kind, id)); }
  // A row's line cell, near its top: the row reaches past the list on the
  // right, and in a low pane the summary may cover its lower part.
  bool ClickRow(int row) {
    const qv_test::ClientRect rect = layout_element("validator_row", row);
    return !rect.empty() && activate() && click(rect.x + 20, rect.y + 4);
  }
  // Replaces the editor's text by typing.
  bool TypeIntoEditor(const std::string& text) {
    return ClickElement("validator_editor", 0) && xdo({"key", "--clearmodifiers", "ctrl+a", "BackSpace"}) &&
           (text.empty() || xdo({"type", "--delay", "10", text}));
  }
};

// A page in windows-1251 of fifteen lines, a Russian sentence on its
// fourth.
std::string CyrillicPage() {
  std::string page =
      "<!DOCTYPE html>\n<html><head><meta charset=\"windows-1251\">\n<title>VALIDATOR-PAGE</title></head>\n"
      "<body><p>\xD1\xFA\xE5\xF8\xFC \xE6\xE5 \xE5\xF9\xB8 \xFD\xF2\xE8\xF5 \xEC\xFF\xE3\xEA\xE8\xF5 "
      "\xF4\xF0\xE0\xED\xF6\xF3\xE7\xF1\xEA\xE8\xF5 \xE1\xF3\xEB\xEE\xEA, \xE4\xE0 \xE2\xFB\xEF\xE5\xE9 "
      "\xF7\xE0\xFE. \xD8\xE8\xF0\xEE\xEA\xE0\xFF \xFD\xEB\xE5\xEA\xF2\xF0\xE8\xF4\xE8\xEA\xE0\xF6\xE8\xFF "
      "\xFE\xE6\xED\xFB\xF5 \xE3\xF3\xE1\xE5\xF0\xED\xE8\xE9 \xE4\xE0\xF1\xF2 \xEC\xEE\xF9\xED\xFB\xE9 "
      "\xF2\xEE\xEB\xF7\xEE\xEA \xEF\xEE\xE4\xFA\xB8\xEC\xF3 \xF1\xE5\xEB\xFC\xF1\xEA\xEE\xE3\xEE "
      "\xF5\xEE\xE7\xFF\xE9\xF1\xF2\xE2\xE0.</p>\n";
  // "строка" (line) and its number.
  for (int line = 5; line <= 14; ++line)
    page += "<p>\xF1\xF2\xF0\xEE\xEA\xE0 " + std::to_string(line) + "</p>\n";
  return page + "</body></html>\n";
}

TEST_F(PageValidationProgramTest, LocalPagesStayUnvalidatedAndOthersShowTheServicesVerdict) {
  validator.on("http://pages.example/a", validator_stub::verdict("Invalid", 2, 1));
  validator.on("http://pages.example/b", validator_stub::verdict("Valid", 0, 3));
  ASSERT_TRUE(start_in_workspace(0));
  ASSERT_TRUE(activate());
  ASSERT_TRUE(click_ribbon("Test"));
  ASSERT_TRUE(qv_test::eventually([&] { return Loads() >= 1; }, 60000ms));
  // The home page lies on 127.0.0.1: it is not sent.
  EXPECT_TRUE(ShowsValidation("Not validated")) << validation_text();

  // Nor by the Validator tab (the status bar's validation pane starts it):
  // Start fails at once and says why under the failure text; the editor
  // then takes what the user types.
  ASSERT_TRUE(ClickElement("status", ID_VALIDATE_PAGE));
  EXPECT_TRUE(
      Shows("validator_summary", 0,
            "Validation process has failed. Try again later.\\nThis page is on this machine or a private "
            "network, and Options does not send such pages to the validation service."))
      << Caption("validator_summary", 0);
  EXPECT_EQ(Caption("validator_view", 0), "empty");
  EXPECT_EQ(Caption("validator_editor", 0), "enabled line 0");
  ASSERT_TRUE(TypeIntoEditor("<p>typed</p>"));
  EXPECT_TRUE(Shows("validator_text", 0, "<p>typed</p>")) << Caption("validator_text", 0);

  ASSERT_TRUE(type_address("http://pages.example/a"));
  EXPECT_TRUE(ShowsValidation("2 error(s)\n1 warning(s)")) << validation_text();
  ASSERT_TRUE(type_address("http://pages.example/b"));
  EXPECT_TRUE(ShowsValidation("0 error(s)\n3 warning(s)")) << validation_text();

  std::vector<std::string> asked;
  for (const std::string& request : validator.requests())
    asked.push_back(validator_stub::requested_address(request));
  EXPECT_EQ(asked, (std::vector<std::string>{"http://pages.example/a", "http://pages.example/b"}));
  EXPECT_EQ(validator.methods(), (std::vector<std::string>{"GET", "GET"}))
      << "by address only, and the home page never";
}

TEST_F(PageValidationProgramTest, TheValidatorTabListsTheMessagesBesideThePageSourceAndValidatesAFragment) {
  qv_test::page_server pages{{{"/cp", CyrillicPage()}}};
  validator_stub::answer page = validator_stub::verdict(
      "Invalid", 2, 1,
      {{"", 'W', "Byte-order mark missing"}, {"12", 'E', "Stray end tag p."}, {"0", 'E', "Bad value"}});
  page.held = true;
  validator.on("VALIDATOR-PAGE", page);
  validator.on("FRAGMENT-MARK",
               validator_stub::verdict("Invalid", 1, 0, {{"1", 'E', "Start tag without doctype"}}));
  validator_stub::answer broken;
  broken.raw = "HTTP/1.1 500 Internal Server Error\r\nContent-Length: 0\r\n\r\n";
  validator.on("FAILING-MARK", broken);
  // Options lets pages of this machine go to the service: the background
  // validation uploads the home page and the page, answered first.
  std::ofstream(dir.file("config/Quenvar/profile.ini"), std::ios::binary | std::ios::app)
      << "ValidateLocalPages=1\n";
  validator.then(validator_stub::verdict("Valid", 0, 4));
  validator.then(validator_stub::verdict("Valid", 0, 5));
  ASSERT_TRUE(start_in_workspace(0));
  ASSERT_TRUE(activate());
  ASSERT_TRUE(click_ribbon("Test"));
  ASSERT_TRUE(qv_test::eventually([&] { return Loads() >= 1; }, 60000ms));
  ASSERT_TRUE(validator.wait_for_requests(1));
  ASSERT_TRUE(type_address(pages.url("/cp")));
  ASSERT_TRUE(qv_test::eventually([&] { return Loads() >= 2; }, 60000ms));
  ASSERT_TRUE(validator.wait_for_requests(2));
  EXPECT_TRUE(ShowsValidation("0 error(s)\n5 warning(s)")) << validation_text();
  // The background uploaded the page as the file it is.
  EXPECT_EQ(validator_stub::form_part(validator.requests()[1], "uploaded_file").value, CyrillicPage());

  // The status bar's validation pane: the pane turns on, the Validator tab
  // (never shown before) comes up and starts; the service holds its answer.
  ASSERT_TRUE(ClickElement("status", ID_VALIDATE_PAGE));
  EXPECT_TRUE(Shows("validator_view", 0, "loading"));
  EXPECT_EQ(Caption("validator_summary", 0), "Please wait...");
  EXPECT_EQ(Caption("validator_button", ID_VALIDATOR_START), "disabled");
  EXPECT_EQ(Caption("validator_editor", 0), "disabled line 0");
  ASSERT_TRUE(validator.wait_for_requests(3));
  validator.release_held();
  ASSERT_TRUE(Shows("validator_view", 0, "list"));
  EXPECT_EQ(Rows(), (std::vector<std::string>{"| Warning: Byte-order mark missing",
                                              "12 | Error: Stray end tag p.", "0 | Error: Bad value"}));
  EXPECT_EQ(Caption("validator_summary", 0), "Errors: 2   Warnings: 1   Result: Invalid");
  EXPECT_EQ(Caption("validator_editor", 0), "enabled line 0");
  EXPECT_NE(
      Caption("validator_text", 0)
          .find("<p>\xD0\xA1\xD1\x8A\xD0\xB5\xD1\x88\xD1\x8C \xD0\xB6\xD0\xB5 \xD0\xB5\xD1\x89\xD1\x91"),
      std::string::npos)
      << "the page decoded from windows-1251: " << Caption("validator_text", 0);
  EXPECT_EQ(validator.methods(), (std::vector<std::string>{"POST", "POST", "POST"}))
      << "a page of this machine is uploaded";
  EXPECT_EQ(validator_stub::form_part(validator.requests()[2], "uploaded_file").value, CyrillicPage())
      << "its own bytes, in windows-1251";
  EXPECT_EQ(Caption("validator_button", ID_VALIDATOR_RESTART), "enabled");
  EXPECT_EQ(Caption("validator_button", kSaveAs), "enabled");

  // The pane made taller by its sash, so the rows show under the bar.
  // The sash lies just above the caption, whose close button the report
  // gives.
  const qv_test::ClientRect pane = layout_element("webtool_pane", 0);
  const qv_test::ClientRect close = layout_element("webtool_button", wxAUI_BUTTON_CLOSE);
  ASSERT_FALSE(pane.empty());
  ASSERT_FALSE(close.empty());
  const std::string sashX = std::to_string(x_ + pane.centre_x());
  const int sashY = y_ + close.y - 6;
  ASSERT_TRUE(xdo({"mousemove",
                   sashX,
                   std::to_string(sashY),
                   "sleep",
                   "0.3",
                   "mousedown",
                   "1",
                   "sleep",
                   "0.3",
                   "mousemove",
                   sashX,
                   std::to_string(sashY - 100),
                   "sleep",
                   "0.3",
                   "mousemove",
                   sashX,
                   std::to_string(sashY - 200),
                   "sleep",
                   "0.3",
                   "mouseup",
                   "1"}));
  ASSERT_TRUE(qv_test::eventually(
      [&] {
        const qv_test::ClientRect summary = layout_element("validator_summary", 0);
        const qv_test::ClientRect last = layout_element("validator_row", 2);
        return !summary.empty() && !last.empty() && last.bottom() <= summary.y;
      },
      60000ms))
      << "the rows stay under the summary";
  // The divider's drag ends in the program when it reads the release, late
  // on a busy machine: until then it holds the pointer, and a click would
  // go to the divider instead of the row.
  ASSERT_TRUE(qv_test::eventually([] { return !qv_test::pointer_grabbed_elsewhere(); }, 60000ms))
      << "the divider keeps the pointer after its release";
  // A click on the row of line 12 selects line 12 in the source.
  ASSERT_TRUE(ClickRow(1));
  EXPECT_TRUE(Shows("validator_editor", 0, "enabled line 12")) << Caption("validator_editor", 0);
  // The shot for the reader: the messages with their lines, the summary,
  // the selected row's line highlighted in the source.
  int width = 0, height = 0;
  ASSERT_TRUE(qv_test::window_size(window_, width, height));
  wxInitAllImageHandlers();
  qv_test::KeepShot(qv_test::capture_screen(x_, y_, width, height), "validator_tab");

  // Re-start validates the edited text and keeps it.
  ASSERT_TRUE(TypeIntoEditor("<p>FRAGMENT-MARK</p>"));
  ASSERT_TRUE(Shows("validator_text", 0, "<p>FRAGMENT-MARK</p>"));
  ASSERT_TRUE(ClickElement("validator_button", ID_VALIDATOR_RESTART));
  EXPECT_TRUE(Shows("validator_summary", 0, "Errors: 1   Warnings: 0   Result: Invalid"));
  EXPECT_EQ(Rows(), std::vector<std::string>{"1 | Error: Start tag without doctype"});
  EXPECT_EQ(Caption("validator_text", 0), "<p>FRAGMENT-MARK</p>");
  ASSERT_EQ(validator.requests().size(), 4u);
  EXPECT_EQ(validator_stub::form_part(validator.requests()[3], "fragment").value, "<p>FRAGMENT-MARK</p>");

  // A failure keeps Re-start and Save As after the earlier success.
  ASSERT_TRUE(TypeIntoEditor("<p>FAILING-MARK</p>"));
  ASSERT_TRUE(Shows("validator_text", 0, "<p>FAILING-MARK</p>"));
  ASSERT_TRUE(ClickElement("validator_button", ID_VALIDATOR_RESTART));
  EXPECT_TRUE(Shows("validator_summary", 0,
                    "Validation process has failed. Try again later.\\nThe service at " +
                        validator.address() + " answered, but not as a validation service."))
      << Caption("validator_summary", 0);
  EXPECT_EQ(Caption("validator_view", 0), "empty");
  EXPECT_EQ(Caption("validator_editor", 0).rfind("enabled", 0), 0u);
  EXPECT_EQ(Caption("validator_text", 0), "<p>FAILING-MARK</p>");
  EXPECT_EQ(Caption("validator_button", ID_VALIDATOR_RESTART), "enabled");
  EXPECT_EQ(Caption("validator_button", kSaveAs), "enabled");

  // An empty editor: Re-start sends nothing and the tab is idle.
  const std::size_t asked = validator.requests().size();
  ASSERT_TRUE(TypeIntoEditor(""));
  ASSERT_TRUE(Shows("validator_text", 0, ""));
  ASSERT_TRUE(ClickElement("validator_button", ID_VALIDATOR_RESTART));
  EXPECT_TRUE(Shows("validator_button", ID_VALIDATOR_RESTART, "disabled"));
  EXPECT_EQ(Caption("validator_summary", 0), "");
  EXPECT_EQ(Caption("validator_view", 0), "empty");
  EXPECT_EQ(Caption("validator_editor", 0).rfind("enabled", 0), 0u);
  EXPECT_EQ(Caption("validator_button", ID_VALIDATOR_START), "enabled");
  EXPECT_EQ(validator.requests().size(), asked);
}

}  // namespace
