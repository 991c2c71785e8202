/*
 * A vector of addresses with a cursor that Back and Forward move and Add advances.
 */
#include "app/workspaces/url_history.h"

#include "app/utl/url_helpers.h"

void CQVUrlHistory::Add(const wxString& url) {
  const std::int32_t next = index_ + 1;
  // At index 0 of three entries next is 1: two entries go and the push lands at 1.
  TruncateAt(static_cast<std::size_t>(next));
  entries_.push_back(utl::LowerSchemeAndHost(url));
  index_ = next;
}

wxString CQVUrlHistory::Back() {
  if (index_ <= 0) return wxString();
  --index_;
  return entries_[static_cast<std::size_t>(index_)];
}

wxString CQVUrlHistory::Forward() {
  if (index_ + 1 >= static_cast<std::int32_t>(entries_.size())) return wxString();
  ++index_;
  return entries_[static_cast<std::size_t>(index_)];
}

void CQVUrlHistory::TruncateAt(std::size_t count) {
  entries_.resize(count);
}
