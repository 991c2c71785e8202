/*
 * Keeps a newest-first address list in which adding an address again moves it to the front.
 */
#include "app/controls/address_bar_history.h"

#include <iterator>

#include "app/utl/url_helpers.h"

CQVAddressBarHistory::~CQVAddressBarHistory() {
  Clear();
}

void CQVAddressBarHistory::Add(const wxString& url) {
  entries_.push_front(utl::LowerSchemeAndHost(url));
  const wxString& added = entries_.front();
  // Starts at the second node, so the new entry never matches itself.
  for (auto it = std::next(entries_.begin()); it != entries_.end(); ++it) {
    if (*it == added) {
      entries_.erase(it);
      break;
    }
  }
  if (entries_.size() > kMaxEntries) entries_.pop_back();
}

void CQVAddressBarHistory::Clear() {
  entries_.clear();
}
