#pragma once

// Internal: downloads of pages and their resources from file:// and
// http(s):// addresses, with a size cap and time limits, cancellable from
// another thread.
//
// Only http://, https:// and file:// are loaded at all; redirects may lead to
// http(s):// only. A resource of a page (a style sheet) may come from
// file:// only when the page itself does.

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

namespace halcyne {
namespace detail {

struct FetchLimits {
  std::uint64_t max_bytes = 8u << 20;
  std::uint32_t total_ms = 30000;
  std::uint32_t connect_ms = 10000;
};

struct FetchResult {
  bool ok = false;
  bool refused = false;  // the address was not allowed (scheme or policy)
  std::string error;     // why it failed, for the user
  std::string bytes;
  std::string content_type;  // of the final response; empty for files
  std::string final_uri;     // after redirects
  long status = 0;           // HTTP status; 0 for files
};

// Lets another thread end a running fetch at once.
class FetchCancel {
 public:
  void cancel();
  bool cancelled() const { return cancelled_.load(); }
  // Used by fetch: the wake-up for the transfer in progress.
  void attach(void* multi);
  void detach();

 private:
  std::atomic<bool> cancelled_{false};
  std::mutex mutex_;
  void* multi_ = nullptr;
};

struct FetchCallbacks {
  std::function<void()> on_response;  // the address answered (once)
  std::function<void(std::uint64_t received, std::uint64_t total)> on_progress;  // total 0: unknown
};

// Lower-case scheme of an address ("http"), or empty when it has none.
std::string uri_scheme(const std::string& uri);

// Whether a resource at uri may be loaded for a page at page_uri.
bool may_load_resource(const std::string& uri, const std::string& page_uri);

// The file system path of a file:// address, or empty when it is not a
// local file address.
std::string file_uri_path(const std::string& uri);
// The file:// address of an absolute path.
std::string file_uri_from_path(const std::string& path);

// Loads uri (UTF-8). Never throws for a bad address or a failed transfer.
FetchResult fetch(const std::string& uri, const FetchLimits& limits, FetchCancel& cancel,
                  const FetchCallbacks& callbacks);

// Loads a resource of the page at page_uri; refused (with ok false) when
// may_load_resource says no.
FetchResult fetch_resource(const std::string& uri, const std::string& page_uri, const FetchLimits& limits,
                           FetchCancel& cancel);

}  // namespace detail
}  // namespace halcyne
