#pragma once

// Reading and judging the update text the maker's site announces its newest
// build with: "<build>;<version text>;<download address>;" (anything after
// the third ';' ignored).
//
//   UpdateAnnouncement found;
//   if (CheckForUpdate(UpdateTextAddress(site), found) && found.newer) offer(found);
//
// Nothing here touches windows or the profile: CheckForUpdate blocks the
// calling thread (the update-check worker, or the About box's
// initialisation on the user-interface thread) for at most the limits'
// time, and every function runs on any thread.
//
// An answer is taken whole or refused whole. Refused: any status but 200;
// more than max_bytes (announced or streamed; the transfer stops at the
// cap); a zero byte; bytes that do not decode in the user's locale
// codeset; fewer than three ';'; a build number that does not fit 32 bits;
// a version text longer than 64 characters or holding a control character;
// a download address that is not an absolute http or https address of at
// most 2,048 printable ASCII characters without blanks or quotes. The
// download address is only ever opened in the desktop's browser, never
// fetched or run by the program.

#include <wx/string.h>

#include <chrono>
#include <cstddef>
#include <functional>
#include <string>

// The build number of this program; a larger announced build is newer.
constexpr int kRunningBuild = 7;
// The path of the update text under the maker's site.
constexpr char kUpdateTextPath[] = "/web/update.txt";

// Bounds of one update request: a dead or trickling server ends the check
// within connect + transfer at most, and the About box waits no longer.
struct UpdateFetchLimits {
  std::chrono::milliseconds connect{3000};
  std::chrono::milliseconds transfer{5000};
  std::size_t max_bytes = 4096;
};

// The program's limits: the defaults above, except that the environment
// variable QUENVAR_UPDATE_LIMIT_MS (a positive number of milliseconds, for
// the program's tests) replaces both time limits.
UpdateFetchLimits ProgramUpdateFetchLimits();

struct UpdateAnnouncement {
  int build = 0;
  wxString versionText;
  wxString downloadUrl;
  // build > kRunningBuild.
  bool newer = false;
};

// "<site>/web/update.txt" (trailing '/' of the site dropped); empty unless
// the site is an http or https address with a host.
wxString UpdateTextAddress(const wxString& site);

// The bytes decoded in the user's locale codeset; false when they hold a
// zero byte or any byte sequence that does not decode.
bool DecodeUpdateBytes(const std::string& bytes, wxString& text);

// Splits decoded text into the announcement; false (announcement
// unspecified) for fewer than three ';' or any field the rules above
// refuse. The build is the decimal number at the start of the first field
// (blanks skipped, an optional sign, digits up to the first other
// character; 0 when there is none).
bool SplitUpdateText(const wxString& text, UpdateAnnouncement& announcement);

// Whether the address may be offered: absolute http or https with a host,
// at most 2,048 characters, each printable ASCII other than blank, '"'
// and '\''.
bool IsAcceptableDownloadUrl(const wxString& address);

// Fetches the update text (http or https only, redirects too; no cookies,
// no cache, no compressed answers; only a 200 answer, at most max_bytes),
// decodes and splits it. cancelled, when set, is asked during the transfer
// from the calling thread; true aborts it at once. False for every refusal
// and failure; announcement is then left as it was.
bool CheckForUpdate(const wxString& url, UpdateAnnouncement& announcement,
                    const UpdateFetchLimits& limits = UpdateFetchLimits(),
                    const std::function<bool()>& cancelled = nullptr);
