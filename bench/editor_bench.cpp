// The source editor on a 10 MiB HTML file, in one run each:
// - opening it (read whole, charset detected, decoded, put into the control,
//   coloured whole with the HTML lexer) against a bare wxStyledTextCtrl with
//   the HTML lexer given the same decoded text and colouring it whole;
// - saving it in windows-1250 through the editor's save (encoded, read back
//   to make sure no character is lost, written whole beside the file and
//   renamed over it) against iconv of the same text written by
//   tools::replace_file_contents;
// - the editor's window as a user meets it (its frame, tab view and tab):
//   opening the file in a tab, Replace All of one string (some 250,000
//   matches), one Undo of it, and closing the window, against a bare
//   wxStyledTextCtrl in a plain frame doing the same: given the decoded
//   text, the same replacements as one undo step, one Undo, and its frame
//   destroyed.
//
// Reports the times and the ratios editor / baseline. Goal: within 1.5x for
// each. The editor needs a display (run through scripts/with-display.sh).
#include <iconv.h>

#include <wx/fdrepdlg.h>
#include <wx/frame.h>
#include <wx/stc/stc.h>
#include <wx/weakref.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "app/controls/control_ids.h"
#include "app/controls/view.h"
#include "app/editor/editor_file.h"
#include "app/editor/editor_frame.h"
#include "app/editor/editor_frame_holder.h"
#include "app/editor/editor_host.h"
#include "app/editor/editor_tabbed_view.h"
#include "app/editor/editor_view.h"
#include "app/editor/qv_editor_view.h"
#include "app/utl/charset_helpers.h"
#include "charset/unicode_library.h"
#include "tests/support/charset_database.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wx_app.h"
#include "tools/safe_file.h"

namespace {

using clock_type = std::chrono::steady_clock;

double Seconds(clock_type::time_point since) {
  return std::chrono::duration<double>(clock_type::now() - since).count();
}

// About 10 MiB of a page in windows-1250 that declares its charset.
std::string Page() {
  std::string page =
      "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=windows-1250\">"
      "<script>var x = 1; function f(a) { return a * 2; }</script></head><body>\n";
  const std::string piece =
      "<div class=\"row\" id=\"r\"><p style=\"color: red\">P\xf8\xedli\x9a \x9elu\x9dou\xe8k\xfd k\xf9\xf2 "
      "\xfap\xecl \xef\xe1\x62\x65lsk\xe9 \xf3\x64y.</p><a href=\"/page.html\">odkaz</a></div>\n";
  while (page.size() < 10u * 1024u * 1024u) page += piece;
  return page + "</body></html>\n";
}

class Iconv {
 public:
  Iconv(const char* to, const char* from) : cd_(iconv_open(to, from)) {
    if (cd_ == reinterpret_cast<iconv_t>(-1)) throw std::runtime_error("iconv_open failed");
  }
  ~Iconv() { iconv_close(cd_); }
  std::string Convert(const std::string& in) {
    std::string out(in.size() * 2 + 16, '\0');
    char* src = const_cast<char*>(in.data());
    char* dst = &out[0];
    std::size_t left = in.size(), room = out.size();
    if (iconv(cd_, &src, &left, &dst, &room) == static_cast<std::size_t>(-1))
      throw std::runtime_error("iconv");
    out.resize(out.size() - room);
    return out;
  }

 private:
  iconv_t cd_;
};

double g_open = 0, g_bare = 0, g_save = 0, g_iconv = 0;

// One step of the editor's window against the bare control.
struct WindowFigure {
  const char* name;
  double editor = 0;
  double bare = 0;
};
std::vector<WindowFigure> g_window = {{"open in a tab"}, {"Replace All"}, {"Undo"}, {"close"}};
int g_matches = 0;

// The editor's host: a profile in memory.
class BenchEditorHost : public CQVEditorHost {
 public:
  bool GetEditorLineNumbers() override { return false; }
  std::int32_t GetEditorLanguage() override { return 0; }
  bool ReadProfileString(const wxString& section, const wxString& entry, wxString& value) override {
    const auto found = profile_.find(section + "/" + entry);
    if (found == profile_.end()) return false;
    value = found->second;
    return true;
  }
  void WriteProfileString(const wxString& section, const wxString& entry, const wxString& value) override {
    profile_[section + "/" + entry] = value;
  }
  wxWindow* GetMainWindow() override { return nullptr; }

 private:
  std::map<wxString, wxString> profile_;
};

// What Replace All does in the bare control: every match replaced, left to
// right, as one undo step.
int BareReplaceAll(wxStyledTextCtrl* edit, const wxString& what, const wxString& with) {
  edit->SetSearchFlags(wxSTC_FIND_MATCHCASE);
  int count = 0;
  int from = 0;
  edit->BeginUndoAction();
  for (;;) {
    edit->SetTargetStart(from);
    edit->SetTargetEnd(edit->GetLength());
    if (edit->SearchInTarget(what) < 0) break;
    from = edit->GetTargetStart() + edit->ReplaceTarget(with);
    ++count;
  }
  edit->EndUndoAction();
  return count;
}

const wxString kWhat = "</";
const wxString kWith = "</ ";

void EditorWindowAgainstABareControl(benchmark::State& state) {
  if (!qv_test::start_wx_app() || !qv_test::wx_has_display()) {
    state.SkipWithError("needs a display");
    return;
  }
  tools::unicodeLibInitialize();
  if (!qv_test::load_charset_database()) {
    state.SkipWithError("no charset database");
    return;
  }
  BenchEditorHost host;
  SetEditorHost(&host);
  qv_test::temp_dir dir;
  const std::string path = dir.file("big.html");
  const std::string page = Page();
  std::ofstream(path, std::ios::binary) << page;
  std::string utf8;
  utl::DecodeWholeText(page, u"windows-1250", utf8);
  int editorMatches = 0;
  int bareMatches = 0;
  for (auto _ : state) {
    EditorFrameHolder holder;
    CQVEditorFrame::ShowEditor(holder);
    if (holder.frame == nullptr || !qv_test::wx_pump_until([&] { return holder.frame->IsShownOnScreen(); })) {
      state.SkipWithError("no editor window");
      break;
    }
    qv_test::wx_pump_pending();
    auto start = clock_type::now();
    holder.frame->GetTabbedView()->OpenDocument(wxString::FromUTF8(path), "big.html");
    CQVEditorView* view = holder.frame->GetTabbedView()->GetActiveEditorView();
    view->GetRichEditCtrl()->Colourise(0, -1);
    qv_test::wx_pump_pending();
    g_window[0].editor = Seconds(start);

    start = clock_type::now();
    editorMatches = view->ReplaceAll(kWhat, kWith, wxFR_MATCHCASE | wxFR_DOWN);
    qv_test::wx_pump_pending();
    g_window[1].editor = Seconds(start);

    // Ctrl+Z reaches the tab as the Undo command.
    start = clock_type::now();
    wxCommandEvent undo(wxEVT_MENU, ID_EDIT_UNDO);
    undo.SetEventObject(view);
    view->HandleWindowEvent(undo);
    qv_test::wx_pump_pending();
    g_window[2].editor = Seconds(start);
    if (view->IsModified()) state.SkipWithError("the editor's Undo left the text changed");

    start = clock_type::now();
    holder.frame->Close(true);
    qv_test::wx_pump_until([&] { return holder.frame == nullptr; });
    g_window[3].editor = Seconds(start);

    auto* frame = new wxFrame(nullptr, wxID_ANY, "bench", wxDefaultPosition, wxSize(800, 600));
    frame->Show();
    qv_test::wx_pump_until([&] { return frame->IsShownOnScreen(); });
    qv_test::wx_pump_pending();
    start = clock_type::now();
    auto* bare = new wxStyledTextCtrl(frame, wxID_ANY);
    bare->SetLexer(wxSTC_LEX_HTML);
    bare->SetCodePage(wxSTC_CP_UTF8);
    bare->AddTextRaw(utf8.data(), static_cast<int>(utf8.size()));
    bare->EmptyUndoBuffer();
    bare->SetSavePoint();
    bare->Colourise(0, -1);
    frame->SendSizeEvent();
    qv_test::wx_pump_pending();
    g_window[0].bare = Seconds(start);

    start = clock_type::now();
    bareMatches = BareReplaceAll(bare, kWhat, kWith);
    qv_test::wx_pump_pending();
    g_window[1].bare = Seconds(start);

    start = clock_type::now();
    bare->Undo();
    qv_test::wx_pump_pending();
    g_window[2].bare = Seconds(start);

    start = clock_type::now();
    wxWeakRef<wxFrame> gone(frame);
    frame->Destroy();
    qv_test::wx_pump_until([&] { return !gone; });
    g_window[3].bare = Seconds(start);
  }
  SetEditorHost(nullptr);
  if (editorMatches != bareMatches) state.SkipWithError("the two replaced different counts");
  g_matches = editorMatches;
  state.counters["matches"] = editorMatches;
  for (const WindowFigure& figure : g_window) {
    const std::string name = figure.name;
    state.counters[name + " editor_s"] = figure.editor;
    state.counters[name + " bare_s"] = figure.bare;
  }
}
BENCHMARK(EditorWindowAgainstABareControl)->Iterations(1)->Unit(benchmark::kMillisecond);

void OpenAndColourAgainstABareControl(benchmark::State& state) {
  if (!qv_test::start_wx_app() || !qv_test::wx_has_display()) {
    state.SkipWithError("needs a display");
    return;
  }
  tools::unicodeLibInitialize();
  qv_test::temp_dir dir;
  const std::string path = dir.file("big.html");
  const std::string page = Page();
  std::ofstream(path, std::ios::binary) << page;
  std::string utf8;
  utl::DecodeWholeText(page, u"windows-1250", utf8);
  auto* frame = new wxFrame(nullptr, wxID_ANY, "bench", wxDefaultPosition, wxSize(800, 600));
  for (auto _ : state) {
    auto* view = static_cast<CEditorView*>(CView::CreateByClass(wxCLASSINFO(CEditorView)));
    view->Create(frame, wxID_ANY);
    auto start = clock_type::now();
    if (!view->LoadFile(wxString::FromUTF8(path))) state.SkipWithError("not loaded");
    view->GetRichEditCtrl()->Colourise(0, -1);
    g_open = Seconds(start);
    view->Destroy();

    auto* bare = new wxStyledTextCtrl(frame, wxID_ANY);
    bare->SetLexer(wxSTC_LEX_HTML);
    start = clock_type::now();
    bare->AddTextRaw(utf8.data(), static_cast<int>(utf8.size()));
    bare->Colourise(0, -1);
    g_bare = Seconds(start);
    bare->Destroy();
  }
  frame->Destroy();
  state.counters["editor_s"] = g_open;
  state.counters["bare_s"] = g_bare;
  state.counters["ratio"] = g_bare > 0 ? g_open / g_bare : 0;
}
BENCHMARK(OpenAndColourAgainstABareControl)->Iterations(1)->Unit(benchmark::kMillisecond);

void SaveInWindows1250AgainstIconv(benchmark::State& state) {
  tools::unicodeLibInitialize();
  qv_test::temp_dir dir;
  std::string utf8;
  utl::DecodeWholeText(Page(), u"windows-1250", utf8);
  const std::string editorPath = dir.file("editor.html");
  const std::string iconvPath = dir.file("iconv.html");
  Iconv toWindows1250("WINDOWS-1250", "UTF-8");
  for (auto _ : state) {
    auto start = clock_type::now();
    std::error_code error;
    if (SaveEditorText(editorPath, utf8, u"windows-1250", error) != SaveFailure::None)
      state.SkipWithError("not saved");
    g_save = Seconds(start);

    start = clock_type::now();
    const std::string bytes = toWindows1250.Convert(utf8);
    if (!tools::replace_file_contents(iconvPath, bytes, error)) state.SkipWithError("not written");
    g_iconv = Seconds(start);
  }
  state.counters["editor_s"] = g_save;
  state.counters["iconv_s"] = g_iconv;
  state.counters["ratio"] = g_iconv > 0 ? g_save / g_iconv : 0;
}
BENCHMARK(SaveInWindows1250AgainstIconv)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  std::printf("open and colour: editor %.3f s, bare control %.3f s, ratio %.2f (goal: within 1.5)\n", g_open,
              g_bare, g_bare > 0 ? g_open / g_bare : 0);
  std::printf("save in windows-1250: editor %.3f s, iconv %.3f s, ratio %.2f (goal: within 1.5)\n", g_save,
              g_iconv, g_iconv > 0 ? g_save / g_iconv : 0);
  std::printf("editor window: %d matches replaced\n", g_matches);
  for (const WindowFigure& figure : g_window) {
    const double ratio = figure.bare > 0 ? figure.editor / figure.bare : 0;
    std::printf("editor window, %s: editor %.3f s, bare control %.3f s, ratio %.2f (goal: within 1.5)%s\n",
                figure.name, figure.editor, figure.bare, ratio, ratio > 1.5 ? " MISSED" : "");
  }
  return 0;
}
