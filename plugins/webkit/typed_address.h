#pragma once

// The address WebKit loads for the text the program hands over, which is
// the address bar's text as typed. WebKit takes only whole URLs; the text of
// an address without a scheme is completed the way a user means it:
//
//   load_address("127.0.0.1:8765/a.html")  // "http://127.0.0.1:8765/a.html"
//   load_address("localhost")              // "http://localhost"
//   load_address("/home/me/page.html")     // "file:///home/me/page.html"
//   load_address("about:blank")            // unchanged
//
// Text that reads as host[:port] followed by nothing or by "/", "?" or "#"
// and the rest gets "http://" in front; a host is a name of letters, digits,
// "-", "_" and "." (an IPv4 address among them) or an IPv6 address in
// brackets, a port one to five digits. Text that starts with one "/" (an
// absolute path) gets "file://". Anything else, every address with a scheme
// among it, goes to WebKit unchanged. Empty text loads "about:blank".

#include <string>

namespace webkit_plugin {

std::string load_address(const std::string& typed);

}  // namespace webkit_plugin
