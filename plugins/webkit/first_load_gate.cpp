#include "plugins/webkit/first_load_gate.h"

#include <strings.h>

#include <utility>

namespace webkit_plugin {

bool first_load_gate::ask(const std::string& address) {
  // A script address runs in the page shown: WebKit begins no load for it.
  if (strncasecmp(address.c_str(), "javascript:", 11) == 0) return true;
  if (!asked_ || begun_) {
    asked_ = true;
    if (!held_.empty()) ++dropped_;
    held_.clear();
    return true;
  }
  if (!held_.empty()) ++dropped_;
  held_ = address;
  return false;
}

void first_load_gate::load_reported() {
  begun_ = true;
}

std::string first_load_gate::take_held() {
  return std::exchange(held_, std::string());
}

void first_load_gate::stop() {
  if (!held_.empty()) ++dropped_;
  held_.clear();
  if (!begun_) asked_ = false;
}

}  // namespace webkit_plugin
