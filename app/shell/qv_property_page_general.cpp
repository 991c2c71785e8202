/*
 * Builds the start-up options and returns the home page and start-up choice left in them. InitPage
 * creates the controls, fills them from the settings and binds the change handlers last, so
 * filling them does not count as a change. The getters read the live controls and need InitPage to
 * have run; nothing here writes to the settings.
 */
#include "app/shell/qv_property_page_general.h"

#include <wx/choice.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>

#include "app/controls/ex_edit.h"
#include "app/shell/general_settings.h"
#include "app/utl/string_table.h"
#include "app/utl/url_helpers.h"

void CQVPropertyPageGeneral::InitPage() {
  auto* startupGroup = new wxStaticBoxSizer(wxVERTICAL, this, "Startup");
  wxWindow* box = startupGroup->GetStaticBox();
  auto* grid = new wxFlexGridSizer(2, 6, 8);
  grid->AddGrowableCol(1);
  grid->Add(new wxStaticText(box, wxID_ANY, "Home page:"), 0, wxALIGN_CENTER_VERTICAL);
  homePage_ = new CExEdit(box, IDC_GENERAL_HOME_PAGE, wxEmptyString, wxDefaultPosition, wxSize(320, -1));
  grid->Add(homePage_, 1, wxEXPAND);
  grid->Add(new wxStaticText(box, wxID_ANY, "Startup:"), 0, wxALIGN_CENTER_VERTICAL);
  startup_ = new wxChoice(box, IDC_GENERAL_STARTUP);
  grid->Add(startup_, 0);
  startupGroup->Add(grid, 0, wxEXPAND | wxALL, 6);

  // Never shown, without effect.
  auto* appearance = new wxStaticBoxSizer(wxHORIZONTAL, this, "Appearance");
  appearance->Add(new wxStaticText(appearance->GetStaticBox(), wxID_ANY, "Theme:"), 0, wxALL, 6);
  appearance->Add(new wxChoice(appearance->GetStaticBox(), IDC_GENERAL_THEME), 0, wxALL, 6);
  auto* language = new wxStaticBoxSizer(
      new wxStaticBox(this, IDC_GENERAL_LANGUAGE_GROUP, "Application Language"), wxHORIZONTAL);
  language->Add(new wxStaticText(language->GetStaticBox(), IDC_GENERAL_LANGUAGE_LABEL, "Language:"), 0, wxALL,
                6);
  language->Add(new wxChoice(language->GetStaticBox(), IDC_GENERAL_LANGUAGE), 0, wxALL, 6);

  auto* column = new wxBoxSizer(wxVERTICAL);
  column->Add(startupGroup, 0, wxEXPAND | wxBOTTOM, 8);
  column->Add(appearance, 0, wxEXPAND | wxBOTTOM, 8);
  column->Add(language, 0, wxEXPAND);
  SetSizer(column);
  // Hide looks the group up in the column, so it has to follow Add. Hidden items take no room in
  // the layout.
  column->Hide(appearance, true);
  column->Hide(language, true);

  homePage_->ChangeValue(settings_.HomePage);
  // The order matters: a string's position is the Startup value it stands for, so 613 is choice 1.
  for (unsigned int id : {612u, 613u, 614u}) startup_->Append(utl::LoadString(id));
  // A value outside 0 to 2, such as 3, leaves the list without a selection, and GetStartup then
  // returns -1 until the user picks one.
  if (settings_.Startup >= 0 && settings_.Startup <= 2) startup_->SetSelection(settings_.Startup);

  homePage_->Bind(wxEVT_TEXT, [this](wxCommandEvent& event) {
    event.Skip();
    NotifyChanged();
  });
  Bind(wxEVT_CHOICE, [this](wxCommandEvent&) { NotifyChanged(); });
}

// A scheme typed as HTTP comes back as http, while a path such as /Docs keeps its capital. The
// field itself is not changed.
wxString CQVPropertyPageGeneral::GetHomePage() const {
  // Only the scheme and host are case-blind; a path keeps its case.
  return utl::LowerSchemeAndHost(homePage_->GetValue());
}

int CQVPropertyPageGeneral::GetStartup() const {
  return startup_->GetSelection();
}
