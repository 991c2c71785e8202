#pragma once

// The project manager's list: one row per project, "Name" and "Path", in a
// report list with grid lines, full-row and single selection. The header
// can neither be clicked nor resized; the Name column is a quarter of the
// width, Path the rest. The rows change only here until the window's OK
// takes them into the project list.
//
// Add (the tool bar, Insert) asks the project dialog for a new row; Edit
// (the tool bar, Enter, a double click on a row) edits the selected row;
// Remove (the tool bar, Delete) asks and removes the selected row. Edit and
// Remove do nothing (and show nothing) without a selected row.
//
// User-interface thread only.

#include <wx/listctrl.h>

#include "app/controls/view.h"

class ProjectList;

constexpr int ID_ADD_PROJECT = 32924;
constexpr int ID_REMOVE_PROJECT = 32925;
constexpr int ID_EDIT_PROJECT = 32927;

class CQVProjectManagerView : public CView {
  wxDECLARE_DYNAMIC_CLASS(CQVProjectManagerView);

 public:
  CQVProjectManagerView();

  bool Create(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
              const wxSize& size = wxDefaultSize, long style = 0,
              const wxString& name = wxASCII_STR(wxPanelNameStr)) override;

  // Fills the rows from list (made once, when the view is created).
  void Fill(const ProjectList& list);

  wxListCtrl* GetListCtrl() const { return list_; }
  bool HasSelection() const { return list_ != nullptr && list_->GetSelectedItemCount() > 0; }

  void OnAddProject();
  void OnEditProject();
  void OnRemoveProject();

 private:
  void OnSize(wxSizeEvent& event);
  void OnCharHook(wxKeyEvent& event);

  wxListCtrl* list_ = nullptr;
};
