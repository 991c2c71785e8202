/*
 * Turns the toolkit's list of image handlers into the wildcard string for a file dialog. Data
 * flows one way: handlers become decoder entries, the entries become a filter string, and that
 * string is parsed again for its patterns to build the leading entry that covers them all. The
 * handler list is process-wide, so registration has to come before it is read.
 */
#include "app/workspaces/design_image_filter.h"

#include <wx/image.h>
#include <wx/log.h>

void EnsureImageHandlers() {
  static const bool registered = [] {
    // Adding a handler of a type that is registered already (the program's
    // pictures register PNG on their own) keeps the first one and says so
    // in the debug log, which is no news here.
    wxLogNull quiet;
    wxInitAllImageHandlers();
    return true;
  }();
  (void)registered;
}

std::vector<CQVImageDecoderEntry> GetImageDecoders() {
  std::vector<CQVImageDecoderEntry> decoders;
  for (wxList::compatibility_iterator node = wxImage::GetHandlers().GetFirst(); node != nullptr;
       node = node->GetNext()) {
    const auto* handler = static_cast<const wxImageHandler*>(node->GetData());
    CQVImageDecoderEntry entry;
    entry.description = handler->GetName();
    if (!handler->GetExtension().empty()) entry.patterns.push_back("*." + handler->GetExtension());
    for (const wxString& extension : handler->GetAltExtensions()) entry.patterns.push_back("*." + extension);
    // A handler without extensions is left out, since it would produce an entry with an empty
    // pattern list.
    if (!entry.patterns.empty()) decoders.push_back(entry);
  }
  return decoders;
}

wxString FormatImporterFilter(const std::vector<CQVImageDecoderEntry>& decoders) {
  wxString filter;
  for (const CQVImageDecoderEntry& decoder : decoders) {
    wxString patterns;
    for (const wxString& pattern : decoder.patterns) {
      if (!patterns.empty()) patterns += ";";
      patterns += pattern;
    }
    filter += decoder.description + " (" + patterns + ")|" + patterns + "|";
  }
  return filter;
}

wxString GetImageImporterFilter() {
  EnsureImageHandlers();
  return FormatImporterFilter(GetImageDecoders());
}

std::vector<wxString> CollectFilterPatterns(const wxString& importerFilter) {
  std::vector<wxString> patterns;
  size_t from = 0;
  while ((from = importerFilter.find("*.", from)) != wxString::npos) {
    // Each pattern occurs twice in an entry: "BMP file (*.bmp)|*.bmp|" yields "*.bmp" once up to
    // ')' and once up to '|', and the second is dropped below.
    size_t end = importerFilter.find_first_of(";)|", from);
    if (end == wxString::npos) end = importerFilter.length();
    const wxString pattern = importerFilter.substr(from, end - from);
    bool seen = false;
    for (const wxString& kept : patterns) {
      if (kept.IsSameAs(pattern, false)) {
        seen = true;
        break;
      }
    }
    if (!seen) patterns.push_back(pattern);
    // Resuming at the delimiter skips nothing, and at the end of the text the next find returns
    // npos.
    from = end;
  }
  return patterns;
}

wxString BuildImageOpenFilter(const wxString& importerFilter, const wxString& allLabel) {
  wxString joined;
  for (const wxString& pattern : CollectFilterPatterns(importerFilter)) {
    if (!joined.empty()) joined += ";";
    joined += pattern;
  }
  wxString filter = allLabel + " (" + joined + ")|" + joined + "|" + importerFilter;
  if (filter.EndsWith("|")) filter.RemoveLast();
  return filter;
}
