/*
 * Reads a page's bytes from a local file or through libcurl. ReadUrlContent picks the way: local
 * addresses go to ReadLocalFile, the others get a scheme, are percent-encoded and run as one
 * blocking transfer on a fresh easy handle. Meanwhile libcurl calls OnWrite and OnProgress, which
 * share a Transfer on the caller's stack that carries limits in and the reason for a stop out.
 */
#include "app/utl/url_content.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <mutex>

#include "app/utl/module_text.h"
#include "app/utl/url_helpers.h"

namespace utl {

namespace {

// Global set-up has to precede the first easy handle; call_once keeps threads that start reading
// together from running it twice.
void GlobalCurlInit() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Percent-encodes what libcurl must not see raw: bytes outside ASCII,
// controls and spaces.
std::string EncodeForTransfer(const std::string& address) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : address) {
    // "%" itself passes through, so an address that is already encoded is not encoded twice. The
    // byte 0xC3 becomes "%C3": 0xC3 >> 4 is 12, "C", and 0xC3 & 15 is 3.
    if (c <= 0x20 || c >= 0x7F) {
      out.push_back('%');
      out.push_back(kDigits[c >> 4]);
      out.push_back(kDigits[c & 15]);
    } else {
      out.push_back(static_cast<char>(c));
    }
  }
  return out;
}

// State of one network read. ReadUrlContent fills the first four members by position, so their
// order matters.
struct Transfer {
  CURL* easy;
  std::string* content;
  std::size_t received = 0;
  std::size_t max_bytes;
  bool zero_byte = false;
  bool too_large = false;
  bool only_status_ok = false;
  bool bad_status = false;
  // Null when the caller gave no cancel function; OnProgress is then not installed, so it can
  // dereference this unchecked.
  const std::function<bool()>* cancelled = nullptr;
};

int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  const Transfer& transfer = *static_cast<const Transfer*>(user);
  // A non-zero result makes libcurl abort the transfer.
  return (*transfer.cancelled)() ? 1 : 0;
}

// Returning less than length makes libcurl stop with a write error. The checks come before the
// append, so a refused piece adds nothing to content.
size_t OnWrite(char* data, size_t size, size_t count, void* user) {
  Transfer& transfer = *static_cast<Transfer*>(user);
  const std::size_t length = size * count;
  if (transfer.only_status_ok) {
    long status = 0;
    curl_easy_getinfo(transfer.easy, CURLINFO_RESPONSE_CODE, &status);
    if (status != 200) {
      transfer.bad_status = true;
      return 0;
    }
  }
  if (std::memchr(data, 0, length) != nullptr) {
    transfer.zero_byte = true;
    return 0;
  }
  // Counts the bytes that arrived, so a body without a declared length is bounded too. Exactly
  // max_bytes still passes.
  if (transfer.received + length > transfer.max_bytes) {
    transfer.too_large = true;
    return 0;
  }
  transfer.received += length;
  transfer.content->append(data, length);
  return length;
}

bool ReadLocalFile(const wxString& url, std::string& content) {
  wxString path;
  FileUrlToPath(path, url);
  const int fd = ::open(ToUtf8(path).c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat status;
  // Opening a directory read-only succeeds, so it has to be refused here.
  if (::fstat(fd, &status) != 0 || S_ISDIR(status.st_mode)) {
    ::close(fd);
    return false;
  }
  std::string bytes;
  char buffer[65536];
  bool ok = true;
  for (;;) {
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got < 0) {
      // A signal interrupted the read before any data came; it is simply repeated.
      if (errno == EINTR) continue;
      ok = false;
      break;
    }
    if (got == 0) break;
    bytes.append(buffer, static_cast<size_t>(got));
  }
  ::close(fd);
  if (!ok) return false;
  const size_t zero = bytes.find('\0');
  if (zero != std::string::npos) bytes.resize(zero);
  // Assigned only after the whole file was read, so a failure leaves content unchanged.
  content = std::move(bytes);
  return true;
}

}  // namespace

bool ReadUrlContent(const wxString& url, std::string& content, const UrlReadLimits& limits,
                    std::string* contentType) {
  if (contentType != nullptr) contentType->clear();
  if (url.empty()) return false;
  if (IsLocalFileUrl(url)) return ReadLocalFile(url, content);

  wxString address = url;
  EnsureUrlScheme(address);
  GlobalCurlInit();
  CURL* easy = curl_easy_init();
  if (easy == nullptr) return false;
  const std::string encoded = EncodeForTransfer(ToUtf8(address));
  Transfer transfer{easy, &content, 0, limits.max_bytes};
  transfer.only_status_ok = limits.only_status_ok;
  const char* protocols = limits.web_only ? "http,https" : "http,https,ftp,ftps";
  curl_easy_setopt(easy, CURLOPT_URL, encoded.c_str());
  curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, protocols);
  curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, protocols);
  curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 10L);
  // An empty string also overrides proxies set in environment variables.
  curl_easy_setopt(easy, CURLOPT_PROXY, "");
  // Keeps libcurl from using signals for timeouts, which would not suit a multi-threaded program.
  curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(limits.connect.count()));
  curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(limits.transfer.count()));
  curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(limits.max_bytes));
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, OnWrite);
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, &transfer);
  if (limits.cancelled) {
    transfer.cancelled = &limits.cancelled;
    curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, OnProgress);
    curl_easy_setopt(easy, CURLOPT_XFERINFODATA, &transfer);
    // Without this libcurl does not call the progress function.
    curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
  }
  const CURLcode result = curl_easy_perform(easy);
  long status = 0;
  curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
  const char* type = nullptr;
  // The type string belongs to the handle, so it is copied before the clean-up.
  if (contentType != nullptr && curl_easy_getinfo(easy, CURLINFO_CONTENT_TYPE, &type) == CURLE_OK &&
      type != nullptr)
    *contentType = type;
  curl_easy_cleanup(easy);
  // OnWrite sees the status only when body bytes arrive; a 404 without a body is caught here.
  if (limits.only_status_ok && status != 200) return false;
  return result == CURLE_OK && !transfer.zero_byte && !transfer.too_large && !transfer.bad_status;
}

}  // namespace utl
