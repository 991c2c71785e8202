#pragma once

// The program's command line: one optional parameter, the address the first
// workspace opens, or that a second start hands to the running instance.
//
//   CCustomCommandLineInfo info;
//   info.ParseCommandLine(argc, argv);
//   wxString address = info.GetParameter();   // empty without an argument
//
// Only the first argument counts: ParseParam keeps the first parameter it
// is given that is not empty and ignores the rest. The walk over the
// arguments removes one leading "-" first ("-x" gives "x"); a leading "/"
// is kept, since it starts an absolute path here. An argument that names an
// existing regular file, absolute or relative to the working directory,
// becomes that file's address (utl::PathToFileUrl of its absolute path,
// "." and ".." resolved without following links); any other text is kept as
// typed. Arguments are bytes read as UTF-8 (bytes that form no UTF-8 become
// U+FFFD). They are data: nothing here runs, expands or opens them (only
// stat looks at the file name).
//
// Threads: any.

#include <wx/string.h>

class CCustomCommandLineInfo {
 public:
  // Walks argv[1..argc-1] through ParseParam, a leading "-" removed.
  void ParseCommandLine(int argc, const char* const* argv);

  // Takes param as the parameter while none is stored; flag tells whether
  // a "-" was removed (not looked at); last whether it is the last argument.
  void ParseParam(const wxString& param, bool flag, bool last);

  // A copy of the parameter; empty when there was none.
  wxString GetParameter() const { return parameter_; }

 private:
  wxString parameter_;
};
