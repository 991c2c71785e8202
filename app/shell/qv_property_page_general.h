#pragma once

// The General page of the Options dialog: the home page and the start-up
// choice ("Start with home page", "Start from last time", "Start with a
// blank page"). The "Appearance" and "Application Language" groups exist
// hidden and have no effect.
//
// The dialog reads back GetHomePage (the edit's text with its scheme and
// host lower-cased, the rest as typed) and GetStartup (-1 without a
// selection). Editing the home page or choosing in a list enables Apply.
//
// User-interface thread only.

#include "app/shell/qv_options_page.h"

class CExEdit;
class wxChoice;
struct GeneralSettings;

constexpr int IDC_GENERAL_HOME_PAGE = 1200;
constexpr int IDC_GENERAL_STARTUP = 1250;
constexpr int IDC_GENERAL_THEME = 1251;
constexpr int IDC_GENERAL_LANGUAGE = 1252;
constexpr int IDC_GENERAL_LANGUAGE_GROUP = 1313;
constexpr int IDC_GENERAL_LANGUAGE_LABEL = 1314;

class CQVPropertyPageGeneral : public CQVOptionsPage {
 public:
  explicit CQVPropertyPageGeneral(const GeneralSettings& settings) : settings_(settings) {}

  wxString GetHomePage() const;
  int GetStartup() const;

  CExEdit* GetHomePageEdit() const { return homePage_; }
  wxChoice* GetStartupList() const { return startup_; }

 protected:
  void InitPage() override;

 private:
  const GeneralSettings& settings_;
  CExEdit* homePage_ = nullptr;
  wxChoice* startup_ = nullptr;
};
