/*
 * Builds the About box and fills it in one pass inside the constructor: the controls are laid out
 * with empty texts, then CreateContent gives them their texts and asks the site for its newest
 * version, which blocks the calling thread. A taken answer leaves its download address in
 * downloadUrl_, which OnGetLatest reads when the button is pressed. The three static functions
 * build their texts without a window, so they can be called with no dialog open.
 */
#include "app/shell/about_dlg.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

#include "app/controls/static_link.h"
#include "app/shell/qv_logo.h"
#include "qv_version.h"

namespace {

// The libraries the program runs on and their holders, one credits line
// each.
const char* const kComponents[][2] = {
    {"wxWidgets", "the wxWidgets team"},
    {"GTK", "the GTK team"},
    {"WebKitGTK", "the WebKitGTK team"},
    {"ICU", "Unicode, Inc."},
    {"Boost C++ Libraries", "the Boost contributors"},
    {"libcurl", "Daniel Stenberg and the curl contributors"},
    {"Gumbo HTML5 parser", "Google Inc. and the Gumbo contributors"},
};

}  // namespace

wxString CAboutDlg::NameAndVersion() {
  return wxString("Quenvar") + " " + QV_VERSION;
}

wxString CAboutDlg::Notice() {
  return wxString::FromUTF8("Copyright \xC2\xA9 2009-2012 Tallowmere. All rights reserved.");
}

wxString CAboutDlg::Credits() {
  wxString text;
  for (const auto& component : kComponents) {
    // The break goes before each line but the first, so the text ends without an empty line.
    if (!text.empty()) text += "\n";
    text += wxString("* ") + component[0] + ", " + component[1];
  }
  return text;
}

CAboutDlg::CAboutDlg(wxWindow* parent, const wxString& site, const UpdateFetchLimits& limits, Opener open)
    : wxDialog(parent, wxID_ANY, "About Quenvar", wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE),
      open_(std::move(open)) {
  auto* frame = new wxStaticBoxSizer(wxHORIZONTAL, this);
  wxWindow* box = frame->GetStaticBox();
  logo_ = new CQVLogo(box, IDC_ABOUT_LOGO);
  frame->Add(logo_, 0, wxALL, 8);
  auto* texts = new wxBoxSizer(wxVERTICAL);
  name_ = new wxStaticText(box, IDC_ABOUT_NAME, wxEmptyString);
  notice_ = new wxStaticText(box, IDC_ABOUT_NOTICE, wxEmptyString);
  siteLink_ = new CStaticLink(box, IDC_ABOUT_SITE, wxEmptyString);
  texts->Add(name_, 0, wxBOTTOM, 6);
  texts->Add(notice_, 0, wxBOTTOM, 6);
  texts->Add(siteLink_, 0);
  frame->Add(texts, 1, wxALL | wxALIGN_CENTER_VERTICAL, 8);

  auto* creditsFrame = new wxStaticBoxSizer(wxVERTICAL, this, "Credits");
  wxWindow* creditsBox = creditsFrame->GetStaticBox();
  creditsFrame->Add(new wxStaticText(creditsBox, wxID_ANY, "The product uses the following components:"), 0,
                    wxALL, 6);
  credits_ = new wxTextCtrl(creditsBox, IDC_ABOUT_CREDITS, wxEmptyString, wxDefaultPosition, wxSize(420, 130),
                            wxTE_MULTILINE | wxTE_READONLY | wxTE_DONTWRAP);
  creditsFrame->Add(credits_, 1, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 6);

  auto* latestFrame = new wxStaticBoxSizer(wxHORIZONTAL, this, "Latest Version");
  wxWindow* latestBox = latestFrame->GetStaticBox();
  latestVersion_ = new wxStaticText(latestBox, IDC_ABOUT_LATEST_VERSION, wxEmptyString);
  latestNote_ = new wxStaticText(latestBox, IDC_ABOUT_LATEST_NOTE, wxEmptyString);
  getLatest_ = new wxButton(latestBox, IDC_ABOUT_GET_LATEST, "Get latest version...");
  latestFrame->Add(latestVersion_, 1, wxALL | wxALIGN_CENTER_VERTICAL, 6);
  latestFrame->Add(latestNote_, 0, wxALL | wxALIGN_CENTER_VERTICAL, 6);
  latestFrame->Add(getLatest_, 0, wxALL | wxALIGN_CENTER_VERTICAL, 6);

  auto* ok = new wxButton(this, wxID_OK, "OK");
  ok->SetDefault();

  auto* top = new wxBoxSizer(wxVERTICAL);
  top->Add(frame, 0, wxEXPAND | wxALL, 8);
  top->Add(creditsFrame, 1, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 8);
  top->Add(latestFrame, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 8);
  top->Add(ok, 0, wxALIGN_RIGHT | wxLEFT | wxRIGHT | wxBOTTOM, 8);
  SetSizer(top);

  // Runs once every control exists, since it writes to them through the members, and before the
  // sizing below, so that the box is measured with its final texts and without the button when
  // that is hidden.
  CreateContent(site, limits);
  Bind(wxEVT_BUTTON, &CAboutDlg::OnGetLatest, this, IDC_ABOUT_GET_LATEST);

  top->SetSizeHints(this);
  CentreOnParent();
  ok->SetFocus();
}

CAboutDlg::~CAboutDlg() = default;

void CAboutDlg::CreateContent(const wxString& site, const UpdateFetchLimits& limits) {
  name_->SetLabel(NameAndVersion());
  notice_->SetLabel(Notice());
  siteLink_->SetLabel(site);
  credits_->ChangeValue(Credits());

  // The request blocks here, within the limits; a refused or failed answer
  // leaves nothing behind.
  UpdateAnnouncement found;
  const wxString address = UpdateTextAddress(site);
  // An empty address skips the request altogether; both cases end in the same empty text and
  // hidden button, and downloadUrl_ stays empty.
  if (!address.empty() && CheckForUpdate(address, found, limits)) {
    latestVersion_->SetLabel(found.versionText);
    downloadUrl_ = found.downloadUrl;
    // An announced version that is not newer still shows its text, and its address is kept; just
    // the button is missing.
    getLatest_->Show(found.newer);
  } else {
    latestVersion_->SetLabel(wxEmptyString);
    getLatest_->Hide();
  }
  latestNote_->SetLabel(wxEmptyString);
}

void CAboutDlg::OnGetLatest(wxCommandEvent&) {
  // The address passed the update rules when it was read; it is checked
  // again so that nothing but a web address ever reaches the launcher.
  if (!IsAcceptableDownloadUrl(downloadUrl_)) return;
  // An empty Opener, the constructor's default, tests false here and selects wx's own launcher.
  if (open_) {
    open_(downloadUrl_);
  } else {
    wxLaunchDefaultBrowser(downloadUrl_);
  }
}
