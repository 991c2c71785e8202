#pragma once

// The web trees' Find dialog answered by a test: every Find asks for text,
// case ignored, and counts itself in dialogs when given; the program's own
// dialog is back once the answer goes out of scope, even when a check ends
// the test early.
//
//   int dialogs = 0;
//   qv_test::find_answer answer("<p id", &dialogs);
//   view->Find();                    // finds the first "<p id"
//   EXPECT_EQ(dialogs, 1);
//
// User-interface thread only.

#include <wx/string.h>

#include "app/webtools/web_tree_view.h"

namespace qv_test {

class find_answer {
 public:
  explicit find_answer(const wxString& text, int* dialogs = nullptr) {
    CQVWebTreeView::SetFindDialogRunner([text, dialogs](wxWindow*, wxString& asked, bool& matchCase) {
      if (dialogs != nullptr) ++*dialogs;
      asked = text;
      matchCase = false;
      return true;
    });
  }
  ~find_answer() { CQVWebTreeView::SetFindDialogRunner(nullptr); }
  find_answer(const find_answer&) = delete;
  find_answer& operator=(const find_answer&) = delete;
};

}  // namespace qv_test
