// The Design workspace's image pane in a test frame on the private display,
// as a person meets it: the picture drawn at the workspace's zoom and
// offset (screenshots), the prompt with its hand cursor, the open dialog
// reached by Ctrl+O and by the prompt (driven with real keys in the
// desktop's file chooser), the message box for files that are no picture,
// the title bar naming the file, the wheel over the picture scrolling it,
// refresh following the file, a pane made anew continuing where the old one
// was, the guides across the picture and the close controls asking the main
// window to turn the pane off.
#include <gtk/gtk.h>
#include <wx/app.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/timer.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/controls/qv_title_bar.h"
#include "app/controls/resource_images.h"
#include "app/controls/tb_edit.h"
#include "app/utl/shell_folders.h"
#include "app/workspaces/context.h"
#include "app/workspaces/design_image_filter.h"
#include "app/workspaces/design_image_frame.h"
#include "app/workspaces/design_image_view.h"
#include "app/workspaces/design_layout.h"
#include "app/workspaces/qv_view.h"
#include "app/workspaces/rulers.h"
#include "app/workspaces/workspace_actions.h"
#include "app/workspaces/workspace_design.h"
#include "engine/engine_initialization.h"
#include "engine/statistics/statistics_value.h"
#include "tests/app/workspaces/workspace_host_fixture.h"
#include "tests/support/modal_script.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wx_display_test.h"
#include "tests/support/xdo.h"
#include "tools/utf_conversion.h"

namespace {

using Script = qv_test::modal_script;
using qv_test::active_window;

using qv_test::DisplayTest;

constexpr int kTab = 3;
// The picture of the fixture files: a blue field with a red block.
constexpr std::uint32_t kField = 0x3050C0;
constexpr std::uint32_t kBlock = 0xE03020;
constexpr std::uint32_t kWhite = 0xFFFFFF;
constexpr std::uint32_t kGuideRed = 0xFF0000;
const wxSize kPictureSize(60, 40);
const wxRect kBlockRect(20, 10, 20, 20);
// The file dialog's and the message boxes' titles.
const char kDialogTitle[] = "Select a file";
const char kBoxTitle[] = "Quenvar";

// The step that types a path into the file chooser and confirms it.
Script::Step ChooseFile(const std::string& path, std::vector<std::string>* filters = nullptr) {
  return {kDialogTitle, [path, filters](GtkWindow* window) {
            if (filters != nullptr && GTK_IS_FILE_CHOOSER(window)) {
              GSList* list = gtk_file_chooser_list_filters(GTK_FILE_CHOOSER(window));
              for (GSList* at = list; at != nullptr; at = at->next)
                filters->push_back(gtk_file_filter_get_name(GTK_FILE_FILTER(at->data)));
              g_slist_free(list);
            }
            return qv_test::xdo("key ctrl+l") && qv_test::xdo("type --delay 2 -- '" + path + "'") &&
                   qv_test::xdo("key Return");
          }};
}

// The step that reads a message box's text and answers it with Return;
// seen (when given) is called while the box is up.
Script::Step AnswerBox(std::string* text, std::function<void()> seen = nullptr) {
  return {kBoxTitle, [text, seen](GtkWindow* window) {
            if (GTK_IS_MESSAGE_DIALOG(window)) {
              gchar* shown = nullptr;
              g_object_get(window, "text", &shown, nullptr);
              *text = shown != nullptr ? shown : "";
              g_free(shown);
            }
            if (seen) seen();
            return qv_test::xdo("key Return");
          }};
}

class DesignImageTest : public DisplayTest {
 protected:
  void SetUp() override {
    DisplayTest::SetUp();
    if (HasFatalFailure()) return;
    qvengine::EngineInitializationSettings folders;
    folders.user_folder = tools::windows::utf8_to_utf16(folder_.file("user"));
    folders.temp_folder = tools::windows::utf8_to_utf16(folder_.path().string());
    qvengine::StatisticsInformation information;
    information.application_version = u"1.3.1";
    ASSERT_TRUE(qvengine::uniform_engine_initialization(folders, information));
    SetResourceFolder(QV_OUTPUT_DIR "/data");
    CQVContext::Teardown();
    CQVContext& context = CQVContext::Instance();
    context.SetCurrentTabKey(kTab);
    context.GetTab(kTab)->mode = kWorkspaceModeDesign;
    key_ = CQVWorkspaceKey{kTab, kWorkspaceModeDesign};
    data_ = GetContextData(key_);
    top_ = NewFrame(wxSize(640, 440));
    wxTheApp->SetTopWindow(top_);
    workspaceHost_ = std::make_unique<qv_test::scoped_workspace_host>(top_);
    MakePane();
    ShowActive(top_);
    EnsureImageHandlers();
    picture_ = WritePicture("mockup.png", kField, kBlock);
  }

  void TearDown() override {
    DisplayTest::TearDown();
    SetResourceFolder(wxString());
    CQVContext::Teardown();
    qvengine::uniform_engine_shutdown();
  }

  // A new image pane over the test frame, attached to the workspace and
  // its layout record (the earlier pane goes first).
  void MakePane() {
    if (frame_ != nullptr) frame_->Destroy();
    frame_ = new CQVWorkspaceDesignImageFrame;
    ASSERT_TRUE(frame_->Create(top_, wxID_ANY));
    frame_->Attach(key_, &layout_);
    view_ = frame_->GetImageView();
    ASSERT_NE(nullptr, view_);
    // Bound after the view's own handlers, so it sees each motion first.
    view_->Bind(wxEVT_MOTION, [this](wxMouseEvent& event) {
      seen_ = event.GetPosition();
      event.Skip();
    });
    top_->SendSizeEvent();
    Settle();
  }

  // A PNG of the picture's size in the field colour with the block.
  std::string WritePicture(const std::string& name, std::uint32_t field, std::uint32_t block) {
    wxImage image(kPictureSize);
    auto fill = [&](const wxRect& rect, std::uint32_t colour) {
      image.SetRGB(rect, (colour >> 16) & 0xFF, (colour >> 8) & 0xFF, colour & 0xFF);
    };
    fill(wxRect(kPictureSize), field);
    fill(kBlockRect, block);
    const std::string path = folder_.file(name);
    EXPECT_TRUE(image.SaveFile(path, wxBITMAP_TYPE_PNG));
    return path;
  }

  static int OpenCount() {
    const tools::module_wstring text = qvengine::get_statistics_value(u"open_image_n");
    return text.empty() ? 0 : std::stoi(tools::windows::utf16_to_utf8(text.data(), text.size()));
  }

  wxString Caption() const { return frame_->GetTitleBar()->GetCaption(); }

  // The view's pixel at a client point, from a fresh screenshot.
  struct ViewShot {
    qv_test::screen_image shot;
    wxPoint origin;
    std::uint32_t at(int x, int y) const { return shot.at(origin.x + x, origin.y + y); }
  };
  ViewShot ShotOfView() {
    ViewShot result;
    result.shot = Shot(view_);
    result.origin = view_->ClientToScreen(wxPoint(0, 0));
    return result;
  }

  // Waits until a fresh screenshot of the view passes: what a dialog or
  // box covered is drawn again only after it has gone, which a busy machine
  // shows a while after it was answered. The last shot is kept in last.
  bool ViewShows(const std::function<bool(const ViewShot&)>& shows, ViewShot& last) {
    return Pump([&] {
      last = ShotOfView();
      return shows(last);
    });
  }

  // Moves the content with the tool bar's commands to (x, y) from (0, 0).
  void MoveContentTo(int x, int y) {
    frame_->MoveContent(CQVWorkspaceDesignFrame::ID_RESTORE_ORIGIN);
    for (int i = 0; i < x; ++i) frame_->MoveContent(CQVWorkspaceDesignFrame::ID_MOVE_RIGHT);
    for (int i = 0; i < y; ++i) frame_->MoveContent(CQVWorkspaceDesignFrame::ID_MOVE_DOWN);
  }

  // Moves the pointer to a point of the view and waits until the view has
  // seen it there. A pointer that has just come in from elsewhere may be
  // reported only once it moves again, so it is moved by a pixel and back
  // until the view reports the point.
  bool PointAt(const wxPoint& at) {
    seen_ = wxPoint(-1, -1);
    bool arrived = false;
    for (int attempt = 0; attempt < 6 && !arrived; ++attempt) {
      if (attempt % 2 == 1 && !MoveTo(view_, at + wxPoint(1, 0))) break;
      if (!MoveTo(view_, at)) break;
      arrived = Pump([&] { return seen_ == at; }, std::chrono::milliseconds(1000));
    }
    return arrived;
  }

  // Whether the view's window shows the hand.
  bool ShowsHand() const {
    GdkWindow* window = view_->GTKGetDrawingWindow();
    GdkCursor* cursor = window != nullptr ? gdk_window_get_cursor(window) : nullptr;
    return cursor != nullptr && gdk_cursor_get_cursor_type(cursor) == GDK_HAND2;
  }

  // Runs the script's steps while what starts them (keys, clicks) reaches
  // the pane.
  bool RunScript(Script& script) {
    return Pump([&] { return script.finished(); }, std::chrono::milliseconds(40000));
  }

  qv_test::temp_dir folder_;
  CQVWorkspaceKey key_;
  CQVContext::Impl::Data* data_ = nullptr;
  CQVDesignLayout layout_;
  qv_test::TestFrame* top_ = nullptr;
  // the top the frame stands for the main frame: the workspaces reach it through their host.
  std::unique_ptr<qv_test::scoped_workspace_host> workspaceHost_;
  CQVWorkspaceDesignImageFrame* frame_ = nullptr;
  CQVWorkspaceDesignImageView* view_ = nullptr;
  std::string picture_;
  // Where the view last saw the pointer move.
  wxPoint seen_;
};

TEST_F(DesignImageTest, ThePictureIsDrawnAtTheZoomOnePixelPerWholeZoomPastTheOffset) {
  ASSERT_TRUE(view_->Load(picture_));
  EXPECT_EQ("mockup.png", wxFileName(layout_.filePath).GetFullName());
  struct Case {
    const char* name;
    float zoom;
    int dx, dy;
    int shift;  // the whole zoom
  } cases[] = {
      {"zoom 1 at the origin", 1.0f, 0, 0, 1},
      {"zoom 1 moved to (5, 3)", 1.0f, 5, 3, 1},
      {"zoom 2 at the origin", 2.0f, 0, 0, 2},
      {"zoom 2 moved to (5, 3)", 2.0f, 5, 3, 2},
      {"zoom 0.5 moved to (8, 4): no shift", 0.5f, 8, 4, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetWorkspaceZoom(c.zoom);
    MoveContentTo(c.dx, c.dy);
    EXPECT_EQ(wxString::Format("%d", c.dx), frame_->GetDesignToolBar()->editX->GetValue());
    EXPECT_EQ(wxString::Format("%d", c.dy), frame_->GetDesignToolBar()->editY->GetValue());
    EXPECT_EQ(wxPoint(c.dx, c.dy), layout_.imageOffset) << "the record follows the offset";
    const int width = static_cast<int>(c.zoom * kPictureSize.x);
    const int height = static_cast<int>(c.zoom * kPictureSize.y);
    EXPECT_EQ(wxSize(width, height), view_->GetDocumentSize());
    const int left = c.shift + static_cast<int>(c.dx * c.zoom);
    const int top = c.shift + static_cast<int>(c.dy * c.zoom);
    const ViewShot shot = ShotOfView();
    EXPECT_TRUE(qv_test::near_colour(kField, shot.at(left, top), 8)) << std::hex << shot.at(left, top);
    EXPECT_EQ(kWhite, shot.at(left - 1, top + 3)) << "nothing left of the picture";
    EXPECT_EQ(kWhite, shot.at(left + 3, top - 1)) << "nothing above it";
    EXPECT_TRUE(qv_test::near_colour(kField, shot.at(left + width - 1, top + height - 1), 8));
    EXPECT_EQ(kWhite, shot.at(left + width, top + height / 2)) << "the picture ends at its zoomed width";
    EXPECT_EQ(kWhite, shot.at(left + width / 2, top + height)) << "and at its zoomed height";
    // The block at its zoomed place: one source pixel inside each edge.
    const int z = std::max(1, c.shift);
    const wxRect block(
        left + static_cast<int>(kBlockRect.x * c.zoom), top + static_cast<int>(kBlockRect.y * c.zoom),
        static_cast<int>(kBlockRect.width * c.zoom), static_cast<int>(kBlockRect.height * c.zoom));
    EXPECT_TRUE(qv_test::near_colour(kBlock, shot.at(block.x + z, block.y + z), 40));
    EXPECT_TRUE(qv_test::near_colour(kBlock, shot.at(block.GetRight() - z, block.GetBottom() - z), 40));
    EXPECT_TRUE(qv_test::near_colour(kField, shot.at(block.x - 2 * z, block.y + z), 40));
    EXPECT_TRUE(qv_test::near_colour(kField, shot.at(block.GetRight() + 2 * z, block.GetBottom() - z), 40));
    if (c.zoom == 2.0f && c.dx == 0) qv_test::KeepShot(shot.shot, "design_image_zoom2");
  }
}

TEST_F(DesignImageTest, APictureTooLargeToKeepScaledIsDrawnPartByPart) {
  // A long page: at zoom 2 it is taller than a bitmap may be.
  wxImage tall(100, 9000);
  tall.SetRGB(wxRect(0, 0, 100, 9000), 0x30, 0x50, 0xC0);
  tall.SetRGB(wxRect(20, 10, 20, 20), 0xE0, 0x30, 0x20);
  tall.SetRGB(wxRect(20, 8900, 20, 20), 0xE0, 0x30, 0x20);
  const std::string path = folder_.file("tall.png");
  ASSERT_TRUE(tall.SaveFile(path, wxBITMAP_TYPE_PNG));
  ASSERT_TRUE(view_->Load(path));
  SetWorkspaceZoom(2.0f);
  EXPECT_EQ(wxSize(200, 18000), view_->GetDocumentSize());
  {
    const ViewShot shot = ShotOfView();
    EXPECT_TRUE(qv_test::near_colour(kField, shot.at(2, 2), 8));
    EXPECT_EQ(kWhite, shot.at(1, 10));
    EXPECT_EQ(kWhite, shot.at(202, 10)) << "200 pixels wide";
    EXPECT_TRUE(qv_test::near_colour(kBlock, shot.at(2 + 45, 2 + 25), 40)) << "the top block at (40, 20)";
  }
  // Scrolled to the bottom block, which is drawn at its zoomed place.
  view_->SetScrollY(17700);
  const ViewShot shot = ShotOfView();
  EXPECT_TRUE(qv_test::near_colour(kBlock, shot.at(2 + 45, 2 + 17805 - 17700), 40));
  EXPECT_TRUE(qv_test::near_colour(kField, shot.at(2 + 45, 2 + 17780 - 17700), 40));
}

TEST_F(DesignImageTest, TheWheelOverThePictureScrollsItThirtyPixelsANotchWithinItsRange) {
  // A picture taller than the pane: the wheel over it is a person's, from
  // the pointer on the picture (the view has no engine to report it).
  wxImage tall(100, 2000);
  tall.SetRGB(wxRect(0, 0, 100, 2000), 0x30, 0x50, 0xC0);
  const std::string path = folder_.file("tall.png");
  ASSERT_TRUE(tall.SaveFile(path, wxBITMAP_TYPE_PNG));
  ASSERT_TRUE(view_->Load(path));
  ASSERT_GT(view_->GetScrollLimitY(), 200);
  ASSERT_TRUE(PointAt(wxPoint(50, 50)));
  const auto wheel = [&](int button, int turns, int expected) {
    for (int i = 0; i < turns; ++i) ASSERT_TRUE(qv_test::xdo("click " + std::to_string(button)));
    EXPECT_TRUE(Pump([&] { return view_->GetScrollPosY() == expected; }, std::chrono::milliseconds(3000)))
        << "at " << view_->GetScrollPosY() << ", expected " << expected;
  };
  struct Case {
    const char* name;
    int button;  // 4 up, 5 down
    int turns;
    int expected;
  } cases[] = {
      {"two notches down", 5, 2, 60},
      {"one up", 4, 1, 30},
      {"three up stop at the top", 4, 3, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    wheel(c.button, c.turns, c.expected);
  }
  // At the bottom a notch down moves nothing.
  view_->SetScrollY(view_->GetScrollLimitY());
  Settle();
  SCOPED_TRACE("at the limit");
  wheel(5, 1, view_->GetScrollLimitY());
  EXPECT_EQ(-view_->GetScrollLimitY(), view_->GetScrollOrigin().y) << "the picture is drawn where the bar is";
}

TEST_F(DesignImageTest, GuidesCrossThePictureAtThePagePositionsAtEachZoom) {
  ASSERT_TRUE(view_->Load(picture_));
  EXPECT_EQ(CQVRulers::kRulerThickness, frame_->GetRulers()->GetRulersSize()) << "the workspace shows rulers";
  view_->InsertGuideFromHorizontalRuler(30);
  view_->InsertGuideFromVerticalRuler(150);
  for (float zoom : {1.0f, 2.0f}) {
    SCOPED_TRACE(zoom);
    SetWorkspaceZoom(zoom);
    const int x = static_cast<int>(30 * zoom);
    const int y = static_cast<int>(150 * zoom);
    const ViewShot shot = ShotOfView();
    // The line's colour as the toolkit draws it, within a few steps.
    EXPECT_TRUE(qv_test::near_colour(kGuideRed, shot.at(x, 10), 8)) << "over the picture";
    EXPECT_TRUE(qv_test::near_colour(kGuideRed, shot.at(x, y + 20), 8)) << "below it, over white";
    EXPECT_TRUE(qv_test::near_colour(kGuideRed, shot.at(x + 100, y), 8)) << "the horizontal guide";
    EXPECT_TRUE(qv_test::near_colour(kField, shot.at(x + 1, 10), 8)) << "one pixel wide";
  }
  // Hidden guides are not drawn.
  data_->settings->guidesShown = 0;
  view_->Refresh();
  EXPECT_TRUE(qv_test::near_colour(kField, ShotOfView().at(30 * 2, 10), 8));
}

TEST_F(DesignImageTest, WithoutAPictureThePromptShowsTheHandAndACancelledDialogChangesNothing) {
  const int opened = OpenCount();
  EXPECT_FALSE(view_->HasImage());
  const wxSize client = view_->GetClientSize();
  // The prompt picture in the middle, its area down to the text band.
  const wxRect prompt = view_->GetPromptArea();
  EXPECT_EQ(wxRect((client.x - 100) / 2, (client.y - 100) / 2, 100, 130), prompt);
  {
    const ViewShot shot = ShotOfView();
    EXPECT_NE(kWhite, shot.at(prompt.x + 50, prompt.y + 50)) << "the prompt picture is drawn";
    int dark = 0;
    for (int y = prompt.y + 100; y < prompt.y + 130; ++y)
      for (int x = 0; x < client.x; ++x) dark += shot.at(x, y) < 0x808080 ? 1 : 0;
    EXPECT_GT(dark, 40) << "\"Open image...\" under it";
    EXPECT_EQ(kWhite, shot.at(10, 10));
  }
  // The hand only over the prompt.
  struct Case {
    const char* name;
    wxPoint at;
    wxStockCursor cursor;
  } cases[] = {
      {"outside", wxPoint(prompt.x - 20, prompt.y), wxCURSOR_ARROW},
      {"over the picture", wxPoint(prompt.x + 50, prompt.y + 50), wxCURSOR_HAND},
      {"over the text", wxPoint(prompt.x + 50, prompt.y + 120), wxCURSOR_HAND},
      {"below the text", wxPoint(prompt.x + 50, prompt.y + 140), wxCURSOR_ARROW},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(PointAt(c.at));
    EXPECT_EQ(c.cursor, view_->GetCursorId());
    EXPECT_TRUE(Pump([&] { return ShowsHand() == (c.cursor == wxCURSOR_HAND); })) << "the view shows it";
  }
  // Ctrl+O inside the pane and the tool bar's Open open the dialog; Escape
  // cancels it, which is counted and changes nothing. The top stands for
  // the main window, whose own Open (the same command id) is disabled while
  // no engine shows a page: the pane's Open does not depend on it.
  top_->Bind(
      wxEVT_UPDATE_UI, [](wxUpdateUIEvent& event) { event.Enable(false); }, CQVWorkspaceDesignFrame::ID_OPEN);
  struct Opener {
    const char* name;
    std::function<bool()> open;
  } openers[] = {
      {"Ctrl+O in the pane",
       [&] {
         view_->SetFocus();
         return Pump([&] { return view_->HasFocus(); }) && Keys("ctrl+o");
       }},
      {"the tool bar's Open",
       [&] {
         CQVWorkspaceDesignToolBar* bar = frame_->GetDesignToolBar();
         // The bar has asked its frame for its buttons' state meanwhile.
         wxTheApp->ProcessIdle();
         return bar->GetToolEnabled(CQVWorkspaceDesignFrame::ID_OPEN) &&
                Click(bar, bar->GetItemRectByIndex(0).GetPosition() + wxPoint(6, 6));
       }},
  };
  int counted = opened;
  for (const Opener& opener : openers) {
    SCOPED_TRACE(opener.name);
    std::vector<std::string> filters;
    Script script({{kDialogTitle, [&](GtkWindow* window) {
                      GSList* list = gtk_file_chooser_list_filters(GTK_FILE_CHOOSER(window));
                      for (GSList* at = list; at != nullptr; at = at->next)
                        filters.push_back(gtk_file_filter_get_name(GTK_FILE_FILTER(at->data)));
                      g_slist_free(list);
                      return qv_test::xdo("key Escape");
                    }}});
    ASSERT_TRUE(opener.open());
    ASSERT_TRUE(RunScript(script));
    ASSERT_FALSE(filters.empty());
    EXPECT_EQ(0u, filters.front().find("All supported files (*.")) << filters.front();
    EXPECT_NE(std::string::npos, filters.front().find("*.png")) << filters.front();
    EXPECT_GT(filters.size(), 4u) << "then one entry per format";
    ++counted;
    EXPECT_TRUE(Pump([&] { return OpenCount() == counted; })) << "a cancelled dialog is counted";
    EXPECT_FALSE(view_->HasImage());
    EXPECT_TRUE(layout_.filePath.empty());
    EXPECT_EQ("Image", Caption());
  }
  // A click on the prompt opens it too; the chosen file is drawn and names
  // the pane.
  {
    Script script({ChooseFile(picture_)});
    ASSERT_TRUE(Click(view_, wxPoint(prompt.x + 50, prompt.y + 50)));
    ASSERT_TRUE(RunScript(script));
  }
  ASSERT_TRUE(Pump([&] { return view_->HasImage(); }));
  EXPECT_EQ(OpenCount(), counted + 1);
  EXPECT_EQ("mockup.png", Caption());
  EXPECT_EQ(wxString(picture_), layout_.filePath);
  ViewShot drawn;
  EXPECT_TRUE(
      ViewShows([&](const ViewShot& s) { return qv_test::near_colour(kField, s.at(5, 5), 8); }, drawn))
      << std::hex << drawn.at(5, 5);
  // With a picture the prompt's place is the picture's: no hand, a click
  // opens nothing.
  ASSERT_TRUE(PointAt(wxPoint(prompt.x + 52, prompt.y + 52)));
  EXPECT_EQ(wxCURSOR_ARROW, view_->GetCursorId());
}

TEST_F(DesignImageTest, AFileThatIsNoPictureIsReportedAndThePaneStillOpensAGoodOne) {
  const std::string corrupt = folder_.file("corrupt.png");
  {
    // A PNG's signature and then noise.
    std::FILE* file = std::fopen(corrupt.c_str(), "wb");
    ASSERT_NE(nullptr, file);
    std::fputs("\x89PNG\r\n\x1a\n this is no picture", file);
    std::fclose(file);
  }
  const std::string empty = folder_.file("empty.png");
  std::fclose(std::fopen(empty.c_str(), "wb"));
  for (const std::string& bad : {corrupt, empty}) {
    SCOPED_TRACE(bad);
    // A good picture first, opened as the user opens it, so that the
    // failure shows what it takes away: the picture and its name.
    {
      Script good({ChooseFile(picture_)});
      ASSERT_TRUE(Keys("ctrl+o"));
      ASSERT_TRUE(RunScript(good));
    }
    ASSERT_TRUE(view_->HasImage());
    ASSERT_EQ("mockup.png", Caption());
    // While the message is up, the pane behind it shows the prompt and its
    // title bar no longer names the picture that went.
    std::string text;
    wxString captionUnderBox;
    Script script({ChooseFile(bad), AnswerBox(&text, [&] { captionUnderBox = Caption(); })});
    ASSERT_TRUE(Keys("ctrl+o"));
    ASSERT_TRUE(RunScript(script));
    EXPECT_EQ("This format is not supported.", text);
    EXPECT_EQ("Image", captionUnderBox);
    EXPECT_FALSE(view_->HasImage());
    EXPECT_TRUE(layout_.filePath.empty());
    EXPECT_EQ("Image", Caption());
    const wxRect prompt = view_->GetPromptArea();
    ViewShot shot;
    EXPECT_TRUE(ViewShows(
        [&](const ViewShot& s) {
          return s.at(prompt.x + 50, prompt.y + 50) != kWhite && s.at(5, 5) == kWhite;
        },
        shot));
    EXPECT_NE(kWhite, shot.at(prompt.x + 50, prompt.y + 50)) << "the prompt is back";
    EXPECT_EQ(kWhite, shot.at(5, 5)) << "and the picture gone";
  }
  Script script({ChooseFile(picture_)});
  ASSERT_TRUE(Keys("ctrl+o"));
  ASSERT_TRUE(RunScript(script));
  EXPECT_TRUE(view_->HasImage());
  EXPECT_EQ("mockup.png", Caption());
}

TEST_F(DesignImageTest, RefreshFollowsTheFileKeepsThePictureWhenTheFileIsGoneAndDropsItWhenItIsNoPicture) {
  ASSERT_TRUE(view_->Load(picture_));
  EXPECT_TRUE(qv_test::near_colour(kField, ShotOfView().at(5, 5), 8));
  // The drawing program saves the picture again, in other colours.
  constexpr std::uint32_t kNewField = 0x20A040;
  WritePicture("mockup.png", kNewField, kBlock);
  RefreshCurrentWorkspace(1);
  ASSERT_TRUE(Pump([&] { return qv_test::near_colour(kNewField, ShotOfView().at(5, 5), 8); }));
  EXPECT_TRUE(wxFileExists(GetAppTempFolder() + "mockup.png")) << "read from a copy";
  EXPECT_EQ(wxString(picture_), layout_.filePath) << "the record keeps the user's file";
  // The file goes away: the picture stays, and nothing is said.
  ASSERT_EQ(0, std::remove(picture_.c_str()));
  const size_t windows = wxTopLevelWindows.size();
  RefreshCurrentWorkspace(1);
  Settle();
  EXPECT_TRUE(view_->HasImage());
  EXPECT_EQ(windows, wxTopLevelWindows.size()) << "no message box";
  EXPECT_TRUE(qv_test::near_colour(kNewField, ShotOfView().at(5, 5), 8));
  EXPECT_EQ("mockup.png", Caption());
  // The file comes back as something that is no picture: the pane is
  // empty, says nothing, and its title bar no longer names the picture.
  {
    std::FILE* file = std::fopen(picture_.c_str(), "wb");
    ASSERT_NE(nullptr, file);
    std::fputs("no picture", file);
    std::fclose(file);
  }
  RefreshCurrentWorkspace(1);
  Settle();
  EXPECT_FALSE(view_->HasImage());
  EXPECT_EQ(windows, wxTopLevelWindows.size()) << "no message box";
  EXPECT_EQ("Image", Caption());
  EXPECT_EQ(wxString(picture_), layout_.filePath) << "the record keeps the user's file";
}

TEST_F(DesignImageTest, APaneMadeAnewContinuesAndAPaneTurnedOnAnewStartsEmpty) {
  ASSERT_TRUE(view_->Load(picture_));
  MoveContentTo(7, 4);
  // The pane moves to another cell: a new frame over the same record.
  MakePane();
  if (HasFatalFailure()) return;
  EXPECT_TRUE(view_->HasImage());
  EXPECT_EQ(wxPoint(7, 4), view_->GetBaseOffset());
  EXPECT_EQ("7", frame_->GetDesignToolBar()->editX->GetValue());
  EXPECT_EQ("4", frame_->GetDesignToolBar()->editY->GetValue());
  EXPECT_EQ("mockup.png", Caption()) << "the title bar names the picture it goes on showing";
  EXPECT_EQ(kPictureSize, view_->GetDocumentSize());
  {
    const ViewShot shot = ShotOfView();
    EXPECT_TRUE(qv_test::near_colour(kField, shot.at(8, 5), 8));
    EXPECT_EQ(kWhite, shot.at(7, 5));
  }
  // A pane made while the workspace hides its bars comes without them.
  data_->lists.frames.ShowTitleBars(0);
  data_->lists.frames.ShowToolBars(0);
  MakePane();
  if (HasFatalFailure()) return;
  EXPECT_FALSE(frame_->GetTitleBar()->IsShown());
  EXPECT_FALSE(frame_->GetDesignToolBar()->IsShown());
  data_->lists.frames.ShowTitleBars(1);
  data_->lists.frames.ShowToolBars(1);
  EXPECT_TRUE(frame_->GetTitleBar()->IsShown());
  // Turned off, then on: the workspace resets the record, and the new pane
  // shows the prompt at the origin.
  frame_->Destroy();
  frame_ = nullptr;
  layout_.ResetImage();
  MakePane();
  if (HasFatalFailure()) return;
  EXPECT_FALSE(view_->HasImage());
  EXPECT_EQ(wxPoint(0, 0), view_->GetBaseOffset());
  EXPECT_EQ(wxSize(data_->settings->browserWidth, data_->settings->browserHeight), view_->GetDocumentSize())
      << "without a picture the document is the browser size";
  EXPECT_EQ("Image", Caption());
  // A record that still holds a picture no view stored an offset for (the
  // pane never shown) starts empty as well.
  frame_->Destroy();
  frame_ = nullptr;
  layout_.image = wxImage(kPictureSize);
  layout_.savedView = 0;
  MakePane();
  if (HasFatalFailure()) return;
  EXPECT_FALSE(view_->HasImage());
}

// The pane's menu belongs to its frame: the items "Title Bars", "Toolbars"
// and "Rulers" show whether the workspace shows its bars and rulers (the
// menu asks the frame for each item's state) and switch them.
TEST_F(DesignImageTest, TheMenusBarsAndRulersItemsShowAndSwitchTheWorkspacesBarsAndRulers) {
  struct Case {
    const char* name;
    int id;
    std::function<int()> shown;
  } cases[] = {
      {"Title Bars", CQVView::ID_SHOW_TITLEBARS, [&] { return data_->lists.frames.AreTitleBarsShown(); }},
      {"Toolbars", CQVView::ID_SHOW_TOOLBARS, [&] { return data_->lists.frames.AreToolBarsShown(); }},
      {"Rulers", CQVView::ID_SHOW_RULERS, [&] { return data_->lists.views.AreRulersShown(); }},
  };
  auto checked = [&](int id) {
    wxUpdateUIEvent state(id);
    state.SetEventObject(frame_);
    frame_->ProcessWindowEvent(state);
    return state.GetSetChecked() && state.GetChecked();
  };
  auto choose = [&](int id) {
    wxCommandEvent command(wxEVT_MENU, id);
    command.SetEventObject(frame_);
    frame_->ProcessWindowEvent(command);
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(1, c.shown());
    EXPECT_TRUE(checked(c.id));
    choose(c.id);
    EXPECT_EQ(0, c.shown());
    EXPECT_FALSE(checked(c.id));
    choose(c.id);
    EXPECT_EQ(1, c.shown());
  }
  // The pane follows: its tool bar goes and comes back with "Toolbars".
  choose(CQVView::ID_SHOW_TOOLBARS);
  EXPECT_FALSE(frame_->GetDesignToolBar()->IsShown());
  choose(CQVView::ID_SHOW_TOOLBARS);
  EXPECT_TRUE(frame_->GetDesignToolBar()->IsShown());
  EXPECT_EQ(0, top_->CountOf(CQVView::ID_SHOW_TOOLBARS)) << "the main window is not asked";
}

TEST_F(DesignImageTest, TheCloseControlsAskTheMainWindowToTurnThePaneOff) {
  struct Case {
    const char* name;
    std::function<void()> act;
  } cases[] = {
      {"the Close command",
       [&] {
         wxCommandEvent command(wxEVT_MENU, CQVWorkspaceDesignFrame::ID_CLOSE_PANE);
         frame_->ProcessWindowEvent(command);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int before = top_->CountOf(CQVWorkspaceDesignImageFrame::ID_IMAGE_PANE);
    c.act();
    EXPECT_TRUE(
        Pump([&] { return top_->CountOf(CQVWorkspaceDesignImageFrame::ID_IMAGE_PANE) == before + 1; }));
  }
  // The frame and the view leave the workspace's lists when they go.
  EXPECT_EQ(1u, data_->lists.views.GetCount());
  EXPECT_EQ(1u, data_->lists.frames.GetCount());
  frame_->Destroy();
  frame_ = nullptr;
  Settle();
  EXPECT_EQ(0u, data_->lists.views.GetCount());
  EXPECT_EQ(0u, data_->lists.frames.GetCount());
  EXPECT_EQ(1, layout_.savedView) << "the view stored its offset";
}

TEST_F(DesignImageTest, InTheDesignWorkspaceThePaneMovesWithItsPictureAndStartsEmptyWhenTurnedOnAgain) {
  // The fixture's own pane goes: the workspace makes its panes itself.
  frame_->Destroy();
  frame_ = nullptr;
  qv_test::TestFrame* top = NewFrame(wxSize(900, 600));
  auto* design = static_cast<CQVWorkspaceDesign*>(CView::CreateByClass(wxCLASSINFO(CQVWorkspaceDesign)));
  ASSERT_TRUE(design->Create(top, wxID_ANY));
  design->SetContext(key_);
  ShowActive(top);
  auto imageFrameIn = [&](int cell) {
    return dynamic_cast<CQVWorkspaceDesignImageFrame*>(design->GetPane(cell)->GetContent());
  };
  // An engine pane in cell 0, the image pane after it in cell 1.
  design->ToggleEngine(0);
  design->ToggleImagePanel();
  frame_ = imageFrameIn(1);
  ASSERT_NE(nullptr, frame_) << "the workspace finds the image frame by its class name";
  view_ = frame_->GetImageView();
  ASSERT_TRUE(view_->Load(picture_));
  MoveContentTo(3, 2);
  // The engine goes: the image pane is made anew in cell 0 and continues.
  design->ToggleEngine(0);
  frame_ = imageFrameIn(0);
  ASSERT_NE(nullptr, frame_);
  view_ = frame_->GetImageView();
  EXPECT_TRUE(view_->HasImage());
  EXPECT_EQ(wxPoint(3, 2), view_->GetBaseOffset());
  EXPECT_EQ("3", frame_->GetDesignToolBar()->editX->GetValue());
  Settle();
  {
    const ViewShot shot = ShotOfView();
    EXPECT_TRUE(qv_test::near_colour(kField, shot.at(4, 3), 8));
    EXPECT_EQ(kWhite, shot.at(3, 3));
  }
  // Off and on again: an empty pane at the origin.
  design->ToggleImagePanel();
  EXPECT_EQ(nullptr, imageFrameIn(0));
  EXPECT_EQ(0u, data_->lists.views.GetCount()) << "the image view left the workspace's list";
  design->ToggleImagePanel();
  frame_ = imageFrameIn(0);
  ASSERT_NE(nullptr, frame_);
  view_ = frame_->GetImageView();
  EXPECT_FALSE(view_->HasImage());
  EXPECT_EQ(wxPoint(0, 0), view_->GetBaseOffset());
  EXPECT_EQ("0", frame_->GetDesignToolBar()->editX->GetValue());
  EXPECT_EQ("Image", Caption());
  EXPECT_TRUE(design->GetLayout()->filePath.empty());
  frame_ = nullptr;
}

}  // namespace
