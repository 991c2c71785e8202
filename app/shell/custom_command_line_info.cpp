/*
 * Reduces the arguments to one stored address, turning the name of an existing file into a file
 * URL and keeping other text unchanged.
 */
#include "app/shell/custom_command_line_info.h"

#include <sys/stat.h>

#include <wx/filefn.h>
#include <wx/filename.h>

#include "app/utl/module_text.h"
#include "app/utl/url_helpers.h"

namespace {

bool IsExistingFile(const wxString& path) {
  struct stat status;
  return ::stat(utl::ToUtf8(path).c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

}  // namespace

void CCustomCommandLineInfo::ParseCommandLine(int argc, const char* const* argv) {
  for (int i = 1; i < argc; ++i) {
    wxString argument = utl::FromUtf8(argv[i] != nullptr ? argv[i] : "");
    const bool flag = argument.StartsWith("-");
    if (flag) argument.erase(0, 1);
    ParseParam(argument, flag, i == argc - 1);
  }
}

void CCustomCommandLineInfo::ParseParam(const wxString& param, bool, bool) {
  // An argument of just "-" arrives empty and leaves parameter_ empty, so the next argument can
  // still be taken.
  if (!parameter_.empty()) return;
  if (param.empty() || !IsExistingFile(param)) {
    parameter_ = param;
    return;
  }
  wxFileName file(param);
  // Without the flags for environment variables and the tilde, "$" and "~" in a file name stay
  // literal.
  file.Normalize(wxPATH_NORM_DOTS | wxPATH_NORM_ABSOLUTE);
  utl::PathToFileUrl(parameter_, file.GetFullPath());
}
