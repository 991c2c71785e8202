/*
 * Derives the welcome page's file URL from the program folder and uses it as the initial HomePage.
 */
#include "app/shell/general_settings.h"

#include "app/utl/folders.h"
#include "app/utl/url_helpers.h"

wxString GetWelcomePageUrl() {
  wxString url;
  utl::PathToFileUrl(url, utl::GetModuleFolder() + "data/welcome.html");
  return url;
}

GeneralSettings::GeneralSettings() : HomePage(GetWelcomePageUrl()) {}
