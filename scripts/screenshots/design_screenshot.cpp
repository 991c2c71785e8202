// Takes the README's picture of the Design workspace from the real program:
// the program of the user folder (real engines only) on the display it is
// given, with a fresh per-user folder, the sample page served from
// 127.0.0.1 in WebKit's pane, the design picture (drawn here) in the image
// pane beside it and a guide across both; then the main window's client
// area is written as a PNG.
//
//   qv_design_screenshot PROGRAM SAMPLE_PAGE OUTPUT_PNG [FAILURE_PNG]
//
// scripts/take-screenshots.sh builds it and runs it on a private display.
// The program is driven as a user drives it: clicks on the ribbon, the
// image pane's prompt and the file chooser, the Insert Guide dialog. Each
// step waits, with a bound, for what a person would see come (WebKit's
// page, the picture, the guide's red line); a step that never comes ends
// the run with a message that names it, and no picture is written (the
// whole screen at that moment goes to FAILURE_PNG when it is given).

#include <cairo.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/plugins/webkit/page_server.h"
#include "tests/support/child_process.h"
#include "tests/support/eventually.h"
#include "tests/support/screen_pixels.h"
#include "tests/support/temp_dir.h"
#include "tests/support/window_capture.h"

namespace {

using namespace std::chrono_literals;

// Client positions of the main window's controls in the Design workspace
// with WebKit as the only engine: the Browsers panel's WebKit and Image
// buttons, the Guides panel's Insert, the browser width's edit, and the
// grid of panes below the address bar.
constexpr int kWebKitX = 263, kImageX = 314, kButtonY = 108;
constexpr int kInsertGuideX = 368, kInsertGuideY = 113;
constexpr int kWidthX = 563, kWidthY = 90;
constexpr int kGridTop = 224;
// The browser width the page is laid out in, which fits a pane of the
// window's two columns; the design picture has the same width.
constexpr int kBrowserWidth = 460;
// The empty grid's grey and the guides' red.
constexpr std::uint32_t kPlaceholder = 0xE6E6E6, kGuideRed = 0xFF0000;
// The sample page's header and its links (sample_page.html), and the
// picture's header, a shade apart so that each pane is told from the
// other.
constexpr std::uint32_t kPageHeader = 0x1E3A5F, kPageLinks = 0xC9D6E8, kPictureHeader = 0x1F3B61;
// Where the guide goes: the bottom of the header, in page pixels.
constexpr int kGuidePosition = 56;

class Failure {
 public:
  explicit Failure(std::string what) : what_(std::move(what)) {}
  const std::string& what() const { return what_; }

 private:
  std::string what_;
};

void Expect(bool held, const std::string& step) {
  if (!held) throw Failure(step);
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The design picture: the sample page as its designer drew it, width
// pixels wide, with the page's sizes and colours (its header a shade
// lighter, so that the screenshot's checks tell it from WebKit's page).
class DesignPicture {
 public:
  static bool Write(const std::string& path, int width) {
    const int height = 500;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    cairo_t* cr = cairo_create(surface);
    DesignPicture picture(cr, width);
    picture.Draw();
    cairo_destroy(cr);
    const bool written = cairo_surface_write_to_png(surface, path.c_str()) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(surface);
    return written;
  }

 private:
  DesignPicture(cairo_t* cr, int width) : cr_(cr), width_(width) {}

  void Colour(std::uint32_t rgb) {
    cairo_set_source_rgb(cr_, ((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0,
                         (rgb & 0xFF) / 255.0);
  }
  void Box(double x, double y, double w, double h, double radius, std::uint32_t rgb) {
    Colour(rgb);
    cairo_new_sub_path(cr_);
    cairo_arc(cr_, x + w - radius, y + radius, radius, -M_PI / 2, 0);
    cairo_arc(cr_, x + w - radius, y + h - radius, radius, 0, M_PI / 2);
    cairo_arc(cr_, x + radius, y + h - radius, radius, M_PI / 2, M_PI);
    cairo_arc(cr_, x + radius, y + radius, radius, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr_);
    cairo_fill(cr_);
  }
  void Font(double size, bool bold, std::uint32_t rgb) {
    cairo_select_font_face(cr_, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL,
                           bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr_, size);
    Colour(rgb);
  }
  double TextWidth(const std::string& text) {
    cairo_text_extents_t extents;
    cairo_text_extents(cr_, text.c_str(), &extents);
    return extents.x_advance;
  }
  void Text(double x, double baseline, const std::string& text) {
    cairo_move_to(cr_, x, baseline);
    cairo_show_text(cr_, text.c_str());
  }
  // Words set in lines of at most width pixels, lineHeight apart; returns
  // the number of lines.
  int Paragraph(double x, double firstBaseline, double width, double lineHeight, const std::string& text) {
    std::istringstream words(text);
    std::string line, word;
    int lines = 0;
    while (words >> word) {
      const std::string longer = line.empty() ? word : line + " " + word;
      if (!line.empty() && TextWidth(longer) > width) {
        Text(x, firstBaseline + lines++ * lineHeight, line);
        line = word;
      } else {
        line = longer;
      }
    }
    if (!line.empty()) Text(x, firstBaseline + lines++ * lineHeight, line);
    return lines;
  }

  void Draw() {
    Colour(0xF7F3EC);
    cairo_paint(cr_);
    // The header: the name on the left, the links on the right.
    Colour(kPictureHeader);
    cairo_rectangle(cr_, 0, 0, width_, 56);
    cairo_fill(cr_);
    Font(17, true, 0xFFFFFF);
    Text(24, 34, "Harbour Lane");
    Font(13, false, 0xC9D6E8);
    double right = width_ - 24;
    for (const char* link : {"Visit", "Beans", "Menu"}) {
      right -= TextWidth(link);
      Text(right, 33, link);
      right -= 16;
    }
    // The headline, the text and the button.
    Font(26, true, 0x1E3A5F);
    Text(24, 114, "Small-batch coffee,");
    Text(24, 146, "roasted by the sea");
    Font(14, false, 0x2B2B2B);
    const int lines = Paragraph(24, 180, 400, 21,
                                "Single-origin beans roasted every Friday and brewed to order in our "
                                "caf\xC3\xA9 on the old harbour front.");
    const double buttonTop = 164 + lines * 21 + 20;
    Font(14, true, 0xFFFFFF);
    Box(24, buttonTop, TextWidth("Find us") + 40, 36, 4, 0xE07A5F);
    Font(14, true, 0xFFFFFF);
    Text(44, buttonTop + 23, "Find us");
    // Three cards with their colour swatches.
    const double cardsTop = buttonTop + 36 + 24 + 8;
    const double cardWidth = (width_ - 48 - 2 * 12) / 3.0;
    const struct {
      const char* name;
      const char* note;
      std::uint32_t swatch;
    } cards[] = {{"Espresso", "Dark chocolate and dried cherry.", 0x8C5A3C},
                 {"Filter", "Honey, apricot and black tea.", 0xD9A441},
                 {"Cold brew", "Twelve hours, served on tap.", 0x5F8F7A}};
    for (int i = 0; i < 3; ++i) {
      const double left = 24 + i * (cardWidth + 12);
      Box(left, cardsTop + 1, cardWidth, 136, 6, 0xE4DFD6);
      Box(left, cardsTop, cardWidth, 136, 6, 0xFFFFFF);
      Box(left + 12, cardsTop + 12, cardWidth - 24, 56, 4, cards[i].swatch);
      Font(13, true, 0x2B2B2B);
      Text(left + 12, cardsTop + 92, cards[i].name);
      Font(11, false, 0x5A5A5A);
      Paragraph(left + 12, cardsTop + 112, cardWidth - 24, 16, cards[i].note);
    }
  }

  cairo_t* cr_;
  int width_;
};

// Writes a rectangle of the screen as a PNG.
bool WriteScreen(const qv_test::screen_image& image, const std::string& path) {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, image.width, image.height);
  cairo_surface_flush(surface);
  unsigned char* data = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  for (int row = 0; row < image.height; ++row) {
    auto* line = reinterpret_cast<std::uint32_t*>(data + row * stride);
    for (int column = 0; column < image.width; ++column)
      line[column] = image.pixels[static_cast<std::size_t>(row) * image.width + column];
  }
  cairo_surface_mark_dirty(surface);
  const bool written = cairo_surface_write_to_png(surface, path.c_str()) == CAIRO_STATUS_SUCCESS;
  cairo_surface_destroy(surface);
  return written;
}

class Session {
 public:
  Session(std::string program, const std::string& page) : program_(std::move(program)) {
    server_ = std::make_unique<qv_test::page_server>(std::map<std::string, std::string>{{"/", page}});
    // A user of its own: the program's per-user folder, and what the
    // toolkit and the file chooser keep (recent files, settings), stay in
    // the temporary folder and go with it.
    for (const char* folder : {"home", "run", "config", "config/Quenvar", "data", "cache", "tmp"})
      ::mkdir(dir_.file(folder).c_str(), 0700);
    ::setenv("HOME", dir_.file("home").c_str(), 1);
    ::setenv("XDG_RUNTIME_DIR", dir_.file("run").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", dir_.file("config").c_str(), 1);
    ::setenv("XDG_DATA_HOME", dir_.file("data").c_str(), 1);
    ::setenv("XDG_CACHE_HOME", dir_.file("cache").c_str(), 1);
    ::setenv("TMPDIR", dir_.file("tmp").c_str(), 1);
  }

  ~Session() {
    if (program_process_ && !program_process_->wait_for_exit(0ms)) {
      if (window_ != 0) qv_test::request_close(window_);
      if (!program_process_->wait_for_exit(60s)) program_process_->kill();
    }
  }

  void Run(const std::string& output) {
    Expect(qv_test::eventually([] { return qv_test::window_manager_running(); }, 60s),
           "a window manager on the display (run through scripts/with-display.sh)");
    // The first tab opens in Design, with the sample page as its page.
    std::ofstream(dir_.file("config/Quenvar/config.ini"), std::ios::binary)
        << "Version=1\nHomePage=" << server_->url("/") << "\nStartup=0\nLastWorkspace=0\n";
    program_process_ = std::make_unique<qv_test::child_process>(program_, std::vector<std::string>{});
    Expect(FindMainWindow(), "the main window \"Untitled - Quenvar\"");
    Expect(qv_test::eventually(
               [&] { return Count(0, kGridTop, width_, 200, kPlaceholder, 2) > width_ * 150; }, 60s),
           "the empty Design workspace");

    // WebKit's pane, with the sample page.
    Toggle(kWebKitX, "WebKit's pane (the ribbon's WebKit button)");
    Expect(
        qv_test::eventually([&] { return Count(0, kGridTop, width_ / 2, 400, kPageHeader, 1) > 5000; }, 60s),
        "the sample page in WebKit's pane");
    // The page laid out in the pane's width: the header's links, on its
    // right, come into the pane.
    Expect(SetBrowserWidth(kBrowserWidth), "the browser width typed into the ribbon");
    Expect(qv_test::eventually([&] { return Count(0, kGridTop, width_ / 2, 120, kPageLinks, 24) > 50; }, 60s),
           "the sample page laid out at the browser width");

    // The image pane beside it, and the design picture opened through its
    // prompt and the file chooser.
    Toggle(kImageX, "the image pane (the ribbon's Image button)");
    const std::string picture = dir_.file("design.png");
    Expect(DesignPicture::Write(picture, kBrowserWidth), "the design picture written");
    const int right = width_ / 2 + 1;
    const int promptY = kGridTop + (height_ - kGridTop) / 2;
    Expect(Click(right + width_ / 4, promptY), "a click on the image pane's prompt");
    Expect(qv_test::eventually([&] { return qv_test::client_windows_of(program_process_->pid()).size() > 1; },
                               60s),
           "the file chooser");
    Expect(Xdo({"key", "ctrl+l"}) && Xdo({"type", "--delay", "2", picture}) && Xdo({"key", "Return"}),
           "the picture's path typed into the file chooser");
    Expect(qv_test::eventually(
               [&] { return qv_test::client_windows_of(program_process_->pid()).size() == 1; }, 60s),
           "the file chooser closed");
    Expect(qv_test::eventually(
               [&] { return Count(right, kGridTop, width_ - right, 400, kPictureHeader, 0) > 5000; }, 60s),
           "the design picture in the image pane");

    // A guide along the bottom of the header, across both panes.
    Expect(InsertGuide(kGuidePosition), "the Insert Guide dialog");
    Expect(qv_test::eventually(
               [&] {
                 return Count(0, kGridTop, width_ / 2, 300, kGuideRed, 8) > 300 &&
                        Count(right, kGridTop, width_ - right, 300, kGuideRed, 8) > 300;
               },
               60s),
           "the guide's red line across WebKit's page and the picture");

    // The pointer away from the window, and the window once two looks a
    // moment apart find it the same.
    Xdo({"mousemove", "0", "0"});
    qv_test::screen_image shot;
    Expect(qv_test::eventually(
               [&] {
                 qv_test::screen_image next = qv_test::capture_screen(x_, y_, width_, height_);
                 const bool same = !next.empty() && next.pixels == shot.pixels;
                 shot = std::move(next);
                 return same;
               },
               30s, [] { std::this_thread::sleep_for(300ms); }),
           "the window still");
    Expect(WriteScreen(shot, output), "the picture written to " + output);

    Expect(qv_test::request_close(window_) && program_process_->wait_for_exit(60s), "the program closed");
  }

 private:
  bool FindMainWindow() {
    const pid_t pid = program_process_->pid();
    return qv_test::eventually(
               [&] {
                 for (unsigned long window : qv_test::client_windows_of(pid))
                   if (qv_test::is_viewable(window) && qv_test::window_title(window) == "Untitled - Quenvar")
                     window_ = window;
                 return window_ != 0;
               },
               60s) &&
           qv_test::eventually(
               [&] {
                 return qv_test::window_origin(window_, x_, y_) &&
                        qv_test::window_size(window_, width_, height_);
               },
               20s);
  }

  int Count(int left, int top, int width, int height, std::uint32_t colour, int tolerance) {
    const qv_test::screen_image image = qv_test::capture_screen(x_ + left, y_ + top, width, height);
    return image.empty() ? 0 : image.count(image.x, image.y, image.width, image.height, colour, tolerance);
  }

  bool Xdo(const std::vector<std::string>& args) {
    qv_test::child_process child("/usr/bin/xdotool", args);
    return child.wait_for_exit(30s) && child.exit_code() == 0;
  }
  bool Activate() { return Xdo({"windowactivate", "--sync", std::to_string(window_)}); }
  bool Click(int x, int y) {
    return Activate() && Xdo({"mousemove", std::to_string(x_ + x), std::to_string(y_ + y), "click", "1"});
  }

  // A ribbon button that adds a pane: the grid's grey changes. A click that
  // came while the ribbon was still being laid out is lost, and is made
  // again.
  void Toggle(int x, const std::string& step) {
    const auto placeholder = [&] { return Count(0, kGridTop, width_, height_ - kGridTop, kPlaceholder, 2); };
    for (int attempt = 0; attempt < 3; ++attempt) {
      const int before = placeholder();
      if (!Click(x, kButtonY)) break;
      if (qv_test::eventually([&] { return placeholder() != before; }, 20s)) return;
    }
    throw Failure(step);
  }

  // The ribbon's Width edit: its text selected with a triple click and
  // replaced.
  bool SetBrowserWidth(int width) {
    return Activate() &&
           Xdo({"mousemove", std::to_string(x_ + kWidthX), std::to_string(y_ + kWidthY), "click", "--repeat",
                "3", "1"}) &&
           Xdo({"type", "--delay", "2", std::to_string(width)}) && Xdo({"key", "Return"});
  }

  bool InsertGuide(int position) {
    if (!Click(kInsertGuideX, kInsertGuideY)) return false;
    const auto dialogShown = [&] {
      for (unsigned long window : qv_test::client_windows_of(program_process_->pid()))
        if (qv_test::is_viewable(window) && qv_test::window_title(window) == "Insert Guide") return true;
      return false;
    };
    return qv_test::eventually(dialogShown, 60s) && Xdo({"type", "--delay", "2", std::to_string(position)}) &&
           Xdo({"key", "Return"}) && qv_test::eventually([&] { return !dialogShown(); }, 60s);
  }

  std::string program_;
  qv_test::temp_dir dir_;
  std::unique_ptr<qv_test::page_server> server_;
  std::unique_ptr<qv_test::child_process> program_process_;
  unsigned long window_ = 0;
  int x_ = 0, y_ = 0, width_ = 0, height_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4 && argc != 5) {
    std::fprintf(stderr, "usage: %s PROGRAM SAMPLE_PAGE OUTPUT_PNG [FAILURE_PNG]\n", argv[0]);
    return 2;
  }
  const std::string page = ReadFile(argv[2]);
  if (page.empty()) {
    std::fprintf(stderr, "no sample page at %s\n", argv[2]);
    return 2;
  }
  // Kept until the failure's screen is taken, while the program still
  // shows what went wrong.
  Session session(argv[1], page);
  try {
    session.Run(argv[3]);
  } catch (const Failure& failure) {
    std::fprintf(stderr, "no screenshot: this step did not come: %s\n", failure.what().c_str());
    if (argc == 5 && WriteScreen(qv_test::capture_screen(0, 0, 1280, 1024), argv[4]))
      std::fprintf(stderr, "the screen then: %s\n", argv[4]);
    return 1;
  }
  std::printf("wrote %s\n", argv[3]);
  return 0;
}
