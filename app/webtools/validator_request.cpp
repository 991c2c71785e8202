/*
 * Turns a validator address and a page, or the page's URL, into the complete bytes of an HTTP/1.1
 * request; nothing is sent from here. ParseValidatorAddress comes first, because its normalized
 * host, port and path are pasted unchanged into the request line and headers of each builder. The
 * two POST builders choose a boundary absent from the page, assemble the multipart body and pass
 * both to UploadRequest, which can then state the exact length. The GET builder sends only the
 * page's URL, percent-encoded. For a file upload, the file name and media type can be derived from
 * the page's URL and the type it was served with.
 */
#include "app/webtools/validator_request.h"

#include <cctype>
#include <cstring>
#include <random>

#include "app/utl/module_text.h"

const char kDefaultValidatorAddress[] = "http://validator.w3.org";
const char kValidatorBoundary[] = "---------------------------20979020161015755898978594534";

namespace {

// Compares plain ASCII ranges instead of calling isalnum, so the locale cannot let a byte of a
// multibyte character through unescaped.
bool IsUnreserved(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
         c == '_' || c == '~';
}

// The line end written after the value belongs to the next delimiter, not to the value, so a page
// arrives byte for byte as given. The next append must therefore be another part or the closing
// delimiter.
void AppendField(std::string& body, const std::string& boundary, const char* name, const std::string& value) {
  body.append("--").append(boundary).append("\r\n");
  body.append("Content-Disposition: form-data; name=\"").append(name).append("\"\r\n\r\n");
  body.append(value).append("\r\n");
}

// The request line and head of an upload of body, then the body.
std::string UploadRequest(const std::string& body, const std::string& boundary,
                          const ValidatorService& service) {
  // The body must be finished before this call, since Content-Length is taken from its size. The
  // boundary must be the one used inside the body, without the two leading dashes that the
  // delimiter lines add.
  const std::string authority = service.Authority();
  std::string request;
  request.reserve(body.size() + 512);
  request.append("POST ").append(service.path).append("/check HTTP/1.1\r\n");
  request.append("Host: ").append(authority).append("\r\n");
  request.append("Accept: */*\r\n");
  request.append("Keep-alive: 115\r\n");
  request.append("Connection: keep-alive\r\n");
  request.append("Referer: http://").append(authority).append(service.path).append("/\r\n");
  request.append("Content-Type: multipart/form-data; boundary=").append(boundary).append("\r\n");
  request.append("Content-Length: ").append(std::to_string(body.size())).append("\r\n");
  request.append("\r\n");
  request.append(body);
  return request;
}

std::string LowerName(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// The path of an address: behind its scheme and authority, before its
// query and fragment.
std::string PathOf(const std::string& url) {
  // Cutting the query first keeps a slash inside it from being taken for a path separator:
  // "/a.html?next=/b" must give "/a.html", or the file name would come out as "b".
  std::string rest = url.substr(0, url.find_first_of("?#"));
  const std::size_t scheme = rest.find("://");
  if (scheme != std::string::npos) {
    rest = rest.substr(scheme + 3);
    // "file:///a" has an empty authority; other addresses a host.
    const std::size_t slash = rest.find('/');
    rest = slash == std::string::npos ? std::string() : rest.substr(slash);
  }
  return rest;
}

std::string PercentDecode(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Both hex digits are checked first, so stoi cannot throw here. A percent sign without two hex
    // digits behind it, as in "50%" or "%G1", is copied as it stands. Decoded output is not
    // scanned again: "%2541" ends as "%41".
    if (text[i] == '%' && i + 2 < text.size() &&
        std::isxdigit(static_cast<unsigned char>(text[i + 1])) != 0 &&
        std::isxdigit(static_cast<unsigned char>(text[i + 2])) != 0) {
      out.push_back(static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16)));
      i += 2;
    } else {
      out.push_back(text[i]);
    }
  }
  return out;
}

bool IsToken(const std::string& text) {
  if (text.empty()) return false;
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    // The test for bytes up to the space must come before strchr, which would also match a zero
    // byte against the string's terminator.
    if (byte <= ' ' || byte >= 0x7F || std::strchr("()<>@,;:\\\"/[]?={}", c) != nullptr) return false;
  }
  return true;
}

// "type/subtype" with optional parameters, all printable ASCII.
bool IsPlainMediaType(const std::string& value) {
  // The whole value is checked, parameters included, because it is later written into a header
  // line where a line break would start a new header. An empty value passes this loop but fails
  // below for want of a slash.
  for (char c : value) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < ' ' || byte >= 0x7F) return false;
  }
  const std::string type = value.substr(0, value.find(';'));
  std::size_t first = 0;
  std::size_t last = type.size();
  while (first < last && type[first] == ' ') ++first;
  while (last > first && type[last - 1] == ' ') --last;
  const std::string bare = type.substr(first, last - first);
  const std::size_t slash = bare.find('/');
  // Splitting at the first slash is enough: in "a/b/c" the rest is "b/c", and IsToken rejects the
  // second slash.
  return slash != std::string::npos && IsToken(bare.substr(0, slash)) && IsToken(bare.substr(slash + 1));
}

}  // namespace

std::string ValidatorService::Authority() const {
  // The host is stored without brackets, so a colon in it marks an IPv6 address and they are put
  // back: host "::1" with port "8080" gives "[::1]:8080".
  const std::string name = host.find(':') != std::string::npos ? "[" + host + "]" : host;
  return port == "80" ? name : name + ":" + port;
}

// The service is assigned only after the last check, so a false return leaves the caller's values
// untouched.
bool ParseValidatorAddress(const wxString& address, ValidatorService& service) {
  std::string text = utl::ToUtf8(address);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.pop_back();
  std::size_t start = 0;
  while (start < text.size() && (text[start] == ' ' || text[start] == '\t')) ++start;
  text = text.substr(start);
  const std::size_t scheme = text.find("://");
  if (scheme != std::string::npos) {
    std::string name = text.substr(0, scheme);
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (name != "http") return false;
    text = text.substr(scheme + 3);
  }
  for (char c : text) {
    // Host and path go into the request as they are. A space or control character would break the
    // request line, and a "?" or "#" would cut off the "/check" appended to the path.
    if (static_cast<unsigned char>(c) <= ' ' || c == '?' || c == '#' || c == '\\' || c == '@') return false;
  }
  const std::size_t slash = text.find('/');
  const std::string authority = text.substr(0, slash);
  // Trailing slashes are dropped because the builders append "/check" themselves: "/w3c/" becomes
  // "/w3c", and a lone "/" becomes empty.
  std::string path = slash == std::string::npos ? std::string() : text.substr(slash);
  while (!path.empty() && path.back() == '/') path.pop_back();
  std::string host = authority;
  std::string port = "80";
  std::size_t colon = std::string::npos;
  // Colons inside brackets belong to the address, so the port is looked for only behind the
  // closing one. Without brackets the first colon starts the port, which makes a bare "::1" fail
  // at the digit check.
  if (!authority.empty() && authority[0] == '[') {
    const std::size_t close = authority.find(']');
    if (close == std::string::npos) return false;
    host = authority.substr(1, close - 1);
    if (close + 1 < authority.size()) {
      if (authority[close + 1] != ':') return false;
      colon = close + 1;
    }
  } else {
    colon = authority.find(':');
    if (colon != std::string::npos) host = authority.substr(0, colon);
  }
  if (colon != std::string::npos) {
    port = authority.substr(colon + 1);
    // At most five digits keeps the number below 100000, so it cannot overflow a long before the
    // range check.
    if (port.empty() || port.size() > 5) return false;
    long number = 0;
    for (char c : port) {
      if (c < '0' || c > '9') return false;
      number = number * 10 + (c - '0');
    }
    if (number < 1 || number > 65535) return false;
    // Rewriting the number drops leading zeros: "0080" becomes "80", which Authority recognizes as
    // the default port and leaves out.
    port = std::to_string(number);
  }
  if (host.empty()) return false;
  service.host = host;
  service.port = port;
  service.path = path;
  return true;
}

std::string PercentEncodeQueryValue(const wxString& text) {
  static const char kHex[] = "0123456789ABCDEF";
  const std::string bytes = utl::ToUtf8(text);
  std::string out;
  out.reserve(bytes.size() * 3);
  for (char c : bytes) {
    // The unsigned copy matters for the shift below, as a negative char would give a negative
    // index into kHex. A two-byte character such as U+00E9 becomes "%C3%A9".
    const auto byte = static_cast<unsigned char>(c);
    if (IsUnreserved(byte)) {
      out.push_back(c);
    } else {
      out.push_back('%');
      out.push_back(kHex[byte >> 4]);
      out.push_back(kHex[byte & 0x0F]);
    }
  }
  return out;
}

std::string ChooseValidatorBoundary(const std::string& page) {
  std::string boundary = kValidatorBoundary;
  // The usual boundary is kept unless the page contains it, since a delimiter inside the page
  // would end its part early.
  if (page.find(boundary) == std::string::npos) return boundary;
  std::random_device seed;
  std::mt19937 random(seed());
  std::uniform_int_distribution<int> digit(0, 9);
  // Each digit makes the boundary longer; a page cannot hold one longer
  // than itself, so this ends.
  while (page.find(boundary) != std::string::npos) boundary.push_back(static_cast<char>('0' + digit(random)));
  return boundary;
}

std::string BuildValidatorPostRequest(const std::string& page, const ValidatorService& service) {
  const std::string boundary = ChooseValidatorBoundary(page);
  std::string body;
  body.reserve(page.size() + 1024);
  AppendField(body, boundary, "fragment", page);
  AppendField(body, boundary, "prefill", "0");
  AppendField(body, boundary, "doctype", "Inline");
  AppendField(body, boundary, "prefill_doctype", "html401");
  AppendField(body, boundary, "group", "0");
  // The two dashes behind the boundary mark the end of the body; without them the receiver would
  // expect another part.
  body.append("--").append(boundary).append("--\r\n");
  return UploadRequest(body, boundary, service);
}

std::string BuildValidatorFileRequest(const std::string& page, const std::string& fileName,
                                      const std::string& contentType, const ValidatorService& service) {
  const std::string boundary = ChooseValidatorBoundary(page);
  std::string body;
  body.reserve(page.size() + 1024);
  body.append("--").append(boundary).append("\r\n");
  body.append("Content-Disposition: form-data; name=\"uploaded_file\"; filename=\"")
      .append(fileName)
      .append("\"\r\n");
  // The type and the file name are written unescaped, so neither may contain a line break, nor the
  // name a double quote. ValidatorUploadContentType and ValidatorUploadFileName return values that
  // meet this.
  body.append("Content-Type: ").append(contentType).append("\r\n\r\n");
  body.append(page).append("\r\n");
  AppendField(body, boundary, "charset", "(detect automatically)");
  AppendField(body, boundary, "doctype", "Inline");
  AppendField(body, boundary, "group", "0");
  body.append("--").append(boundary).append("--\r\n");
  return UploadRequest(body, boundary, service);
}

std::string ValidatorUploadFileName(const wxString& url) {
  const std::string path = PathOf(utl::ToUtf8(url));
  std::string name =
      PercentDecode(path.substr(path.rfind('/') == std::string::npos ? 0 : path.rfind('/') + 1));
  // Runs after decoding so that an escaped "%22" or "%0A" is caught too; either would otherwise
  // end the quoted name or the header line. Bytes from 0x80 up are kept, so UTF-8 names survive.
  for (char& c : name) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < ' ' || byte == 0x7F || c == '"' || c == '\\') c = '_';
  }
  // An address ending in a slash, or one with a host and no path, leaves no name.
  return name.empty() ? std::string("index.html") : name;
}

std::string ValidatorUploadContentType(const wxString& url, const std::string& served) {
  // A well-formed served type wins and is returned with its parameters, such as a charset. Only
  // without one does the extension decide, compared in lower case, with "text/html" for anything
  // unlisted.
  if (IsPlainMediaType(served)) return served;
  const std::string name = LowerName(ValidatorUploadFileName(url));
  const std::size_t dot = name.rfind('.');
  const std::string extension = dot == std::string::npos ? std::string() : name.substr(dot + 1);
  if (extension == "xhtml" || extension == "xht") return "application/xhtml+xml";
  if (extension == "svg") return "image/svg+xml";
  if (extension == "xml") return "application/xml";
  return "text/html";
}

std::string BuildValidatorGetRequest(const wxString& url, const ValidatorService& service) {
  std::string request;
  // Encoding the URL keeps its own "&", "#" and "?" inside the uri value: "a?b&c" is sent as
  // "a%3Fb%26c".
  request.append("GET ").append(service.path).append("/check?uri=").append(PercentEncodeQueryValue(url));
  request.append(" HTTP/1.1\r\n");
  request.append("Host: ").append(service.Authority()).append("\r\n");
  request.append("Accept: */*\r\n");
  // Asks the server to close after replying, unlike the uploads, which ask to keep the connection
  // open.
  request.append("Connection: close\r\n\r\n");
  return request;
}
