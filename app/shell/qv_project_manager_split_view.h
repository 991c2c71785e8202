#pragma once

// The project manager's client: a fixed splitter with the list above and
// the buttons row below; the row keeps its height (MulDiv(35, dpi, 96)) and
// the list takes the rest. Nothing is laid out while the view is not
// higher than the row.
//
// User-interface thread only.

#include "app/controls/view.h"

class CStaticSplitterWnd;
class CQVProjectManagerView;
class CQVProjectManagerButtonsView;

class CQVProjectManagerSplitView : public CView {
  wxDECLARE_DYNAMIC_CLASS(CQVProjectManagerSplitView);

 public:
  CQVProjectManagerSplitView();

  bool Create(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
              const wxSize& size = wxDefaultSize, long style = 0,
              const wxString& name = wxASCII_STR(wxPanelNameStr)) override;

  // Fills the list from the frame's project list and gives the buttons
  // their targets.
  void OnInitialUpdate() override;

  CQVProjectManagerView* GetListView() const { return list_; }
  CQVProjectManagerButtonsView* GetButtonsView() const { return buttons_; }
  CStaticSplitterWnd* GetSplitter() const { return splitter_; }

 private:
  void OnSize(wxSizeEvent& event);

  CStaticSplitterWnd* splitter_ = nullptr;
  CQVProjectManagerView* list_ = nullptr;
  CQVProjectManagerButtonsView* buttons_ = nullptr;
};
