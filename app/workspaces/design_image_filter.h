#pragma once

// The file filter of the design image pane's open dialog: one entry that
// offers every pattern the image decoders read, then one entry per decoder.
//
//   const wxString filter = BuildImageOpenFilter(GetImageImporterFilter(), "All supported files");
//   // "All supported files (*.bmp;*.png;...)|*.bmp;*.png;...|BMP file (*.bmp)|*.bmp|..."
//
// Filters are in the toolkit's file-dialog format: description and
// pattern list alternating, separated by "|", patterns by ";", and no
// trailing separator.
//
// User-interface thread (the image handlers are process-wide state of the
// toolkit).

#include <wx/string.h>

#include <vector>

// One decoder as the filter names it: its description and its patterns
// ("*.jpg").
struct CQVImageDecoderEntry {
  wxString description;
  std::vector<wxString> patterns;
};

// Makes sure every image handler the toolkit has is registered; once per
// process, later calls do nothing.
void EnsureImageHandlers();

// The decoders of the registered image handlers, in registration order:
// each handler's name with its extension and its other extensions as
// patterns.
std::vector<CQVImageDecoderEntry> GetImageDecoders();

// Per decoder "description (patterns)|patterns|", the patterns joined with
// ";", all concatenated (so the string ends in "|"); empty for no decoders.
wxString FormatImporterFilter(const std::vector<CQVImageDecoderEntry>& decoders);

// FormatImporterFilter of the registered handlers (EnsureImageHandlers
// first).
wxString GetImageImporterFilter();

// Every "*." pattern of an importer filter, in order of first appearance;
// a pattern runs from its "*." to the next ';', ')' or '|' or the end of
// the text, and one equal to an earlier pattern ignoring case is dropped.
std::vector<wxString> CollectFilterPatterns(const wxString& importerFilter);

// allLabel + " (L)|L|" + importerFilter, L being the collected patterns
// joined with ";", without the trailing "|".
wxString BuildImageOpenFilter(const wxString& importerFilter, const wxString& allLabel);
