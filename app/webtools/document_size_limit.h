#pragma once

// The largest page the web tools' background document reads, and what the
// HTML tab says when it could not read a page.
//
// The limit is the user's: "DocumentSizeLimit" in the profile's
// "Settings\WebTool", in MiB (kMinimumMiB to kMaximumMiB, kDefaultMiB when
// absent), set on the Workspace page of Options under the name
// kDocumentSizeLimitLabel, and given to the document engine as its
// "Download size limit" at start-up and whenever the page applies it.
//
//   ApplyDocumentSizeLimit(profile.GetProfileInt(kValidatorSettingsSection,
//                                                kDocumentSizeLimitEntry, kDefaultMiB));
//   tree->ShowText(LoadFailureText(reason, DocumentSizeLimitText()));
//
// User-interface thread only, as the engine's settings are.

#include <wx/string.h>

#include <cstdint>

extern const char kDocumentSizeLimitEntry[];
// The setting's name where the user changes it.
extern const char kDocumentSizeLimitLabel[];

struct DocumentSizeLimit {
  static constexpr std::int32_t kDefaultMiB = 8;
  static constexpr std::int32_t kMinimumMiB = 1;
  static constexpr std::int32_t kMaximumMiB = 1024;
  // A stored value brought into the allowed range.
  static std::int32_t Clamp(std::int32_t mib);
};

// The engine reads pages up to mib (clamped) MiB from its next load on.
void ApplyDocumentSizeLimit(std::int32_t mib);
// The engine's limit as it words it ("8 MiB").
wxString DocumentSizeLimitText();

// What the tree shows for a load that failed with the engine's reason: for
// a page over the limit, that it was not read and why, and on a second line
// which setting raises the limit; for another reason, that reason; for a
// load stopped (a newer one, the user), nothing.
wxString LoadFailureText(const wxString& reason, const wxString& limit);
