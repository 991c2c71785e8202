#pragma once

// The Validator tab's message list: two columns, "Line" and "Problem", one
// row per message of the service in its order, or one row "No problem."
// when it had none. A click on a row whose line reads as a number above 0
// selects that line in the tab's editor.
//
//   view->FillMessages(result);
//   view->OnItemClick(2);            // the third row: its line in the editor
//
// The texts are shown as they came (plain text, never markup). User-interface
// thread only.

#include "app/controls/ex_list_view.h"
#include "app/webtools/validator_result.h"

class CQVWebToolController;

class CQVWebToolValidatorErrorView : public CExListView {
  wxDECLARE_DYNAMIC_CLASS(CQVWebToolValidatorErrorView);

 public:
  CQVWebToolValidatorErrorView();

  // The list with its columns, the message font at 9 points, grid lines.
  bool Create(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
              const wxSize& size = wxDefaultSize, long style = 0,
              const wxString& name = wxASCII_STR(wxPanelNameStr)) override;

  void FillMessages(const CQVValidatorResult& result);
  // The row was clicked: its line (leading digits of the first column; none
  // read as 0) is selected in the editor when above 0 and in the text.
  void OnItemClick(long row);

  CQVWebToolController* controller = nullptr;
};

// The line a row's first column names: its leading decimal digits, 0 when
// there are none or they overflow.
int ParseMessageLine(const wxString& text);
