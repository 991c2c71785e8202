// The style sheets of loaded documents: linked sheets with their imports and
// <style> blocks in document order, lines of blocks and style attributes,
// refused and missing sheets, sheet charsets, and "CSS changed".

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include <chrono>
#include <condition_variable>
#include <fstream>
#include <mutex>

#include "halcyne/core.h"
#include "halcyne/css/document_css.h"
#include "halcyne/halcyne_browser.h"
#include "halcyne/resource_loader.h"
#include "tests/halcyne/css/css_test_support.h"
#include "tests/halcyne/test_http_server.h"
#include "tests/support/temp_dir.h"

namespace {

using namespace qv_css_test;

// Counts a document's events and lets the test thread block until one has come. The counters are
// guarded by mutex_ and never set back, so a wait for an event that has already come returns at
// once, and one listener can wait for one load only.
class WaitingListener : public halcyne::HalcyneEventListener {
 public:
  void on_load_finished() override { bump(finished_); }
  void on_load_failed(const tools::module_wstring&) override { bump(failed_); }
  void on_css_changed() override { bump(css_); }

  bool wait_finished() { return wait(finished_); }
  bool wait_css() { return wait(css_); }
  int failed() {
    std::lock_guard<std::mutex> lock(mutex_);
    return failed_;
  }

 private:
  void bump(int& counter) {
    std::lock_guard<std::mutex> lock(mutex_);
    ++counter;
    changed_.notify_all();
  }
  // Waits at most 20 seconds. The predicate also holds once a load has failed, so a refused page
  // ends the wait early; the second look at counter, still under the lock, then decides. With
  // counter 0 and failed_ 1 the wait ends and the result is false.
  bool wait(int& counter) {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, std::chrono::seconds(20), [&] { return counter > 0 || failed_ > 0; }) &&
           counter > 0;
  }

  std::mutex mutex_;
  std::condition_variable changed_;
  int finished_ = 0;
  int failed_ = 0;
  int css_ = 0;
};

void write_file(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

// Searches depth first, a node before its children, so of two elements with the same id the first
// in document order is found.
const html::HtmlNode* find_element(const html::HtmlNode* node, const char16_t* id) {
  if (!node) return nullptr;
  if (node->kind() == html::node_kind::element) {
    const tools::module_wstring* value = node->attribute(u"id");
    if (value && *value == id) return node;
  }
  for (const html::HtmlNode* child : node->children())
    if (const html::HtmlNode* found = find_element(child, id)) return found;
  return nullptr;
}

std::vector<std::u16string> titles(const css::CssStyleSheetList& sheets) {
  std::vector<std::u16string> out;
  for (const auto& sheet : sheets) out.push_back(su(sheet->title()));
  return out;
}

class DocumentCssTest : public ::testing::Test {
 protected:
  void SetUp() override {
    tools::module_wstring folder = tools::windows::utf8_to_utf16(temp_.path().string());
    halcyne::core::initialize_engine({folder, folder});
    listener_ = boost::make_shared<WaitingListener>();
    document_.register_event_listener(listener_);
  }
  void TearDown() override { halcyne::core::deinitialize_engine(); }

  // ASSERT_TRUE returns from this helper only: after a failed or late load the calling test still
  // runs on, with the failure recorded.
  void load(const std::string& uri) {
    document_.load_uri(tools::windows::utf8_to_utf16(uri));
    ASSERT_TRUE(listener_->wait_finished()) << "load of " << uri << " did not finish";
  }

  qv_test::temp_dir temp_;
  // Made with the fixture, so before SetUp initializes the engine, and destroyed after TearDown
  // has shut it down. Standing below temp_, it goes before the folder its pages were read from.
  halcyne::HalcyneBrowser document_;
  boost::shared_ptr<WaitingListener> listener_;
};

TEST_F(DocumentCssTest, ReadsLinkedSheetsImportsAndBlocksInDocumentOrder) {
  EXPECT_TRUE(document_.get_css_manipulator()->get_style_sheets().empty());
  // The import in a.css names sub/c.css relative to css/, the folder of the importing sheet; taken
  // relative to the page it would miss the file.
  boost::filesystem::create_directories(temp_.path() / "css" / "sub");
  write_file(temp_.file("css/a.css"), "@import \"sub/c.css\";\na { top: 0 }\n");
  write_file(temp_.file("css/sub/c.css"), "c { left: 0 }");
  // The numbers at the right count the page's lines from 0, as line() does in the checks below; a
  // line put in here moves those after it.
  write_file(temp_.file("page.html"),
             "<!DOCTYPE html>\n"                                        // 0
             "<html><head>\n"                                           // 1
             "<link rel=\"stylesheet\" href=\"css/a.css\">\n"           // 2
             "<link rel=\"icon\" href=\"icon.png\">\n"                  // 3
             "<style>\n"                                                // 4
             "p { color: red }\n"                                       // 5
             "</style>\n"                                               // 6
             "<link rel=\"Alternate StyleSheet\" href=\"gone.css\">\n"  // 7
             "</head>\n"                                                // 8
             "<body>\n"                                                 // 9
             "<p id=\"x\"\n"                                            // 10
             "   style=\"color: blue; top: 0\">x</p>\n"                 // 11
             "<p id=\"y\">y</p>\n"                                      // 12
             "</body></html>\n");
  std::string page = halcyne::detail::file_uri_from_path(temp_.file("page.html"));
  std::string folder = page.substr(0, page.rfind('/') + 1);
  load(page);

  auto manipulator = document_.get_css_manipulator();
  css::CssStyleSheetList sheets = manipulator->get_style_sheets();
  std::u16string base = tools::windows::utf8_to_utf16(folder).c_str();
  std::u16string page16 = tools::windows::utf8_to_utf16(page).c_str();
  // An imported sheet comes after the one that imports it and before the page's next sheet. The
  // icon link adds nothing, while the alternate sheet is listed although its rel has mixed case
  // and its file does not exist. The block's title counts from 1, its index from 0.
  EXPECT_EQ(titles(sheets), (std::vector<std::u16string>{base + u"css/a.css", base + u"css/sub/c.css",
                                                         u"<style> 1 - " + page16, base + u"gone.css"}));
  ASSERT_EQ(sheets.size(), 4u);
  EXPECT_TRUE(sheets[0]->is_readable());
  EXPECT_EQ(su(sheets[1]->content_as_string(true)), u"c { left: 0 }");
  EXPECT_FALSE(sheets[3]->is_readable());
  EXPECT_TRUE(sheets[2]->address().is_inline_page_style());
  EXPECT_EQ(sheets[2]->address().inline_page_style_index(), 0);
  EXPECT_EQ(sheets[2]->children().front()->line(), 5);

  const html::HtmlNode* root = document_.get_html_tree(html::UniversalConditionTarget);
  const html::HtmlNode* x = find_element(root, u"x");
  const html::HtmlNode* y = find_element(root, u"y");
  ASSERT_TRUE(x && y);
  css::CssInlineStyle* style = manipulator->get_inline_style(x, false);
  ASSERT_TRUE(style);
  EXPECT_EQ(su(style->content_as_string(false)), u"color: blue; top: 0");
  EXPECT_EQ(style->line(), 10);
  EXPECT_EQ(style->element(), x);
  // With false, an element without a style attribute gives null; with true it gets a style all the
  // same. The null check comes first, so nothing the second call makes can sway it.
  EXPECT_EQ(manipulator->get_inline_style(y, false), nullptr);
  EXPECT_TRUE(manipulator->get_inline_style(y, true));
}

TEST_F(DocumentCssTest, RebuildingASheetReportsCssChangedAndKeepsTheSheet) {
  write_file(temp_.file("page.html"), "<style>a { top: 0 }</style>");
  load(halcyne::detail::file_uri_from_path(temp_.file("page.html")));
  auto manipulator = document_.get_css_manipulator();
  auto sheet = manipulator->get_style_sheets().front();
  {
    // The guard's block ends before wait_css, so the test does not wait for the event with the CSS
    // model still locked.
    auto guard = manipulator->lock_css_model();
    sheet->rebuild_from_text(u"b { left: 0 }");
  }
  ASSERT_TRUE(listener_->wait_css());
  // The same object is expected, not an equal one, so a sheet pointer taken before the rebuild
  // stays good. The text is then read from a newly fetched list, which shows the change in the
  // document itself.
  EXPECT_EQ(manipulator->get_style_sheets().front().get(), sheet.get());
  EXPECT_EQ(su(document_.get_css_manipulator()->get_style_sheets().front()->content_as_string(true)),
            u"b { left: 0 }");
}

TEST_F(DocumentCssTest, NetworkPagesGetNoFileSheetsAndSheetsKeepTheirCharset) {
  halcyne_test::TestHttpServer server;
  halcyne_test::TestHttpServer::Response page;
  // The base sends s.css to /static/, away from the page's own /dir/, where no sheet is served.
  // The file link names a file many Linux systems have, so being unreadable there points to a
  // refusal, not a missing file.
  page.body =
      "<html><head><base href=\"/static/\">"
      "<link rel=stylesheet href=\"s.css\">"
      "<link rel=stylesheet href=\"file:///etc/hostname\">"
      "</head><body></body></html>";
  server.set("/dir/page.html", page);
  halcyne_test::TestHttpServer::Response sheet;
  sheet.content_type = "text/css; charset=iso-8859-1";
  // 0xE9 is é in Latin-1, but before a quote it is not valid UTF-8, so the expected text comes out
  // only if the header's charset is used.
  sheet.body = "a:after { content: \"\xE9\" }";
  server.set("/static/s.css", sheet);
  load(server.url("/dir/page.html"));

  css::CssStyleSheetList sheets = document_.get_css_manipulator()->get_style_sheets();
  ASSERT_EQ(sheets.size(), 2u);
  EXPECT_EQ(su(sheets[0]->title()), su(tools::windows::utf8_to_utf16(server.url("/static/s.css"))));
  EXPECT_TRUE(sheets[0]->is_readable());
  EXPECT_EQ(su(sheets[0]->content_as_string(true)), u"a:after { content: \"\u00e9\" }");
  // The web's encoding standard reads the label iso-8859-1 as windows-1252, hence the other name.
  EXPECT_EQ(su(sheets[0]->charset()), u"windows-1252");
  EXPECT_FALSE(sheets[1]->is_readable());
  EXPECT_EQ(sheets[1]->size(), 0u);
}

// The size set on a loaded document: its summaries and computed values
// follow it at once, and so do the next page's, through every handle.
TEST_F(DocumentCssTest, TheViewportOfALoadedDocumentDecidesItsMediaRulesAndViewportUnits) {
  write_file(temp_.file("site.css"),
             ".wrap { background: #fafafa; width: 50vw }\n"
             "@media (max-width:600px) { .wrap { background: pink } }\n");
  const std::string markup =
      "<link rel=stylesheet href=site.css><div id=w class=wrap></div><p id=p style=\"height: 10vh\"></p>";
  write_file(temp_.file("page.html"), markup);
  write_file(temp_.file("page2.html"), markup);
  const std::string page = halcyne::detail::file_uri_from_path(temp_.file("page.html"));
  EXPECT_EQ(document_.viewport(), (css::CssViewport{1280, 1024}));
  load(page);

  // The element's rules as the Style tab lists them (the value of each
  // one's first property, highest precedence first) and three of its
  // computed values.
  const auto look = [&](const char16_t* id) {
    // Looked up on each call, since the second load brings a page with other nodes. A missing
    // element or style gives a marker text, so the comparison fails with a readable message.
    const html::HtmlNode* element = find_element(document_.get_html_tree(html::UniversalConditionTarget), id);
    if (!element) return std::string("<no element>");
    auto style = document_.get_css_manipulator()->get_element_style(element, u"screen");
    if (!style) return std::string("<no style>");
    auto summary = style->get_summary(nullptr);
    std::string out;
    for (const auto& rule : summary->group(0).rules)
      out += narrow(rule.properties.front().property->value()) + ", ";
    // The expected texts depend on the order of this container: background-color, height, width,
    // whatever the order of the names tested here.
    for (const auto& entry : summary->computed_properties())
      if (entry.second.name() == u"background-color" || entry.second.name() == u"width" ||
          entry.second.name() == u"height")
        out += narrow(entry.second.name()) + " " + narrow(entry.second.value()) + "; ";
    return out;
  };
  // 1280 is over 600, so the media rule is not listed, and 50vw is half of 1280, 640px.
  EXPECT_EQ(look(u"w"), "#fafafa, background-color rgb(250, 250, 250); height auto; width 640px; ");

  document_.set_viewport({500, 700});
  // At 500 the media rule holds and, coming later with the same selector, wins the background; the
  // rule it overrides is still listed. The width still comes from that one, half of 500.
  EXPECT_EQ(look(u"w"), "pink, #fafafa, background-color rgb(255, 192, 203); height auto; width 250px; ");
  EXPECT_EQ(look(u"p"), "10vh, background-color rgba(0, 0, 0, 0); height 70px; width auto; ");

  // A copy of the handle shares the size; the next page takes it too.
  halcyne::HalcyneBrowser copy = document_;
  copy.set_viewport({800, 1000});
  EXPECT_EQ(document_.viewport(), (css::CssViewport{800, 1000}));
  EXPECT_EQ(look(u"w"), "#fafafa, background-color rgb(250, 250, 250); height auto; width 400px; ");
  document_.set_viewport({320, 480});
  // The first listener has already counted a finished load, so waiting on it would return before
  // page2.html is loaded; a new one starts from 0.
  listener_ = boost::make_shared<WaitingListener>();
  document_.register_event_listener(listener_);
  load(halcyne::detail::file_uri_from_path(temp_.file("page2.html")));
  EXPECT_EQ(look(u"w"), "pink, #fafafa, background-color rgb(255, 192, 203); height auto; width 160px; ");
  EXPECT_EQ(look(u"p"), "10vh, background-color rgba(0, 0, 0, 0); height 48px; width auto; ");
}

TEST(DocumentCssLinesTest, LinesOfByteOffsets) {
  const std::string text = "a\nb\r\nc\rd";
  struct Case {
    std::int64_t offset;
    int line;
  };
  const Case cases[] = {{0, 0}, {1, 0}, {2, 1}, {4, 1}, {5, 2}, {7, 3}, {-1, -1}};
  for (const Case& c : cases) EXPECT_EQ(halcyne::css_side::line_at(text, c.offset), c.line) << c.offset;
}

}  // namespace
