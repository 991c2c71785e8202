/*
 * Remembers how many loads had begun at the last ask, so that a later load number tells an older
 * load's end from the awaited one's.
 */
#include "plugins/webkit/asked_load.h"

#include <strings.h>

#include <utility>

namespace webkit_plugin {

bool asked_load::ask(const std::string& address, unsigned loadsBegun) {
  // A script address runs in the page shown, which stays.
  if (strncasecmp(address.c_str(), "javascript:", 11) == 0) return false;
  holding_ = true;
  before_ = loadsBegun;
  return true;
}

void asked_load::committed(unsigned load) {
  if (load > before_) holding_ = false;
}

bool asked_load::finished(unsigned load) {
  if (load <= before_) return false;
  // A committed load has cleared the flag already, so its finish answers false.
  return std::exchange(holding_, false);
}

bool asked_load::stop() {
  return std::exchange(holding_, false);
}

}  // namespace webkit_plugin
