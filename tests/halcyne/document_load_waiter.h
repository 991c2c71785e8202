#pragma once
// A document of the document engine loaded in a test, waited for:
//
//   halcyne::HalcyneBrowser document;
//   ASSERT_EQ(qv_test::load_document(document, path), "finished");

#include <boost/make_shared.hpp>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>

#include "halcyne/halcyne_browser.h"
#include "tests/support/text.h"

namespace qv_test {

// Waits for the end of a document's load.
class document_load_waiter : public halcyne::HalcyneEventListener {
 public:
  void on_load_finished() override { end("finished"); }
  void on_load_failed(const tools::module_wstring& reason) override { end("failed " + narrow(reason)); }
  // "finished", "failed <reason>", or empty when nothing came within 20 s.
  std::string wait() {
    std::unique_lock<std::mutex> g(lock_);
    changed_.wait_for(g, std::chrono::seconds(20), [this] { return !outcome_.empty(); });
    return outcome_;
  }

 private:
  void end(const std::string& outcome) {
    std::lock_guard<std::mutex> g(lock_);
    outcome_ = outcome;
    changed_.notify_all();
  }
  std::mutex lock_;
  std::condition_variable changed_;
  std::string outcome_;
};

// Loads the file at path into document; the outcome as the waiter tells it.
inline std::string load_document(halcyne::HalcyneBrowser& document, const std::string& path) {
  auto waiter = boost::make_shared<document_load_waiter>();
  document.register_event_listener(waiter);
  document.load_uri(wide(path));
  return waiter->wait();
}

}  // namespace qv_test
