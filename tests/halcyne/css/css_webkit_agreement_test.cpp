// The engine's selector matching and computed values against the real
// WebKit engine, on the committed fixture pages (Bootstrap and jQuery UI
// pages and one hand-written page per area: selectors in both document
// modes, the cascade, media, computed values). One browser serves every
// page (WebKit starts slowly).
//
//   - every complex selector of every sheet that can match at all (those
//     with a pseudo-element or a pseudo-class of pointer, focus, history or
//     target never do, see css_selector_list.h) matches exactly the
//     elements document.querySelectorAll returns, and is valid exactly when
//     WebKit reads it;
//   - for every element and every claimed property, the computed value under
//     "screen" is getComputedStyle's text, and the element's custom
//     properties are those getComputedStyle enumerates, with their values.
//
// The agreement rate of every property, claimed or not, is the report of
// `make bench` (bench/halcyne_css_agreement_report.cpp).

#include "tests/halcyne/css/webkit_agreement.h"

#include <gtest/gtest.h>

namespace {

std::string list(const std::vector<int>& items) {
  std::string out;
  for (int i : items) out += (out.empty() ? "" : ",") + std::to_string(i);
  return "[" + out + "]";
}

class CssWebKitAgreementTest : public ::testing::TestWithParam<std::string> {
 protected:
  static void SetUpTestSuite() {
    run_ = new qv_css_agreement::WebKitAgreement();
    if (!run_->start(*start_error_)) {
      delete run_;
      run_ = nullptr;
    }
  }
  static void TearDownTestSuite() {
    delete run_;
    run_ = nullptr;
  }

  static qv_css_agreement::WebKitAgreement* run_;
  static std::string* start_error_;
};

qv_css_agreement::WebKitAgreement* CssWebKitAgreementTest::run_ = nullptr;
std::string* CssWebKitAgreementTest::start_error_ = new std::string();

TEST_P(CssWebKitAgreementTest, SelectorsAndClaimedComputedValuesAgree) {
  ASSERT_NE(run_, nullptr) << *start_error_;
  const qv_css_agreement::PageResult result = run_->run(GetParam());
  ASSERT_TRUE(result.error.empty()) << result.error;
  ASSERT_FALSE(result.elements.empty());

  int selector_failures = 0;
  for (const auto& c : result.selectors) {
    if (c.our_valid == c.their_valid && c.ours == c.theirs) continue;
    if (++selector_failures > 20) continue;
    ADD_FAILURE() << "selector " << c.text << ": engine " << (c.our_valid ? list(c.ours) : "invalid")
                  << ", WebKit " << (c.their_valid ? list(c.theirs) : "invalid");
  }
  EXPECT_GT(result.selectors.size(), 0u);

  int value_failures = 0;
  std::size_t compared = 0;
  for (const auto& row : result.elements) {
    ASSERT_EQ(row.our_tag, row.their_tag) << row.route;
    for (std::size_t p = 0; p < result.properties.size(); ++p) {
      if (!row.compared[p]) continue;
      ++compared;
      if (row.ours[p] == row.theirs[p]) continue;
      if (++value_failures > 40) continue;
      ADD_FAILURE() << row.route << " " << result.properties[p] << ": engine \"" << row.ours[p]
                    << "\", WebKit \"" << row.theirs[p] << "\"";
    }
    if (row.our_custom != row.their_custom && ++value_failures <= 40) {
      auto lines = [](std::string text) {
        for (char& c : text)
          if (c == '\x01') c = '\n';
        return text;
      };
      ADD_FAILURE() << row.route << " custom properties:\nengine:\n"
                    << lines(row.our_custom) << "\nWebKit:\n"
                    << lines(row.their_custom);
    }
  }
  EXPECT_EQ(selector_failures, 0);
  EXPECT_EQ(value_failures, 0);
  // Every element had its claimed properties compared.
  EXPECT_GT(compared, result.elements.size() * 100);
}

// A page of viewport units, small fonts, line widths and media queries at
// 50%, 100% and 200%: the engine answers for the zoomed page as WebKit lays
// it out.
TEST_F(CssWebKitAgreementTest, ClaimedComputedValuesAgreeAtHalfWholeAndDoubleZoom) {
  ASSERT_NE(run_, nullptr) << *start_error_;
  for (double zoom : {0.5, 1.0, 2.0}) {
    SCOPED_TRACE("zoom " + std::to_string(zoom));
    const qv_css_agreement::PageResult result = run_->run("pages/zoom.html", zoom);
    ASSERT_TRUE(result.error.empty()) << result.error;
    int value_failures = 0;
    for (const auto& row : result.elements)
      for (std::size_t p = 0; p < result.properties.size(); ++p) {
        if (!row.compared[p] || row.ours[p] == row.theirs[p]) continue;
        if (++value_failures > 40) continue;
        ADD_FAILURE() << row.route << " " << result.properties[p] << ": engine \"" << row.ours[p]
                      << "\", WebKit \"" << row.theirs[p] << "\"";
      }
    EXPECT_EQ(value_failures, 0);
  }
  run_->run("pages/zoom.html", 1);
}

INSTANTIATE_TEST_SUITE_P(Pages, CssWebKitAgreementTest,
                         ::testing::ValuesIn(qv_css_agreement::fixture_pages()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                           std::string name = info.param.substr(info.param.rfind('/') + 1);
                           name = name.substr(0, name.find('.'));
                           for (char& c : name)
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           return name;
                         });

}  // namespace
