/*
 * Finds the engine's download limit among its debug settings by name, rewrites it in place as text
 * and as a byte count, and words the message for a failed load. The entry is looked up afresh on
 * each call; when it is absent, applying a limit does nothing and the limit's text is empty.
 */
#include "app/webtools/document_size_limit.h"

#include <algorithm>

#include "app/utl/module_text.h"
#include "halcyne/halcyne_event_listener.h"
#include "halcyne/settings.h"

const char kDocumentSizeLimitEntry[] = "DocumentSizeLimit";
const char kDocumentSizeLimitLabel[] = "Largest page the web tools read";

namespace {

// The engine's entry of its download size limit, or null.
settings::DebugEntry* LimitEntry() {
  for (settings::DebugEntry& entry : settings::get_debug_settings()) {
    if (entry.name == u"Download size limit") return &entry;
  }
  return nullptr;
}

}  // namespace

std::int32_t DocumentSizeLimit::Clamp(std::int32_t mib) {
  return std::clamp(mib, kMinimumMiB, kMaximumMiB);
}

void ApplyDocumentSizeLimit(std::int32_t mib) {
  settings::DebugEntry* entry = LimitEntry();
  if (entry == nullptr) return;
  mib = DocumentSizeLimit::Clamp(mib);
  entry->value.text = utl::ToUtf16As<tools::module_wstring>(wxString::Format("%d MiB", mib));
  entry->value.data.clear();
  // MiB to bytes: 8 becomes 8 << 20 = 8388608, and the maximum of 1024 becomes 1073741824.
  entry->value.number = static_cast<std::int64_t>(mib) << 20;
  // Called last, so that the handler sees the new text and number together.
  if (entry->on_change) entry->on_change(*entry);
}

wxString DocumentSizeLimitText() {
  const settings::DebugEntry* entry = LimitEntry();
  return entry != nullptr ? utl::ToWxString(entry->value.text) : wxString();
}

wxString LoadFailureText(const wxString& reason, const wxString& limit) {
  if (reason.empty() || reason == "Stopped") return wxString();
  // A substring test: the reason may carry other words around the engine's phrase.
  if (reason.Contains(halcyne::kLargerThanDownloadSizeLimit)) {
    return "The page was not read: it is larger than the web tools' limit of " + limit +
           ".\nTo read it, raise \"" + kDocumentSizeLimitLabel +
           "\" on the Workspace page of Options, then load the page again.";
  }
  return "The page was not read: " + reason;
}
