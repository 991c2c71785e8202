// The Design workspace in the real program run from the test tree, on the
// private display, with two test engines (Test A and Test B, each with a
// journal of its own) and WebKit, driven with xdotool through the ribbon,
// the address bar and the panes: panes turned on from the ribbon fill the
// cells in order, a typed address loads in every pane, turning a pane off
// closes the gap with a new browser, a link followed in WebKit's page and
// Back reach every engine, the ribbon's zoom and browser width reach every
// pane, the design image opened through its tool bar's Open lines up with
// WebKit's page with a guide across every pane, and a killed WebKit host leaves its
// pane with the crash text, the other panes working and the program
// closing cleanly.

#include <signal.h>
#include <wx/image.h>

#include <algorithm>
#include <fstream>

#include "tests/app/shell/program_processes.h"

namespace {

using namespace std::chrono_literals;

// The captions of the ribbon's Browsers buttons in the Design workspace
// (the engines' short names, and the design image's button); the session
// finds each in the program's geometry report.
const char kTestA[] = "TestA", kTestB[] = "TestB", kWebKit[] = "WebKit", kImage[] = "Image";
// Client positions of the grid's cells (the workspace below the address
// bar, two columns of 511 pixels, two rows of 248).
constexpr int kGridTop = 224, kGridBottom = 720, kCellWidth = 511;
constexpr int kRowHeight = (kGridBottom - kGridTop) / 2;
// Where a pane's page (or picture) starts in its cell, inside the rulers:
// under its title bar, its tool bar and the horizontal ruler. Every pane's
// tool bar is as tall as an engine pane's with its "Select browser" box, so
// pages and pictures of panes side by side start at the same row.
constexpr int kPageLeft = 22, kPageTop = 71;
// The title bar's height, and the tool bar's Open button of the image
// pane (its first button) from a cell's corner.
constexpr int kTitleHeight = 13;
constexpr int kOpenX = 10, kOpenY = kTitleHeight + (kPageTop - 20 - kTitleHeight) / 2;
// The image pane tool bar's X and Y fields, on the Open button's row.
constexpr int kOffsetXFieldX = 157, kOffsetYFieldX = 215;
// The empty cell's grey, the rulers' background, the guides' red and the
// crash text's ground (the test engine's header band is the session's
// kTestBand).
constexpr std::uint32_t kPlaceholder = 0xE6E6E6, kRulerColour = 0xFBFBFF, kGuideRed = 0xFF0000,
                        kGuideBlue = 0x0000FF;
constexpr std::uint32_t kWhite = 0xFFFFFF;
// The block page: a block of kBlock at (40, 30), 200 x 100, and beside it
// a link of kLink at (300, 30), 120 x 100, to the linked page, whose
// address is much longer.
constexpr std::uint32_t kBlock = 0x1F4FB4, kLink = 0x7B3FA0;
constexpr int kBlockX = 40, kBlockY = 30, kBlockWidth = 200, kBlockHeight = 100;
const char kBlockPage[] =
    "<html><head><title>block</title></head><body style='margin:0;background:#FFFFFF'>"
    "<div style='position:absolute;left:40px;top:30px;width:200px;height:100px;background:#1F4FB4'></div>"
    "<a href='/linked/a-much-longer-address.html' "
    "style='position:absolute;left:300px;top:30px;width:120px;height:100px;display:block;"
    "background:#7B3FA0'></a></body></html>";

// A rectangle of the screen where a colour shows: its bounds, empty when
// it shows nowhere.
struct Box {
  int left = 0, top = 0, right = -1, bottom = -1;
  bool empty() const { return right < left; }
  int width() const { return right - left + 1; }
  int height() const { return bottom - top + 1; }
};

class DesignWorkspaceProgramTest : public qv_test::ProgramSession {
 protected:
  // Starts the program in the Design workspace (no pane yet) and finds its
  // client area.
  bool StartInDesign() { return start_in_workspace(0); }

  // Turns panes on (or off) with the ribbon's buttons, in order. Each click
  // changes the grid's placeholder area; on a busy display a click that
  // came while the ribbon was still being laid out is lost there, and is
  // made again.
  bool Toggle(std::initializer_list<const char*> buttons) {
    const auto placeholder = [&] {
      return CountIn(0, kGridTop, 2 * kCellWidth + 1, kGridBottom - kGridTop, kPlaceholder, 2);
    };
    for (const char* caption : buttons) {
      const int before = placeholder();
      bool changed = false;
      for (int attempt = 0; attempt < 3 && !changed; ++attempt) {
        if (!activate() || !click_ribbon(caption)) return false;
        changed = qv_test::eventually([&] { return placeholder() != before; }, 20000ms);
      }
      if (!changed) return false;
    }
    return true;
  }

  // A cell's client rectangle (0-3).
  static int CellLeft(int cell) { return (cell % 2) * (kCellWidth + 1); }
  static int CellTop(int cell) { return kGridTop + (cell / 2) * (kRowHeight + 1); }

  // Pixels of a colour in a client rectangle, and in a cell (0-3) of the
  // grid.
  int CountIn(int left, int top, int width, int height, std::uint32_t colour, int tolerance = 6) {
    const qv_test::screen_image image = qv_test::capture_screen(x_ + left, y_ + top, width, height);
    return image.empty() ? -1 : image.count(image.x, image.y, image.width, image.height, colour, tolerance);
  }
  int CellCount(int cell, std::uint32_t colour) {
    return std::max(0, CountIn(CellLeft(cell), CellTop(cell), kCellWidth, kRowHeight, colour));
  }
  bool CellShows(int cell, std::uint32_t colour, int atLeast) {
    return qv_test::eventually([&] { return CellCount(cell, colour) > atLeast; }, 60000ms);
  }
  // Pixels of a colour in the page area of a cell's pane (inside its
  // rulers, left of its scroll bar).
  int PageCount(int cell, std::uint32_t colour, int tolerance = 6) {
    return std::max(0, CountIn(CellLeft(cell) + kPageLeft, CellTop(cell) + kPageTop,
                               kCellWidth - kPageLeft - 20, kRowHeight - kPageTop, colour, tolerance));
  }
  // The engine library's crash text in a cell's pane: its line at (20, 20)
  // of the view, dark letters on white, and white below it.
  bool ShowsCrashText(int cell) {
    return qv_test::eventually(
        [&] {
          const int left = CellLeft(cell) + kPageLeft, top = CellTop(cell) + kPageTop;
          return CountIn(left + 20, top + 18, 400, 20, 0x000000, 96) > 100 &&
                 CountIn(left, top + 60, 400, 100, kWhite, 4) == 400 * 100;
        },
        60000ms);
  }
  // Where a colour shows in a cell, in client coordinates.
  Box CellBox(int cell, std::uint32_t colour) {
    Box box{1 << 20, 1 << 20, -1, -1};
    const qv_test::screen_image image =
        qv_test::capture_screen(x_ + CellLeft(cell), y_ + CellTop(cell), kCellWidth, kRowHeight);
    if (image.empty()) return Box{};
    for (int row = 0; row < image.height; ++row)
      for (int column = 0; column < image.width; ++column)
        if (qv_test::near_colour(image.at(image.x + column, image.y + row), colour, 6)) {
          box.left = std::min(box.left, column + CellLeft(cell));
          box.right = std::max(box.right, column + CellLeft(cell));
          box.top = std::min(box.top, row + CellTop(cell));
          box.bottom = std::max(box.bottom, row + CellTop(cell));
        }
    return box.right < 0 ? Box{} : box;
  }
  // Waits until the colour's box in a cell starts at a client position.
  bool BlockAt(int cell, std::uint32_t colour, int left, int top) {
    return qv_test::eventually(
        [&] {
          const Box box = CellBox(cell, colour);
          return !box.empty() && box.left == left && box.top == top;
        },
        60000ms);
  }

  std::vector<std::string> Journal(const char* name) const {
    return qv_test::lines_of(qv_test::read_text_file(dir.file(name)));
  }
  std::size_t CountOf(const char* name, const std::string& prefix) const {
    std::size_t n = 0;
    for (const std::string& line : Journal(name)) n += line.rfind(prefix, 0) == 0;
    return n;
  }
  // Calls of a journal named with their first word and ending in text.
  std::size_t CallsEndingIn(const char* name, const std::string& call, const std::string& text) const {
    std::size_t n = 0;
    for (const std::string& line : Journal(name))
      n += line.rfind(call + " ", 0) == 0 && line.size() > text.size() &&
           line.compare(line.size() - text.size(), text.size(), text) == 0;
    return n;
  }
  bool JournalHasLoad(const char* name, const std::string& url, std::size_t times = 1) {
    return qv_test::eventually([&] { return CallsEndingIn(name, "LoadUri", " " + url) >= times; }, 60000ms);
  }

  std::size_t SiteRequests(const std::string& path) const { return site.count(path); }

  // A horizontal guide at page position p over a pane whose page starts at
  // (left, top): one row of the colour across the page (red at rest, blue
  // while held on a ruler), none just above or below.
  bool GuideAt(int left, int top, int p, std::uint32_t colour = kGuideRed) {
    const int y = top + p;
    return CountIn(left + 10, y, 400, 1, colour, 8) == 400 &&
           CountIn(left + 10, y - 4, 400, 3, colour, 8) < 6 &&
           CountIn(left + 10, y + 2, 400, 3, colour, 8) < 6;
  }

  // Inserts a horizontal guide at a page position through the ribbon's
  // Insert and its dialog.
  bool InsertGuide(int position) {
    if (!activate() || !click_ribbon(ID_GUIDE_INSERT)) return false;
    const auto dialogShown = [&] {
      for (unsigned long window : qv_test::client_windows_of(program_->pid()))
        if (qv_test::is_viewable(window) && qv_test::window_title(window) == "Insert Guide") return true;
      return false;
    };
    return qv_test::eventually(dialogShown, 60000ms) && other_window_active() &&
           xdo({"type", "--delay", "2", std::to_string(position)}) && xdo({"key", "Return"}) &&
           qv_test::eventually([&] { return !dialogShown(); }, 60000ms);
  }

  // The design picture: white, with a block of kBlock where the block
  // page has its block.
  std::string WritePicture() {
    wxInitAllImageHandlers();
    wxImage picture(400, 300);
    picture.SetRGB(wxRect(0, 0, 400, 300), 0xFF, 0xFF, 0xFF);
    picture.SetRGB(wxRect(kBlockX, kBlockY, kBlockWidth, kBlockHeight), 0x1F, 0x4F, 0xB4);
    const std::string path = dir.file("design.png");
    return picture.SaveFile(path, wxBITMAP_TYPE_PNG) ? path : std::string();
  }

  // The image pane's Open in a cell opens the file chooser; the path is
  // typed into its location field.
  void OpenPicture(int cell, const std::string& picture) {
    const auto chooserShown = [&] { return qv_test::client_windows_of(program_->pid()).size() > 1; };
    bool opened = false;
    for (int attempt = 0; attempt < 3 && !opened; ++attempt) {
      ASSERT_TRUE(activate());
      ASSERT_TRUE(click(CellLeft(cell) + kOpenX, CellTop(cell) + kOpenY));
      opened = qv_test::eventually(chooserShown, 20000ms);
    }
    ASSERT_TRUE(opened) << "the Open button opens no file chooser";
    ASSERT_TRUE(other_window_active()) << "the file chooser never gets the keyboard";
    ASSERT_TRUE(xdo({"key", "ctrl+l"}));
    ASSERT_TRUE(xdo({"type", "--delay", "2", picture}));
    ASSERT_TRUE(xdo({"key", "Return"}));
    ASSERT_TRUE(qv_test::eventually([&] { return !chooserShown(); }, 60000ms)) << "the file chooser stays";
  }

  // Types a number into a tool bar field of a cell's pane (x from the
  // cell's left, on the Open button's row) and applies it with Enter.
  void TypeIntoToolBar(int cell, int x, const std::string& number) {
    ASSERT_TRUE(activate());
    ASSERT_TRUE(xdo({"mousemove", std::to_string(x_ + CellLeft(cell) + x),
                     std::to_string(y_ + CellTop(cell) + kOpenY), "click", "--repeat", "3", "1"}));
    ASSERT_TRUE(xdo({"type", "--delay", "2", number}));
    ASSERT_TRUE(xdo({"key", "Return"}));
  }

  qv_test::scoped_env twoEngines{
      "QV_TESTENGINE_PARAMETERS",
      ("name=Test A\nshort_name=TestA\njournal_file=" + dir.file("a.txt") +
       "\n---\nname=Test B\nshort_name=TestB\njournal_file=" + dir.file("b.txt") + "\n")
          .c_str()};
  qv_test::page_server site{
      {{"/block", kBlockPage}, {"/linked/a-much-longer-address.html", page("#B4661F")}}};
};

TEST_F(DesignWorkspaceProgramTest, EnginesSideBySideLoadTheTypedAddressAndAPaneTurnedOffClosesTheGap) {
  ASSERT_TRUE(StartInDesign());
  // A new Design workspace has no pane: the placeholder fills the view.
  ASSERT_TRUE(CellShows(0, kPlaceholder, kCellWidth * kRowHeight * 9 / 10));
  ASSERT_TRUE(Toggle({kWebKit, kTestA, kTestB}));
  ASSERT_TRUE(qv_test::eventually([&] { return CountOf("a.txt", "CreateBrowser ") == 1; }, 60000ms));
  ASSERT_TRUE(qv_test::eventually([&] { return CountOf("b.txt", "CreateBrowser ") == 1; }, 60000ms));
  // WebKit, A and B in cells 0-2; cell 3 is empty.
  EXPECT_TRUE(CellShows(3, kPlaceholder, kCellWidth * kRowHeight * 9 / 10));

  // A typed address loads in every pane: WebKit's page in cell 0.
  const std::string a = server.url("/a");
  ASSERT_TRUE(type_address(a));
  EXPECT_TRUE(JournalHasLoad("a.txt", a));
  EXPECT_TRUE(JournalHasLoad("b.txt", a));
  EXPECT_TRUE(CellShows(0, kPageA, 20000)) << "WebKit's page in the first cell";
  EXPECT_LT(CellCount(1, kPageA), 100) << "the test engine draws its own picture of the page";

  // Test A off: B is made anew in cell 1 with a new browser that loads the
  // page; cells 2 and 3 are empty, and the grid is one row.
  ASSERT_TRUE(click_ribbon(kTestA));
  ASSERT_TRUE(qv_test::eventually([&] { return CountOf("b.txt", "CreateBrowser ") == 2; }, 60000ms));
  EXPECT_TRUE(qv_test::eventually([&] { return CountOf("a.txt", "DestroyBrowser ") == 1; }, 60000ms));
  EXPECT_TRUE(qv_test::eventually([&] { return CountOf("b.txt", "LoadUri ") >= 2; }, 60000ms));
  EXPECT_TRUE(CellShows(0, kPageA, 40000)) << "WebKit's cell is the whole height now";

  // WebKit's host killed: its pane shows the engine library's crash text
  // on white where the page was, and the other pane keeps working.
  const std::vector<pid_t> webkit = qv_test::hosts_with(program_->pid(), "webkit.so");
  ASSERT_EQ(webkit.size(), 1u);
  const std::string channel = qv_test::host_channel(webkit[0]);
  ASSERT_FALSE(channel.empty());
  ASSERT_FALSE(qv_test::channel_files(channel).empty()) << "the host's queues while it runs";
  ASSERT_EQ(::kill(webkit[0], SIGKILL), 0);
  EXPECT_TRUE(qv_test::eventually([&] { return CellCount(0, kPageA) == 0; }, 60000ms)) << "the page is gone";
  EXPECT_TRUE(ShowsCrashText(0)) << "WebKit's pane shows the crash text";
  const std::string b = server.url("/b");
  ASSERT_TRUE(type_address(b));
  EXPECT_TRUE(JournalHasLoad("b.txt", b));
  // The dead engine's pane off and on again does not hang the program, and
  // shows the crash text again.
  ASSERT_TRUE(click_ribbon(kWebKit));
  ASSERT_TRUE(click_ribbon(kWebKit));
  ASSERT_TRUE(click_ribbon(kTestA));
  EXPECT_TRUE(qv_test::eventually([&] { return CountOf("a.txt", "CreateBrowser ") == 2; }, 60000ms));
  // Test B in cell 0, WebKit in cell 1, Test A in cell 2.
  EXPECT_TRUE(ShowsCrashText(1)) << "the dead engine's pane made anew";
  EXPECT_TRUE(JournalHasLoad("a.txt", b));

  // The program closes with code 0, its engine hosts end with it, and the
  // killed host's queues are gone from /dev/shm.
  std::vector<pid_t> hosts = qv_test::hosts_with(program_->pid(), "testengine.so");
  const std::vector<pid_t> webkitHosts = qv_test::hosts_with(program_->pid(), "webkit.so");
  hosts.insert(hosts.end(), webkitHosts.begin(), webkitHosts.end());
  EXPECT_FALSE(hosts.empty());
  int exitCode = -1;
  ASSERT_TRUE(close_program(exitCode));
  EXPECT_EQ(exitCode, 0);
  for (pid_t host : hosts)
    EXPECT_TRUE(qv_test::eventually([&] { return qv_test::process_ended(host); }, 60000ms)) << host;
  const std::vector<std::string> left = qv_test::channel_files(channel);
  EXPECT_TRUE(left.empty()) << left.front();
}

// A user who switches a tab from View to Design meets a new Design
// workspace as it is made: no pane (the placeholder over the whole view)
// until an engine is turned on from the ribbon, whose pane then loads the
// Design workspace's page. Switching to View and back shows the same pane
// with its page, not loaded again.
TEST_F(DesignWorkspaceProgramTest, SwitchingFromViewToANewDesignWorkspaceShowsThePanesTurnedOn) {
  write_config();
  ASSERT_TRUE(start());
  ASSERT_TRUE(activate());
  ASSERT_TRUE(click_control(ID_WORKSPACE_DESIGN));
  EXPECT_TRUE(CellShows(0, kPlaceholder, kCellWidth * kRowHeight * 9 / 10)) << "no pane yet";
  EXPECT_TRUE(CellShows(1, kPlaceholder, kCellWidth * kRowHeight * 9 / 10));
  EXPECT_EQ(CountOf("a.txt", "CreateBrowser "), 1u) << "only View's browser of Test A";

  ASSERT_TRUE(Toggle({kWebKit}));
  ASSERT_TRUE(qv_test::eventually([&] { return CellCount(0, kHomeColour) > 40000; }, 60000ms))
      << "WebKit's pane with the Design workspace's page";
  EXPECT_EQ(CountOf("a.txt", "CreateBrowser "), 1u) << "Test A was not turned on";
  // Every request of the page WebKit's pane and the workspace make has
  // been answered once the page shows; none comes after the round trip.
  const std::size_t asked = requests_of("/home");

  ASSERT_TRUE(click_control(ID_WORKSPACE_VIEW));
  ASSERT_TRUE(webkit_shows(kHomeColour)) << "View's WebKit";
  ASSERT_TRUE(click_control(ID_WORKSPACE_DESIGN));
  EXPECT_TRUE(qv_test::eventually([&] { return CellCount(0, kHomeColour) > 40000; }, 60000ms))
      << "the Design pane is back with its page";
  EXPECT_GT(CellCount(1, kHomeColour), 40000) << "the one pane fills the view";
  EXPECT_EQ(requests_of("/home"), asked) << "the page was not loaded again";
  EXPECT_EQ(CountOf("a.txt", "CreateBrowser "), 1u);
}

// A link clicked in WebKit's page: WebKit follows it on its own and every
// test engine is told once, the address bar shows the new address; Back
// brings every engine and the address bar back.
TEST_F(DesignWorkspaceProgramTest, ALinkFollowedInWebKitLoadsInEveryPaneOnceAndBackBringsThemBack) {
  ASSERT_TRUE(StartInDesign());
  ASSERT_TRUE(Toggle({kWebKit, kTestA, kTestB}));
  const std::string block = site.url("/block");
  const std::string linkedPath = "/linked/a-much-longer-address.html";
  const std::string linked = site.url(linkedPath);
  ASSERT_TRUE(CellShows(0, kHomeColour, 20000)) << "WebKit's first page";
  ASSERT_TRUE(type_address(block));
  ASSERT_TRUE(BlockAt(0, kLink, kPageLeft + 300, CellTop(0) + kPageTop + kBlockY)) << "WebKit's link";
  ASSERT_TRUE(JournalHasLoad("a.txt", block));
  ASSERT_TRUE(JournalHasLoad("b.txt", block));
  // What one navigation asks of the server: WebKit's page and the
  // workspace's own document of it (the web tools' background document).
  const std::size_t perNavigation = 2;
  ASSERT_TRUE(qv_test::eventually([&] { return SiteRequests("/block") == perNavigation; }, 60000ms));
  const int blockEnd = address_text_end();
  ASSERT_GT(blockEnd, 0) << "the address bar shows the typed address";

  ASSERT_TRUE(click(kPageLeft + 360, CellTop(0) + kPageTop + 80));
  ASSERT_TRUE(CellShows(0, kPageB, 20000)) << "WebKit followed the link";
  EXPECT_TRUE(JournalHasLoad("a.txt", linked));
  EXPECT_TRUE(JournalHasLoad("b.txt", linked));
  // The address bar shows the longer address: its text reaches further.
  int linkedEnd = -1;
  EXPECT_TRUE(qv_test::eventually([&] { return (linkedEnd = address_text_end()) > blockEnd + 100; }, 60000ms))
      << "the address bar's text ends at " << linkedEnd << ", the typed address's at " << blockEnd;

  // Back: every engine loads the block page again.
  ASSERT_TRUE(click_ribbon(ID_BACK));
  EXPECT_TRUE(BlockAt(0, kBlock, kPageLeft + kBlockX, CellTop(0) + kPageTop + kBlockY))
      << "WebKit is back on the block page";
  EXPECT_TRUE(JournalHasLoad("a.txt", block, 2));
  EXPECT_TRUE(JournalHasLoad("b.txt", block, 2));
  EXPECT_TRUE(qv_test::eventually([&] { return SiteRequests("/block") == 2 * perNavigation; }, 60000ms));
  // Each test engine was told of the link once, and WebKit, which had
  // followed it, was not told to load it again: the link cost the server
  // what one navigation costs.
  EXPECT_EQ(CallsEndingIn("a.txt", "LoadUri", " " + linked), 1u);
  EXPECT_EQ(CallsEndingIn("b.txt", "LoadUri", " " + linked), 1u);
  EXPECT_EQ(SiteRequests(linkedPath), perNavigation);
  // The address bar is back on the shorter address.
  EXPECT_TRUE(qv_test::eventually(
      [&] {
        const int end = address_text_end();
        return end > 0 && end < blockEnd + 10;
      },
      60000ms))
      << "the address bar's text ends at " << address_text_end() << ", the typed address's at " << blockEnd;
}

// The ribbon's zoom of 200 % and a browser width of 640 reach every engine
// pane: WebKit draws its block twice as large at twice the distance from
// the page's corner.
TEST_F(DesignWorkspaceProgramTest, TheRibbonsZoomAndBrowserWidthReachEveryPane) {
  ASSERT_TRUE(StartInDesign());
  ASSERT_TRUE(Toggle({kWebKit, kTestA, kTestB}));
  ASSERT_TRUE(type_address(site.url("/block")));
  const int pageX = kPageLeft, pageY = CellTop(0) + kPageTop;
  ASSERT_TRUE(BlockAt(0, kBlock, pageX + kBlockX, pageY + kBlockY));
  const Box before = CellBox(0, kBlock);
  EXPECT_EQ(before.width(), kBlockWidth);
  EXPECT_EQ(before.height(), kBlockHeight);

  // 200 % from the zoom box's list (one item below 100 %). The list opens
  // in the toolkit's own time: keys that came before it are tried again.
  bool zoomed = false;
  for (int attempt = 0; attempt < 3 && !zoomed; ++attempt) {
    ASSERT_TRUE(activate());
    ASSERT_TRUE(click_control(ID_ZOOM));
    ASSERT_TRUE(xdo({"key", "Down", "Return"}));
    zoomed = qv_test::eventually([&] { return CallsEndingIn("a.txt", "SetZoomLevel", " 2") >= 1; }, 20000ms);
    if (!zoomed) {
      ASSERT_TRUE(xdo({"key", "Escape"}));
    }
  }
  ASSERT_TRUE(zoomed) << "no zoom of 200 % reached Test A";
  EXPECT_TRUE(BlockAt(0, kBlock, pageX + 2 * kBlockX, pageY + 2 * kBlockY)) << "WebKit's block at 200 %";
  // The pane cuts the block off on the right and at the bottom: what shows
  // of it is still wider and higher than the whole block was.
  const Box large = CellBox(0, kBlock);
  EXPECT_GT(large.width(), kBlockWidth + kBlockWidth * 3 / 4);
  EXPECT_GT(large.height(), kBlockHeight);
  for (const char* journal : {"a.txt", "b.txt"}) {
    SCOPED_TRACE(journal);
    EXPECT_TRUE(
        qv_test::eventually([&] { return CallsEndingIn(journal, "SetZoomLevel", " 2") >= 1; }, 60000ms));
  }

  // A browser width of 640 typed into the ribbon's edit. On a busy display
  // the first click may only close what the zoom list left open: the
  // width is typed again until it arrives.
  const auto sized = [&](const char* journal) {
    for (const std::string& line : Journal(journal))
      if (line.rfind("SetPositionAndSize ", 0) == 0 && line.find(" 0 0 640 ") != std::string::npos)
        return true;
    return false;
  };
  bool widthSet = false;
  for (int attempt = 0; attempt < 3 && !widthSet; ++attempt) {
    ASSERT_TRUE(activate());
    const qv_test::ClientRect width = control(ID_BROWSER_WIDTH);
    ASSERT_FALSE(width.empty());
    ASSERT_TRUE(xdo({"mousemove", std::to_string(x_ + width.centre_x()),
                     std::to_string(y_ + width.centre_y()), "click", "--repeat", "3", "1"}));
    ASSERT_TRUE(xdo({"type", "--delay", "2", "640"}));
    ASSERT_TRUE(xdo({"key", "Return"}));
    widthSet = qv_test::eventually([&] { return sized("a.txt"); }, 20000ms);
  }
  ASSERT_TRUE(widthSet) << "no width of 640 reached Test A";
  EXPECT_TRUE(qv_test::eventually([&] { return sized("b.txt"); }, 60000ms))
      << "no width of 640 reached Test B";
  EXPECT_TRUE(BlockAt(0, kBlock, pageX + 2 * kBlockX, pageY + 2 * kBlockY)) << "WebKit keeps its page";
}

// The design image, then WebKit and a test engine beside it: the picture
// opened through the image pane's Open button while it is the only pane
// (no engine shows a page), each cell with its own colours inside its
// rulers, the picture's block on the same rows as WebKit's block (one pixel
// right of and below it, as the picture is drawn past the offset), the
// rulers of the panes at the same rows, and a guide inserted from the
// ribbon across every pane at the same page position.
TEST_F(DesignWorkspaceProgramTest, TheDesignImageOpenedAloneLinesUpWithWebKitAndATestEngine) {
  const std::string picture = WritePicture();
  ASSERT_FALSE(picture.empty());
  ASSERT_TRUE(StartInDesign());
  ASSERT_TRUE(Toggle({kImage}));

  ASSERT_NO_FATAL_FAILURE(OpenPicture(0, picture));
  ASSERT_TRUE(BlockAt(0, kBlock, kPageLeft + kBlockX + 1, CellTop(0) + kPageTop + kBlockY + 1))
      << "the picture's block";

  // WebKit in cell 1 and Test A in cell 2 on the block page.
  ASSERT_TRUE(Toggle({kWebKit, kTestA}));
  ASSERT_TRUE(type_address(site.url("/block")));
  // (The right column's panes start right after the left column's cells.)
  ASSERT_TRUE(BlockAt(1, kBlock, kCellWidth + kPageLeft + kBlockX, CellTop(1) + kPageTop + kBlockY))
      << "WebKit's block at the same rows as the picture's";
  const Box image = CellBox(0, kBlock);
  const Box webkit = CellBox(1, kBlock);
  EXPECT_EQ(image.width(), kBlockWidth);
  EXPECT_EQ(image.height(), kBlockHeight);
  EXPECT_EQ(image.top, webkit.top + 1);
  EXPECT_EQ(image.bottom, webkit.bottom + 1);

  // Each cell its own: the picture alone (no band), WebKit's block (and no
  // test band), the test engine's band (and no block), and the fourth cell
  // empty.
  EXPECT_TRUE(qv_test::eventually([&] { return PageCount(2, kTestBand, 3) > 20 * 400; }, 60000ms))
      << "the test engine's band";
  EXPECT_EQ(PageCount(2, kBlock), 0);
  EXPECT_TRUE(qv_test::eventually([&] { return PageCount(1, kTestBand, 3) == 0; }, 60000ms))
      << "no test band in WebKit's pane";
  EXPECT_TRUE(qv_test::eventually([&] { return PageCount(0, kTestBand, 3) == 0; }, 60000ms))
      << "no test band over the picture";
  EXPECT_TRUE(CellShows(3, kPlaceholder, kCellWidth * kRowHeight * 9 / 10));
  // Rulers around each pane: the horizontal one just above the page, with
  // the tool bar's face right above it, and the vertical one left of it.
  for (int cell : {0, 1, 2}) {
    SCOPED_TRACE(cell);
    const int pageTop = CellTop(cell) + kPageTop;
    EXPECT_TRUE(qv_test::eventually(
        [&] {
          return CountIn(CellLeft(cell) + kPageLeft, pageTop - 20, 400, 18, kRulerColour, 2) > 400 * 9 &&
                 CountIn(CellLeft(cell) + kPageLeft, pageTop - 23, 400, 2, kRulerColour, 2) == 0 &&
                 CountIn(CellLeft(cell) + 2, pageTop + 10, 18, 120, kRulerColour, 2) > 120 * 9;
        },
        60000ms));
  }

  // A guide at 150 crosses every pane at the same page position.
  ASSERT_TRUE(InsertGuide(150));
  EXPECT_TRUE(qv_test::eventually(
      [&] {
        return GuideAt(CellLeft(0) + kPageLeft, CellTop(0) + kPageTop, 150) &&
               GuideAt(CellLeft(1) + kPageLeft, CellTop(1) + kPageTop, 150) &&
               GuideAt(CellLeft(2) + kPageLeft, CellTop(2) + kPageTop, 150);
      },
      60000ms))
      << "a red line at 150 across the picture, WebKit's page and the test engine's";

  // The guide dragged up WebKit's vertical ruler to 60: every pane's
  // ruler shows its marker there and nothing where it was, and every
  // pane's line is there.
  const auto markersIn = [&](int cell, int p) {
    const int top = CellTop(cell) + kPageTop + p - 8;
    return CountIn(CellLeft(cell) + 6, top, 14, 17, kGuideRed, 40) +
           CountIn(CellLeft(cell) + 6, top, 14, 17, kGuideBlue, 40);
  };
  for (int cell : {0, 1, 2})
    ASSERT_TRUE(qv_test::eventually([&] { return markersIn(cell, 150) > 10; }, 60000ms))
        << "the marker on the ruler of cell " << cell;
  const int rulerX = x_ + kCellWidth + 10, pageY = y_ + CellTop(1) + kPageTop;
  ASSERT_TRUE(activate());
  ASSERT_TRUE(xdo({"mousemove", std::to_string(rulerX), std::to_string(pageY + 150), "mousedown", "1"}));
  // A motion the toolkit holds back until the pointer moves again is
  // made again, one pixel off first.
  for (int p = 120; p >= 60; p -= 30) {
    bool held = false;
    for (int attempt = 0; attempt < 5 && !held; ++attempt) {
      if (attempt > 0) ASSERT_TRUE(xdo({"mousemove", std::to_string(rulerX), std::to_string(pageY + p + 1)}));
      ASSERT_TRUE(xdo({"mousemove", std::to_string(rulerX), std::to_string(pageY + p)}));
      held = qv_test::eventually(
          [&] {
            return markersIn(1, p) > 10 &&
                   GuideAt(CellLeft(1) + kPageLeft, CellTop(1) + kPageTop, p, kGuideBlue);
          },
          10000ms);
    }
    ASSERT_TRUE(held) << "the guide held at " << p;
  }
  EXPECT_TRUE(qv_test::eventually(
      [&] {
        for (int cell : {0, 2})
          if (markersIn(cell, 60) <= 10 || markersIn(cell, 150) != 0 || markersIn(cell, 120) != 0)
            return false;
        return true;
      },
      60000ms))
      << "the other panes' rulers while the guide is held at 60: at 150 " << markersIn(0, 150) << " and "
      << markersIn(2, 150) << ", at 120 " << markersIn(0, 120) << " and " << markersIn(2, 120);
  ASSERT_TRUE(xdo({"mouseup", "1"}));
  EXPECT_TRUE(qv_test::eventually(
      [&] {
        for (int cell : {0, 1, 2})
          if (!GuideAt(CellLeft(cell) + kPageLeft, CellTop(cell) + kPageTop, 60) || markersIn(cell, 150) != 0)
            return false;
        return true;
      },
      60000ms))
      << "let go at 60";
}

// The panes shown when the program closed and the design picture come back
// at the next start, in their cells, the picture where it was moved to; an
// engine the next start does not offer is left out.
TEST_F(DesignWorkspaceProgramTest, ThePanesShownAndTheDesignPictureComeBackAtTheNextStart) {
  const std::string picture = WritePicture();
  ASSERT_FALSE(picture.empty());
  ASSERT_TRUE(StartInDesign());
  ASSERT_TRUE(Toggle({kTestB, kImage, kTestA}));
  ASSERT_NO_FATAL_FAILURE(OpenPicture(1, picture));
  // (The right column's panes start right after the left column's cells.)
  const int pictureLeft = kCellWidth + kPageLeft + kBlockX + 1,
            pictureTop = CellTop(1) + kPageTop + kBlockY + 1;
  ASSERT_TRUE(BlockAt(1, kBlock, pictureLeft, pictureTop)) << "the picture's block";
  // The picture moved to (55, 30) with the tool bar's fields.
  ASSERT_NO_FATAL_FAILURE(TypeIntoToolBar(1, kOffsetXFieldX, "55"));
  ASSERT_NO_FATAL_FAILURE(TypeIntoToolBar(1, kOffsetYFieldX, "30"));
  ASSERT_TRUE(BlockAt(1, kBlock, pictureLeft + 55, pictureTop + 30)) << "the picture moved";
  int exitCode = -1;
  ASSERT_TRUE(close_program(exitCode));
  EXPECT_EQ(exitCode, 0);

  // Test A is gone at the next start.
  qv_test::scoped_env engineB{
      "QV_TESTENGINE_PARAMETERS",
      ("name=Test B\nshort_name=TestB\njournal_file=" + dir.file("b.txt") + "\n").c_str()};
  window_ = 0;
  ASSERT_TRUE(StartInDesign());
  EXPECT_TRUE(qv_test::eventually([&] { return PageCount(0, kTestBand, 3) > 20 * 400; }, 60000ms))
      << "Test B's page in the first cell";
  // (Two panes now: side by side, the second cell where it was.)
  EXPECT_TRUE(BlockAt(1, kBlock, pictureLeft + 55, pictureTop + 30))
      << "the picture in the second cell, where it was moved to";
  ASSERT_TRUE(close_program(exitCode));
  EXPECT_EQ(exitCode, 0);
}

}  // namespace
