// The editor's view as the tabs and the validator use it, in a test frame:
// files read whole and decoded with their own charset, written back byte
// for byte, read again under another charset, saved in a new one, and the
// failures that must leave the user's file and text alone (a charset that
// cannot take the text, a write that fails), each with its error box.
#include <gtk/gtk.h>
#include <sys/stat.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/controls/control_ids.h"
#include "app/editor/editor_file.h"
#include "app/editor/editor_ids.h"
#include "app/editor/editor_view.h"
#include "charset/unicode_library.h"
#include "tests/support/file_bytes.h"
#include "tests/support/modal_script.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wx_display_test.h"

namespace {

using qv_test::DisplayTest;

// Appends each unit low byte first, so U+017E becomes the bytes 7E 01. No byte-order mark is
// added: callers that want one put FF FE in front themselves.
std::string Utf16Le(const std::u16string& text) {
  std::string bytes;
  for (char16_t unit : text) {
    bytes.push_back(static_cast<char>(unit & 0xFF));
    bytes.push_back(static_cast<char>(unit >> 8));
  }
  return bytes;
}

// A view that writes down what it hears of the modified state.
class RecordingEditorView : public CEditorView {
  // The run-time class information is what lets the fixture create this class through
  // CView::CreateByClass. That route passes no arguments, so the class has to stay default
  // constructible.
  wxDECLARE_DYNAMIC_CLASS(RecordingEditorView);

 public:
  // Keeps the notifications in the order they arrive. Tests clear the list after SetContent, so
  // that only what follows is compared.
  void OnModifiedChanged(bool modified) override { changes.push_back(modified); }
  std::vector<bool> changes;
};
wxIMPLEMENT_DYNAMIC_CLASS(RecordingEditorView, CEditorView);

// One step that reads the error box's text into text and closes it.
qv_test::modal_script::Step ReadErrorBox(std::string& text) {
  // The step holds text by reference, so the caller's string must outlive the script that runs it.
  // g_object_get hands over a copy that has to be freed, and a null text is turned into an empty
  // string because std::string cannot be assigned from null.
  return {"Quenvar", [&text](GtkWindow* box) {
            gchar* shown = nullptr;
            g_object_get(box, "text", &shown, nullptr);
            text = shown != nullptr ? shown : "";
            g_free(shown);
            return qv_test::xdo("key Return");
          }};
}

class EditorViewTest : public DisplayTest {
 protected:
  // Runs once, before the first test of the suite creates a view, because the tests decode and
  // encode through the charset library.
  static void SetUpTestSuite() { tools::unicodeLibInitialize(); }

  void SetUp() override {
    DisplayTest::SetUp();
    // A failed ASSERT in the base SetUp only returns from that function, so the failure has to be
    // checked here before a frame is made.
    if (HasFatalFailure()) return;
    frame_ = NewFrame(wxSize(520, 360));
    view_ = static_cast<RecordingEditorView*>(CView::CreateByClass(wxCLASSINFO(RecordingEditorView)));
    ASSERT_TRUE(view_->Create(frame_, AFX_IDW_PANE_FIRST));
    frame_->SetActiveView(view_);
    edit_ = view_->GetRichEditCtrl();
  }
  void TearDown() override {
    // The writer is shared beyond a single test. Resetting it here keeps FailingWriter from
    // reaching the next test when an ASSERT ends a test early.
    SetEditorFileWriter(nullptr);
    DisplayTest::TearDown();
  }

  // Returns the text as UTF-8 in a std::string, whose comparison goes by length, so text behind a
  // U+0000 is compared too.
  std::string Text() const {
    wxString text;
    view_->GetText(text);
    return text.utf8_string();
  }

  qv_test::temp_dir dir_;
  // This and the two pointers below are set in SetUp and are not deleted by this fixture.
  qv_test::TestFrame* frame_ = nullptr;
  RecordingEditorView* view_ = nullptr;
  wxStyledTextCtrl* edit_ = nullptr;
};

TEST_F(EditorViewTest, ANewViewIsEmptyUtf8AndSetContentFallsBackToIt) {
  EXPECT_EQ(Text(), "");
  EXPECT_EQ(view_->GetEncoding(), L"UTF-8");
  EXPECT_FALSE(view_->HasRawBytes());
  view_->SetContent("caf\xE9", L"windows-1252");
  EXPECT_EQ(Text(), "caf\xC3\xA9");
  EXPECT_EQ(view_->GetEncoding(), L"windows-1252");
  EXPECT_FALSE(view_->IsModified());
  // The view still holds windows-1252 at this point, so the empty name shows that the fallback is
  // UTF-8 and not the charset used before.
  view_->SetContent("caf\xC3\xA9", L"");
  EXPECT_EQ(view_->GetEncoding(), L"UTF-8");
  EXPECT_EQ(Text(), "caf\xC3\xA9");
}

// Loaded files come back byte for byte from a plain save.
TEST_F(EditorViewTest, FilesLoadDecodedAndAPlainSaveWritesTheSameBytes) {
  // An empty encoding means the detected name is not checked, and an empty saved means the save
  // must equal bytes. Strings holding U+0000 are built with an explicit length, since a bare
  // literal would end at the first zero.
  const struct {
    const char* name;
    std::string bytes;
    std::wstring encoding;
    std::string text;  // UTF-8
    std::string saved;
  } cases[] = {
      {"windows-1251 page with its meta",
       "<html><head><meta charset=\"windows-1251\"></head><body>\xCF\xF0\xE8\xE2\xE5\xF2</body></html>",
       L"windows-1251",
       "<html><head><meta "
       "charset=\"windows-1251\"></head><body>\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82"
       "</body></html>",
       ""},
      {"UTF-16 with its byte-order mark", "\xFF\xFE" + Utf16Le(u"<p>\u017Elu\u0165ou\u010Dk\u00FD</p>"), L"",
       "<p>\xC5\xBElu\xC5\xA5ou\xC4\x8Dk\xC3\xBD</p>", ""},
      {"UTF-8 holding U+0000", std::string("<p>a\0b</p>\n<p>\xC3\xA9</p>", 17), L"UTF-8",
       std::string("<p>a\0b</p>\n<p>\xC3\xA9</p>", 17), ""},
      {"UTF-16 holding U+0000", "\xFF\xFE" + Utf16Le(std::u16string(u"<b>x\0y</b>", 10)), L"",
       std::string("<b>x\0y</b>", 10), ""},
      {"UTF-8 with a byte-order mark saves without it", "\xEF\xBB\xBF<p>\xC3\xA9t\xC3\xA9</p>", L"UTF-8",
       "<p>\xC3\xA9t\xC3\xA9</p>", "<p>\xC3\xA9t\xC3\xA9</p>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Every case overwrites the same file and loads it into the same view, so nothing of the case
    // before may remain in the text, raw bytes or modified state.
    const std::string path = dir_.file("page.html");
    qv_test::write_bytes(path, c.bytes);
    ASSERT_TRUE(view_->LoadFile(wxString::FromUTF8(path)));
    if (!c.encoding.empty()) EXPECT_EQ(view_->GetEncoding(), c.encoding);
    EXPECT_EQ(Text(), c.text);
    // The raw bytes are the file's own, including a byte-order mark that neither the text nor the
    // later save contains.
    EXPECT_EQ(view_->GetRawBytes(), c.bytes);
    EXPECT_FALSE(view_->IsModified());
    // Saving to a second file makes sure the bytes compared below were written by SaveFile and are
    // not the input left in place.
    const std::string copy = dir_.file("copy.html");
    ASSERT_TRUE(view_->SaveFile(wxString::FromUTF8(copy)));
    EXPECT_EQ(qv_test::read_bytes(copy), c.saved.empty() ? c.bytes : c.saved);
  }
}

TEST_F(EditorViewTest, ReadingAgainUnderAnotherCharsetShowsTheLoadedBytesAndUndoKeepsTheEdits) {
  const std::string path = dir_.file("latin2.html");
  qv_test::write_bytes(path, "<p>\xB9\xE8</p>");  // windows-1250 "ąč", ISO-8859-2 "šč"
  ASSERT_TRUE(view_->LoadFile(wxString::FromUTF8(path)));
  // The charset LoadFile picks for so short a text is not checked; the test sets a known one
  // before it edits.
  ASSERT_TRUE(view_->ReinterpretWithEncoding(L"windows-1250"));
  EXPECT_EQ(Text(), "<p>\xC4\x85\xC4\x8D</p>");
  edit_->AppendText("<p>edited</p>");
  EXPECT_TRUE(view_->IsModified());
  // Decodes the loaded bytes again, not the text on screen: B9 turns from ą into š, E8 stays č,
  // and the appended paragraph is gone from the text.
  ASSERT_TRUE(view_->ReinterpretWithEncoding(L"ISO-8859-2"));
  EXPECT_EQ(view_->GetEncoding(), L"ISO-8859-2");
  EXPECT_EQ(Text(), "<p>\xC5\xA1\xC4\x8D</p>");
  EXPECT_FALSE(view_->IsModified());
  // A single undo restores both the earlier decoding and the edit, so reading again must go into
  // the undo history and not clear it.
  edit_->Undo();
  EXPECT_EQ(Text(), "<p>\xC4\x85\xC4\x8D</p><p>edited</p>") << "the edits come back";
}

TEST_F(EditorViewTest, SavingWithANewCharsetKeepsItForLaterSaves) {
  view_->SetContent("<p>\xC5\xA1\xC4\x8D</p>", L"UTF-8");
  const std::string path = dir_.file("saved.html");
  // In windows-1250 š is the byte 9A and č is E8, so the four UTF-8 bytes between the tags become
  // two.
  ASSERT_TRUE(view_->SaveFileWithEncoding(wxString::FromUTF8(path), L"windows-1250"));
  EXPECT_EQ(qv_test::read_bytes(path), "<p>\x9A\xE8</p>");
  EXPECT_EQ(view_->GetEncoding(), L"windows-1250");
  EXPECT_EQ(view_->GetRawBytes(), "<p>\x9A\xE8</p>") << "the bytes the file holds now";
  edit_->AppendText(wxString::FromUTF8("\xC5\xA1"));
  // The plain save names no charset, so the single byte 9A for the new š shows that windows-1250
  // was kept.
  ASSERT_TRUE(view_->SaveFile(wxString::FromUTF8(path)));
  EXPECT_EQ(qv_test::read_bytes(path), "<p>\x9A\xE8</p>\x9A");
  EXPECT_EQ(view_->GetRawBytes(), "<p>\x9A\xE8</p>\x9A");
  // Read again, the text is the file's.
  ASSERT_TRUE(view_->ReinterpretWithEncoding(L"windows-1250"));
  // The last š is there only because the plain save also renewed the raw bytes; with those of the
  // first save it would be lost here.
  EXPECT_EQ(Text(), "<p>\xC5\xA1\xC4\x8D</p>\xC5\xA1");
}

TEST_F(EditorViewTest, ModifiedStateFollowsTheSavePoint) {
  view_->SetContent("<p>x</p>", L"UTF-8");
  view_->changes.clear();
  edit_->AppendText("y");
  ASSERT_EQ(view_->changes, std::vector<bool>{true});
  ASSERT_TRUE(view_->SaveFile(wxString::FromUTF8(dir_.file("m.html"))));
  // The extra parentheses keep the macro from splitting the braced list at its comma.
  EXPECT_EQ(view_->changes, (std::vector<bool>{true, false}));
  EXPECT_FALSE(view_->IsModified());
}

// A change of the text sends nothing up through the view and its window
// (a Replace All of many matches, and its Undo, would send an event for
// every one): the save point alone tells the view of its modified state.
TEST_F(EditorViewTest, ChangesOfTheTextSendNoEventPerChange) {
  view_->SetContent("<p>a</p><p>b</p><p>c</p>", L"UTF-8");
  int perChange = 0;
  const auto count = [&perChange](wxCommandEvent& event) {
    // Skipping lets the event go on to other handlers, so that counting does not alter what it
    // observes.
    event.Skip();
    ++perChange;
  };
  // Command events travel up to parent windows, so one that the control let out would be counted
  // at the frame.
  frame_->Bind(wxEVT_STC_MODIFIED, count);
  frame_->Bind(wxEVT_STC_CHANGE, count);
  view_->changes.clear();
  // Each of the three paragraphs has one match in its opening tag and one in its closing tag,
  // which makes six.
  EXPECT_EQ(view_->ReplaceAll("p>", "div>", wxFR_MATCHCASE), 6);
  edit_->Undo();
  edit_->AppendText("x");
  EXPECT_EQ(perChange, 0);
  // One entry per crossing of the save point: the six replacements leave it once, the undo returns
  // to it, and the append leaves it again.
  EXPECT_EQ(view_->changes, (std::vector<bool>{true, false, true}));
}

TEST_F(EditorViewTest, AFileThatCannotBeOpenedLeavesTheViewAndSaysWhy) {
  view_->SetContent("kept", L"windows-1252");
  std::error_code why;
  // The reason comes back through why, so this test needs no script to close a box.
  EXPECT_FALSE(view_->LoadFile(wxString::FromUTF8(dir_.file("missing.html")), &why));
  EXPECT_EQ(why.value(), ENOENT);
  EXPECT_EQ(Text(), "kept");
  EXPECT_EQ(view_->GetEncoding(), L"windows-1252");
}

// A charset the converters refuse changes nothing: not the file, not the
// text, not the view's charset.
TEST_F(EditorViewTest, ARefusedCharsetChangesNothingAndShowsTheBox) {
  const std::string path = dir_.file("keep.html");
  qv_test::write_bytes(path, "<p>old</p>");
  ASSERT_TRUE(view_->LoadFile(wxString::FromUTF8(path)));
  edit_->AppendText("new");
  std::string saveBox, reopenBox;
  {
    // The script has to be in place before the call that raises the box. That finished() is true
    // afterwards shows the box really appeared, and the block ends this script before the next one
    // starts.
    qv_test::modal_script script({ReadErrorBox(saveBox)});
    EXPECT_FALSE(view_->SaveFileWithEncoding(wxString::FromUTF8(path), L"UTF-32"));
    EXPECT_TRUE(script.finished());
  }
  EXPECT_NE(saveBox.find("UTF-32"), std::string::npos) << saveBox;
  EXPECT_EQ(qv_test::read_bytes(path), "<p>old</p>");
  EXPECT_EQ(view_->GetEncoding(), L"UTF-8");
  EXPECT_TRUE(view_->IsModified());
  // A character the charset lacks would be written as a substitute.
  std::string lossyBox;
  // č is U+010D, while ISO-8859-1 ends at U+00FF.
  edit_->AppendText(wxString::FromUTF8("\xC4\x8D"));
  {
    qv_test::modal_script script({ReadErrorBox(lossyBox)});
    EXPECT_FALSE(view_->SaveFileWithEncoding(wxString::FromUTF8(path), L"ISO-8859-1"));
    EXPECT_TRUE(script.finished());
  }
  EXPECT_NE(lossyBox.find("ISO-8859-1"), std::string::npos) << lossyBox;
  EXPECT_EQ(qv_test::read_bytes(path), "<p>old</p>");
  {
    qv_test::modal_script script({ReadErrorBox(reopenBox)});
    EXPECT_FALSE(view_->ReinterpretWithEncoding(L"no-such-charset"));
    EXPECT_TRUE(script.finished());
  }
  // Both edits survive the three refusals.
  EXPECT_EQ(Text(), "<p>old</p>new\xC4\x8D");
  EXPECT_EQ(view_->GetEncoding(), L"UTF-8");
}

// Reports a full disk and touches nothing, so a file found damaged afterwards would have been
// damaged by SaveFile itself.
bool FailingWriter(const std::string&, const std::string&, std::error_code& error) {
  error = std::error_code(ENOSPC, std::generic_category());
  return false;
}

TEST_F(EditorViewTest, AFailedWriteShowsThePathAndTheReasonAndLeavesTheFileWhole) {
  const std::string path = dir_.file("whole.html");
  qv_test::write_bytes(path, "<p>whole</p>");
  // 0640 differs from the 0644 that new files commonly get, so a save that lost the mode would be
  // noticed.
  ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
  ASSERT_TRUE(view_->LoadFile(wxString::FromUTF8(path)));
  edit_->AppendText("more");
  SetEditorFileWriter(FailingWriter);
  std::string box;
  {
    qv_test::modal_script script({ReadErrorBox(box)});
    EXPECT_FALSE(view_->SaveFile(wxString::FromUTF8(path)));
    EXPECT_TRUE(script.finished());
  }
  EXPECT_NE(box.find(path), std::string::npos) << box;
  // The expected wording is taken from the same error code, so the test does not depend on how the
  // system phrases it.
  EXPECT_NE(box.find(std::error_code(ENOSPC, std::generic_category()).message()), std::string::npos) << box;
  EXPECT_TRUE(view_->IsModified()) << "the text is still unsaved";
  EXPECT_EQ(qv_test::read_bytes(path), "<p>whole</p>");
  struct stat status;
  ASSERT_EQ(::stat(path.c_str(), &status), 0);
  // The mask drops the file type bits, which st_mode holds along with the permissions.
  EXPECT_EQ(status.st_mode & 07777, 0640u);
  // The real writer keeps the mode too.
  SetEditorFileWriter(nullptr);
  ASSERT_TRUE(view_->SaveFile(wxString::FromUTF8(path)));
  EXPECT_EQ(qv_test::read_bytes(path), "<p>whole</p>more");
  ASSERT_EQ(::stat(path.c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 07777, 0640u);
}

TEST_F(EditorViewTest, ReplaceAllLineNumbersAndLineJumps) {
  view_->SetContent("<p>a</p>\n<P>b</P>\n<pre>c</pre>\n", L"UTF-8");
  // Only the first line matches: the capital P differs in case, and in the pre tags the p is
  // followed by r.
  EXPECT_EQ(view_->ReplaceAll("p>", "div>", wxFR_MATCHCASE), 2);
  EXPECT_EQ(Text(), "<div>a</div>\n<P>b</P>\n<pre>c</pre>\n");
  edit_->Undo();
  EXPECT_EQ(Text(), "<p>a</p>\n<P>b</P>\n<pre>c</pre>\n") << "one undo step";
  // Without wxFR_MATCHCASE the capital P tags count too, giving four, and they get the lower-case
  // q as written. The p of pre is not a whole word and stays.
  EXPECT_EQ(view_->ReplaceAll("p", "q", wxFR_WHOLEWORD), 4);
  EXPECT_EQ(Text(), "<q>a</q>\n<q>b</q>\n<pre>c</pre>\n");

  EXPECT_EQ(edit_->GetMarginWidth(0), 0);
  view_->SetLineNumbers(true);
  EXPECT_GT(edit_->GetMarginWidth(0), 0);
  EXPECT_EQ(edit_->GetMarginType(0), wxSTC_MARGIN_NUMBER);
  view_->GoToLine(3);
  EXPECT_EQ(edit_->GetCurrentLine(), 2);
}

}  // namespace
