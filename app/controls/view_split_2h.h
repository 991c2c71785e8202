#pragma once

// A view split into two panes side by side by a splitter the user can drag.
// The split keeps its proportion as the view is resized and across runs of
// the program: the derived view names a profile section and two entries,
// under which the view's total width and its left column's width are kept
// when the view is destroyed and read back when it is created.
//
//   class CConsoleSplit : public CViewSplit2H {
//     wxDECLARE_DYNAMIC_CLASS(CConsoleSplit);
//    public:
//     CConsoleSplit() {
//       m_pLeftClass = wxCLASSINFO(CInputView);
//       m_pRightClass = wxCLASSINFO(COutputView);
//       m_strSection = "Settings\\WebTool";
//       m_strWidthEntry = "ConsoleWidth";
//       m_strLeftWidthEntry = "ConsoleSplit";
//       m_split.SetDefaultShare(1, 3);              // a third for the left column
//     }
//   };
//
// Sizing follows SplitProportion (split_proportion.h). Nothing is read or
// written while the section is empty; an entry that is empty is skipped.
// A view destroyed before it was ever sized wider than 10 pixels writes
// nothing, so what the previous run saved stays.
//
// User-interface thread only.

#include <wx/string.h>

#include "app/controls/ex_splitter_wnd.h"
#include "app/controls/split_proportion.h"
#include "app/controls/view.h"

class wxSizeEvent;

class CViewSplit2H : public CView {
  wxDECLARE_DYNAMIC_CLASS(CViewSplit2H);

 public:
  CViewSplit2H();
  ~CViewSplit2H() override;

  // The view's window (borderless child, whatever style is asked), the
  // profile values, the splitter and a pane of each class. False when the
  // view's window or a pane's cannot be made. Throws std::invalid_argument
  // for a pane class that is not a view.
  bool Create(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
              const wxSize& size = wxDefaultSize, long style = 0,
              const wxString& name = wxASCII_STR(wxPanelNameStr)) override;

  CExSplitterWnd* GetSplitter() const { return splitter_; }
  CView* GetLeftPane() const { return left_; }
  CView* GetRightPane() const { return right_; }
  // The left column's width now.
  int GetLeftWidth() const;

 protected:
  // Set by derived views before Create.
  const wxClassInfo* m_pLeftClass = nullptr;
  const wxClassInfo* m_pRightClass = nullptr;
  wxString m_strSection;
  wxString m_strWidthEntry;
  wxString m_strLeftWidthEntry;
  SplitProportion m_split;

 private:
  void OnSize(wxSizeEvent& event);

  CExSplitterWnd* splitter_ = nullptr;
  CView* left_ = nullptr;
  CView* right_ = nullptr;
};
