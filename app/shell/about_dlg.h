#pragma once

// The About box: the logo, the program's name and version, the maker's
// notice, the link to the maker's site, the credits of the libraries the
// program runs on, and the newest version the maker's update text
// announces, with "Get latest version..." when that build is newer than
// the running one.
//
//   {
//     wxBusyCursor wait;                      // the update request runs here
//     about = std::make_unique<CAboutDlg>(frame, site);
//   }
//   about->ShowModal();
//
// The update text ("<site>/web/update.txt") is read while the box is built,
// on the calling thread, within the limits given (a dead server holds the
// box for at most their time). No site, an unreachable server or an answer
// the update rules refuse leaves the version text empty and the button
// hidden. The button opens only the announced http or https address, in the
// desktop's browser, as one argument; nothing is fetched or run.
//
// User-interface thread only.

#include <wx/dialog.h>

#include <functional>

#include "app/shell/update_check.h"

class CQVLogo;
class CStaticLink;
class wxButton;
class wxStaticText;
class wxTextCtrl;

// The box's controls.
constexpr int IDC_ABOUT_LATEST_VERSION = 1306;
constexpr int IDC_ABOUT_NAME = 1307;
constexpr int IDC_ABOUT_NOTICE = 1308;
constexpr int IDC_ABOUT_SITE = 1309;
constexpr int IDC_ABOUT_CREDITS = 1310;
constexpr int IDC_ABOUT_LATEST_NOTE = 1311;
constexpr int IDC_ABOUT_GET_LATEST = 1312;
constexpr int IDC_ABOUT_LOGO = 1315;

class CAboutDlg : public wxDialog {
 public:
  // Opens an address in the desktop's browser; by default
  // wxLaunchDefaultBrowser.
  using Opener = std::function<bool(const wxString& address)>;

  CAboutDlg(wxWindow* parent, const wxString& site,
            const UpdateFetchLimits& limits = ProgramUpdateFetchLimits(), Opener open = nullptr);
  ~CAboutDlg() override;

  // "Quenvar " and the program's version (QV_VERSION).
  static wxString NameAndVersion();
  // The maker's notice, with the program's years.
  static wxString Notice();
  // One line "* <component>, <holder>" per library the program runs on.
  static wxString Credits();

  // The announced download address; empty unless the update text was taken.
  const wxString& GetDownloadUrl() const { return downloadUrl_; }
  wxStaticText* GetLatestVersion() const { return latestVersion_; }
  wxButton* GetDownloadButton() const { return getLatest_; }
  CStaticLink* GetSiteLink() const { return siteLink_; }
  wxTextCtrl* GetCreditsEdit() const { return credits_; }

 private:
  void CreateContent(const wxString& site, const UpdateFetchLimits& limits);
  void OnGetLatest(wxCommandEvent& event);

  wxTextCtrl* credits_ = nullptr;
  wxStaticText* name_ = nullptr;
  wxStaticText* notice_ = nullptr;
  CStaticLink* siteLink_ = nullptr;
  wxStaticText* latestVersion_ = nullptr;
  wxStaticText* latestNote_ = nullptr;
  wxButton* getLatest_ = nullptr;
  wxString downloadUrl_;
  CQVLogo* logo_ = nullptr;
  Opener open_;
};
