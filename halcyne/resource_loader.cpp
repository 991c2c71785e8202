/*
 * Loads the bytes behind a file or http(s) address into memory under a size cap. fetch picks the
 * route by scheme; fetch_resource first asks may_load_resource whether the page may reach the
 * address. fetch_http drives one libcurl transfer on the calling thread, and its callbacks share a
 * Transfer that points back at the result being filled. FetchCancel carries a stop request from
 * another thread: it is attached while the transfer's multi handle lives and must be detached
 * before that handle is freed.
 */
#include "halcyne/resource_loader.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstring>
#include <mutex>

#include "halcyne/halcyne_event_listener.h"
#include "qv_version.h"

namespace halcyne {
namespace detail {

namespace {

void global_curl_init() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Percent-encodes what libcurl must not see raw: bytes outside ASCII,
// controls and spaces.
std::string encode_for_transfer(const std::string& uri) {
  // A '%' is passed through, so escapes already in the address are not encoded twice. The byte
  // 0xC3 gives digits[12] and digits[3], "%C3"; reading it as unsigned keeps the shifted index
  // within 0 to 15.
  static const char digits[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : uri) {
    if (c <= 0x20 || c >= 0x7F) {
      out.push_back('%');
      out.push_back(digits[c >> 4]);
      out.push_back(digits[c & 15]);
    } else {
      out.push_back(static_cast<char>(c));
    }
  }
  return out;
}

// State shared by the libcurl callbacks of one transfer. Its pointers refer to locals and
// arguments of fetch_http, which fills it by position, so the field order matters.
struct Transfer {
  std::string* bytes;
  std::uint64_t max_bytes;
  bool too_large = false;
  bool answered = false;
  const FetchCallbacks* callbacks;
  FetchCancel* cancel;
};

void report_answer(Transfer& transfer) {
  if (!transfer.answered) {
    transfer.answered = true;
    if (transfer.callbacks->on_response) transfer.callbacks->on_response();
  }
}

// Takes one piece of the body. Returning fewer bytes than were offered makes libcurl end the
// transfer with a write error, and too_large lets fetch_http name the real cause. A body of
// exactly max_bytes still passes.
size_t on_write(char* data, size_t size, size_t count, void* user) {
  Transfer& transfer = *static_cast<Transfer*>(user);
  std::size_t n = size * count;
  if (transfer.bytes->size() + n > transfer.max_bytes) {
    transfer.too_large = true;
    return 0;
  }
  report_answer(transfer);
  transfer.bytes->append(data, n);
  return n;
}

int on_transfer_info(void* user, curl_off_t total, curl_off_t now, curl_off_t, curl_off_t) {
  Transfer& transfer = *static_cast<Transfer*>(user);
  // A nonzero return makes libcurl abort the transfer, which catches a stop request while
  // curl_multi_perform is still busy.
  if (transfer.cancel->cancelled()) return 1;
  if (transfer.callbacks->on_progress)
    transfer.callbacks->on_progress(static_cast<std::uint64_t>(now), static_cast<std::uint64_t>(total));
  return 0;
}

FetchResult fail(const std::string& error, bool refused = false) {
  FetchResult result;
  result.error = error;
  result.refused = refused;
  return result;
}

FetchResult fetch_file(const std::string& uri, const FetchLimits& limits, FetchCancel& cancel,
                       const FetchCallbacks& callbacks) {
  std::string path = file_uri_path(uri);
  if (path.empty()) return fail("Not a local file address: " + uri, true);
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return fail("Cannot open " + path + ": " + std::strerror(errno));
  // The checks use the open descriptor rather than the path, so they describe the very file that
  // is read below.
  struct stat info;
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    return fail("Not a file: " + path);
  }
  if (static_cast<std::uint64_t>(info.st_size) > limits.max_bytes) {
    ::close(fd);
    return fail(std::string("The file is ") + kLargerThanDownloadSizeLimit + ": " + path);
  }
  if (callbacks.on_response) callbacks.on_response();
  FetchResult result;
  result.final_uri = uri;
  char buffer[65536];
  while (true) {
    if (cancel.cancelled()) {
      ::close(fd);
      return fail("Stopped");
    }
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      int error = errno;
      ::close(fd);
      return fail("Cannot read " + path + ": " + std::strerror(error));
    }
    if (n == 0) break;
    // The file may have grown since fstat, so the cap is applied again to what was actually read.
    if (result.bytes.size() + static_cast<std::size_t>(n) > limits.max_bytes) {
      ::close(fd);
      return fail(std::string("The file is ") + kLargerThanDownloadSizeLimit + ": " + path);
    }
    result.bytes.append(buffer, static_cast<std::size_t>(n));
    if (callbacks.on_progress)
      callbacks.on_progress(result.bytes.size(), static_cast<std::uint64_t>(info.st_size));
  }
  ::close(fd);
  result.ok = true;
  return result;
}

FetchResult fetch_http(const std::string& uri, const FetchLimits& limits, FetchCancel& cancel,
                       const FetchCallbacks& callbacks) {
  global_curl_init();
  FetchResult result;
  CURL* easy = curl_easy_init();
  CURLM* multi = curl_multi_init();
  if (easy == nullptr || multi == nullptr) {
    if (easy != nullptr) curl_easy_cleanup(easy);
    if (multi != nullptr) curl_multi_cleanup(multi);
    return fail("The network library could not start a transfer");
  }
  std::string address = encode_for_transfer(uri);
  Transfer transfer{&result.bytes, limits.max_bytes, false, false, &callbacks, &cancel};
  char error_text[CURL_ERROR_SIZE] = {0};
  curl_easy_setopt(easy, CURLOPT_URL, address.c_str());
  curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
  // A redirect is followed inside libcurl and does not pass through fetch again, so the scheme
  // rule has to be set here as well.
  curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 10L);
  curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(limits.connect_ms));
  curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(limits.total_ms));
  curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(limits.max_bytes));
  curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "");
  curl_easy_setopt(easy, CURLOPT_USERAGENT, "Quenvar/" QV_VERSION);
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, on_write);
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, &transfer);
  curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, on_transfer_info);
  curl_easy_setopt(easy, CURLOPT_XFERINFODATA, &transfer);
  curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, error_text);
  curl_multi_add_handle(multi, easy);
  // From here cancel() can wake the poll below. A stop requested earlier finds no handle to wake
  // but has set the flag, which the loop checks before it polls.
  cancel.attach(multi);

  CURLcode code = CURLE_OK;
  bool done = false;
  while (!done) {
    int running = 0;
    CURLMcode multi_code = curl_multi_perform(multi, &running);
    if (multi_code != CURLM_OK) {
      code = CURLE_FAILED_INIT;
      break;
    }
    int left = 0;
    while (CURLMsg* message = curl_multi_info_read(multi, &left))
      if (message->msg == CURLMSG_DONE && message->easy_handle == easy) {
        code = message->data.result;
        done = true;
      }
    if (done) break;
    if (cancel.cancelled()) {
      code = CURLE_ABORTED_BY_CALLBACK;
      break;
    }
    // Waits for network activity or a wake-up, at most 100 ms, so the flag is looked at regularly
    // even without either.
    curl_multi_poll(multi, nullptr, 0, 100, nullptr);
  }
  // Must come before curl_multi_cleanup, or cancel() could wake a freed handle. detach takes the
  // same mutex as cancel(), so it waits for a wake-up under way.
  cancel.detach();

  if (code == CURLE_OK) {
    // An empty body does not reach report_answer through on_write, so the answer is reported here;
    // otherwise this does nothing.
    report_answer(transfer);
    char* type = nullptr;
    if (curl_easy_getinfo(easy, CURLINFO_CONTENT_TYPE, &type) == CURLE_OK && type != nullptr)
      result.content_type = type;
    char* effective = nullptr;
    if (curl_easy_getinfo(easy, CURLINFO_EFFECTIVE_URL, &effective) == CURLE_OK && effective != nullptr)
      result.final_uri = effective;
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &result.status);
    // ok means that the transfer completed. A 404 page also arrives here with ok true, and status
    // tells it apart.
    result.ok = true;
  } else if (cancel.cancelled()) {
    // Tested before the other causes, because a stop would otherwise show up as libcurl's own
    // abort message.
    result.error = "Stopped";
  } else if (transfer.too_large || code == CURLE_FILESIZE_EXCEEDED) {
    result.error = std::string("The page is ") + kLargerThanDownloadSizeLimit;
  } else if (code == CURLE_UNSUPPORTED_PROTOCOL) {
    result.refused = true;
    result.error =
        std::string("Address not allowed: ") + (error_text[0] != 0 ? error_text : curl_easy_strerror(code));
  } else {
    result.error = error_text[0] != 0 ? error_text : curl_easy_strerror(code);
  }
  if (!result.ok) result.bytes.clear();
  curl_multi_remove_handle(multi, easy);
  curl_easy_cleanup(easy);
  curl_multi_cleanup(multi);
  return result;
}

}  // namespace

// Sets the flag before waking the transfer, so the woken loop sees it. The flag is not reset, so a
// new fetch after a stop needs a new object.
void FetchCancel::cancel() {
  cancelled_ = true;
  std::lock_guard<std::mutex> lock(mutex_);
  if (multi_ != nullptr) curl_multi_wakeup(static_cast<CURLM*>(multi_));
}

void FetchCancel::attach(void* multi) {
  std::lock_guard<std::mutex> lock(mutex_);
  multi_ = multi;
}

void FetchCancel::detach() {
  std::lock_guard<std::mutex> lock(mutex_);
  multi_ = nullptr;
}

std::string uri_scheme(const std::string& uri) {
  std::size_t i = 0;
  if (uri.empty() || !std::isalpha(static_cast<unsigned char>(uri[0]))) return std::string();
  while (i < uri.size() && (std::isalnum(static_cast<unsigned char>(uri[i])) || uri[i] == '+' ||
                            uri[i] == '-' || uri[i] == '.'))
    ++i;
  if (i >= uri.size() || uri[i] != ':') return std::string();
  std::string scheme = uri.substr(0, i);
  for (char& c : scheme) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return scheme;
}

bool may_load_resource(const std::string& uri, const std::string& page_uri) {
  std::string scheme = uri_scheme(uri);
  if (scheme == "http" || scheme == "https") return true;
  if (scheme == "file") return uri_scheme(page_uri) == "file";
  return false;
}

std::string file_uri_path(const std::string& uri) {
  if (uri_scheme(uri) != "file") return std::string();
  std::string rest = uri.substr(5);
  if (rest.compare(0, 2, "//") == 0) {
    rest = rest.substr(2);
    std::size_t slash = rest.find('/');
    if (slash == std::string::npos) return std::string();
    std::string host = rest.substr(0, slash);
    for (char& c : host) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (!host.empty() && host != "localhost") return std::string();
    rest = rest.substr(slash);
  }
  if (rest.empty() || rest[0] != '/') return std::string();
  // Cut before decoding, so that an escaped %3F or %23 stays part of the file name.
  std::size_t cut = rest.find_first_of("?#");
  if (cut != std::string::npos) rest.resize(cut);
  std::string path;
  for (std::size_t i = 0; i < rest.size(); ++i) {
    if (rest[i] == '%' && i + 2 < rest.size() + 0 && hex_value(rest[i + 1]) >= 0 &&
        hex_value(rest[i + 2]) >= 0) {
      char c = static_cast<char>(hex_value(rest[i + 1]) * 16 + hex_value(rest[i + 2]));
      // A zero byte would end the path early at open, which takes a C string, and so name a
      // different file.
      if (c == '\0') return std::string();
      path.push_back(c);
      i += 2;
    } else {
      path.push_back(rest[i]);
    }
  }
  return path;
}

std::string file_uri_from_path(const std::string& path) {
  static const char digits[] = "0123456789ABCDEF";
  std::string out = "file://";
  for (unsigned char c : path) {
    if (std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
      out.push_back(static_cast<char>(c));
    } else {
      out.push_back('%');
      out.push_back(digits[c >> 4]);
      out.push_back(digits[c & 15]);
    }
  }
  return out;
}

FetchResult fetch(const std::string& uri, const FetchLimits& limits, FetchCancel& cancel,
                  const FetchCallbacks& callbacks) {
  std::string scheme = uri_scheme(uri);
  if (scheme == "file") return fetch_file(uri, limits, cancel, callbacks);
  if (scheme == "http" || scheme == "https") return fetch_http(uri, limits, cancel, callbacks);
  return fail("Address not allowed: " + uri, true);
}

// The page rule is checked for the first address only; redirects stay within http(s), which
// may_load_resource allows for any page.
FetchResult fetch_resource(const std::string& uri, const std::string& page_uri, const FetchLimits& limits,
                           FetchCancel& cancel) {
  if (!may_load_resource(uri, page_uri)) return fail("Address not allowed for this page: " + uri, true);
  return fetch(uri, limits, cancel, FetchCallbacks());
}

}  // namespace detail
}  // namespace halcyne
