#include "plugins/webkit/first_load_gate.h"

#include <utility>

namespace webkit_plugin {

bool first_load_gate::ask(const std::string& address) {
  if (!asked_ || begun_) {
    asked_ = true;
    held_.clear();
    return true;
  }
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
  held_.clear();
  if (!begun_) asked_ = false;
}

}  // namespace webkit_plugin
