/*
 * Reads page files from the source tree and turns node trees into flat lists, single matches and
 * short strings that a test can compare. Both finders search the list from all_nodes, so they
 * return the first match in document order, or null when nothing matches. FakeTarget answers from
 * the two values given at construction and counts the questions. One mutex guards its counters and
 * hook, so questions may come from several threads.
 */
#pragma once

// Helpers shared by the document engine's tests: fixtures, fake condition
// targets and tree walks.

#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "halcyne/html/condition_target.h"
#include "halcyne/html/html_node.h"
#include "tests/support/text.h"
#include "tools/utf_conversion.h"

namespace halcyne_test {

inline std::string fixture_path(const std::string& name) {
  return std::string(QV_TEST_SOURCE_DIR) + "/halcyne/fixtures/" + name;
}

inline std::string read_file(const std::string& path) {
  // Binary mode keeps the line ends as stored. A path that can't be opened yields an empty string,
  // not an error.
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

inline std::string read_fixture(const std::string& name) {
  return read_file(fixture_path(name));
}

// The shared text helpers (tests/support/text.h) under this folder's names.
using qv_test::wide;

// Every node below and including root, in document order.
inline std::vector<const html::HtmlNode*> all_nodes(const html::HtmlNode* root) {
  std::vector<const html::HtmlNode*> out;
  std::vector<const html::HtmlNode*> stack{root};
  while (!stack.empty()) {
    const html::HtmlNode* node = stack.back();
    stack.pop_back();
    if (node == nullptr) continue;
    out.push_back(node);
    // Pushed last to first, so the first child is popped first: children a, b go on as b, a, and
    // a's whole subtree comes out before b. The explicit stack also keeps deep trees from using up
    // the call stack.
    for (auto it = node->children().rbegin(); it != node->children().rend(); ++it) stack.push_back(*it);
  }
  return out;
}

inline const html::HtmlNode* find_by_id(const html::HtmlNode* root, const std::string& id) {
  for (const html::HtmlNode* node : all_nodes(root)) {
    if (node->kind() != html::node_kind::element) continue;
    const tools::module_wstring* value = node->attribute(u"id");
    if (value != nullptr && qv_test::narrow(*value) == id) return node;
  }
  return nullptr;
}

inline const html::HtmlNode* find_by_name(const html::HtmlNode* root, const std::string& name) {
  for (const html::HtmlNode* node : all_nodes(root))
    if (node->kind() == html::node_kind::element && qv_test::narrow(node->name()) == name) return node;
  return nullptr;
}

// Kinds and names of a node's children, as "kind:name" texts.
inline std::vector<std::string> child_summary(const html::HtmlNode* node) {
  std::vector<std::string> out;
  for (const html::HtmlNode* child : node->children()) {
    // A comment has an empty name and an element may add its id, as in "3:" and "1:p#first".
    std::string entry = std::to_string(child->kind()) + ":" + qv_test::narrow(child->name());
    if (child->kind() == html::node_kind::element) {
      if (const tools::module_wstring* id = child->attribute(u"id")) entry += "#" + qv_test::narrow(*id);
    }
    out.push_back(entry);
  }
  return out;
}

// A target that answers like an engine with or without conditional comments
// and counts what it is asked.
class FakeTarget : public html::ConditionTargetBase {
 public:
  FakeTarget(bool supports, float version) : supports_(supports), version_(version) {}

  bool evaluate(const tools::module_wstring& name, float* value) override {
    std::lock_guard<std::mutex> lock(mutex_);
    ++asked_[qv_test::narrow(name)];
    // Runs with the mutex held and after the count, so a hook that calls asked() or
    // set_before_answer() on this target would lock a mutex its thread already owns.
    if (before_answer_) before_answer_();
    if (name == u"supports_ie_conditional_comments") {
      *value = supports_ ? 1.0f : 0.0f;
      return true;
    }
    if (name == u"IE") {
      *value = version_;
      return true;
    }
    // Other names are counted too, but value is left unwritten.
    return false;
  }

  std::map<std::string, int> asked() {
    std::lock_guard<std::mutex> lock(mutex_);
    return asked_;
  }
  void set_before_answer(std::function<void()> hook) {
    std::lock_guard<std::mutex> lock(mutex_);
    before_answer_ = std::move(hook);
  }

 private:
  std::mutex mutex_;
  bool supports_;
  float version_;
  std::map<std::string, int> asked_;
  std::function<void()> before_answer_;
};

}  // namespace halcyne_test
