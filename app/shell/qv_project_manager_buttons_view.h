#pragma once

// The row under the project manager's list: OK (the default button) takes
// the rows into the project list, which saves prjmdata.dat, tells the main
// window that the projects changed and closes the window; Cancel closes it
// and drops the changes. The buttons' sizes and places follow the screen's
// resolution (qv_project_manager_layout.h), right-aligned.
//
// User-interface thread only.

#include <wx/button.h>

#include "app/controls/view.h"

class CQVProjectManagerView;
class ProjectList;

class CQVProjectManagerButtonsView : public CView {
  wxDECLARE_DYNAMIC_CLASS(CQVProjectManagerButtonsView);

 public:
  CQVProjectManagerButtonsView();

  bool Create(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
              const wxSize& size = wxDefaultSize, long style = 0,
              const wxString& name = wxASCII_STR(wxPanelNameStr)) override;

  // The list whose rows OK takes, and the project list and main window it
  // reports to. None is owned.
  void SetListView(CQVProjectManagerView* view) { listView_ = view; }
  void SetTargets(ProjectList* projects, wxWindow* mainWindow);

  wxButton* GetOkButton() const { return ok_; }
  wxButton* GetCancelButton() const { return cancel_; }

 private:
  void OnSize(wxSizeEvent& event);
  void OnOk(wxCommandEvent& event);
  void OnCancel(wxCommandEvent& event);

  wxButton* ok_ = nullptr;
  wxButton* cancel_ = nullptr;
  CQVProjectManagerView* listView_ = nullptr;
  ProjectList* projects_ = nullptr;
  wxWindow* mainWindow_ = nullptr;
};
