/*
 * Turns a picture id into a file path and loads the PNG anew on each call, without a cache. The
 * folder is a process-wide string; while it is empty, the path beside the executable is used.
 */
#include "app/controls/resource_images.h"

#include <wx/filename.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/stdpaths.h>

namespace {

wxString& Override() {
  static wxString folder;
  return folder;
}

}  // namespace

void SetResourceFolder(const wxString& folder) {
  Override() = folder;
}

wxString GetResourceFolder() {
  if (!Override().empty()) return Override();
  const wxFileName program(wxStandardPaths::Get().GetExecutablePath());
  return program.GetPathWithSep() + "data";
}

wxBitmap LoadResourceBitmap(unsigned int id, const wxSize& size) {
  const wxString path = GetResourceFolder() + wxFILE_SEP_PATH + wxString::Format("%u.png", id);
  if (!wxFileExists(path)) return wxBitmap();
  // Loading as PNG fails without a registered handler; wxImage owns the one added here, so later
  // calls find it.
  if (wxImage::FindHandler(wxBITMAP_TYPE_PNG) == nullptr) wxImage::AddHandler(new wxPNGHandler);
  wxImage image;
  {
    wxLogNull quiet;  // an unreadable file is no message to the user
    if (!image.LoadFile(path, wxBITMAP_TYPE_PNG)) return wxBitmap();
  }
  // Scales to exactly this size without keeping proportions: a 32 by 16 picture asked for at 15 by
  // 15 is squeezed.
  if (size != wxDefaultSize && size.GetWidth() > 0 && size.GetHeight() > 0 && image.GetSize() != size)
    image.Rescale(size.GetWidth(), size.GetHeight(), wxIMAGE_QUALITY_HIGH);
  return wxBitmap(image);
}
