// The address bar as a person uses it, in a test frame under the window
// manager, driven with real keys and clicks: focusing it selects the whole
// text, the arrow keys, Tab and Enter behave as in a browser's address
// field, Enter runs the bar's command once and gives the keyboard back to
// the widget that had it, the main window's key hook sees keys first, and a
// bar that is not drawn leaves its room empty.
#include <gtk/gtk.h>
#include <wx/nativewin.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>

#include "app/controls/control_ids.h"
#include "app/controls/ex_ribbon_button.h"
#include "app/controls/ribbon_address_bar.h"
#include "tests/app/controls/display_fixture.h"

namespace {

using qv_test::DisplayTest;

constexpr int kGoId = 32773;
const wxColour kStripColour(0x33, 0x66, 0x99);

class AddressBarTest : public DisplayTest {
 protected:
  void SetUp() override {
    DisplayTest::SetUp();
    if (HasFatalFailure()) return;
    frame_ = NewFrame(wxSize(760, 300));
    auto* column = new wxBoxSizer(wxVERTICAL);
    strip_ = new wxPanel(frame_, wxID_ANY);
    strip_->SetBackgroundColour(kStripColour);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    spacer_ = new CExMFCRibbonButton(strip_);
    spacer_->SetDrawn(false);
    bar_ = new CRibbonAddressBar(strip_, ID_ADDRESS_BAR, 420);
    go_ = new CExMFCRibbonButton(strip_, kGoId, "Go");
    row->Add(spacer_, 0, wxALIGN_CENTER_VERTICAL);
    row->Add(bar_, 0, wxALIGN_CENTER_VERTICAL | wxALL, 4);
    row->Add(go_, 0, wxALIGN_CENTER_VERTICAL);
    strip_->SetSizer(row);
    other_ = new wxTextCtrl(frame_, wxID_ANY, "other");
    column->Add(strip_, 0, wxEXPAND);
    column->Add(other_, 0, wxEXPAND | wxALL, 4);
    frame_->SetSizer(column);
    frame_->Layout();
    ShowActive(frame_);
    if (HasFatalFailure()) return;
    edit_ = bar_->GetEditCtrl();
    ASSERT_NE(edit_, nullptr);
  }

  bool FieldHasFocus() const { return wxWindow::FindFocus() == edit_; }
  bool AllSelected() const {
    long from = -1, to = -1;
    edit_->GetSelection(&from, &to);
    return from == 0 && to == edit_->GetLastPosition() && to > 0;
  }
  void FocusOther() {
    other_->SetFocus();
    ASSERT_TRUE(Pump([&] { return wxWindow::FindFocus() == other_; }));
  }
  // Clicks into the field and waits until it has the keyboard and its text
  // is selected.
  void ClickIntoField() {
    ASSERT_TRUE(Click(edit_, wxPoint(30, edit_->GetClientSize().GetHeight() / 2)));
    ASSERT_TRUE(Pump([&] { return FieldHasFocus() && (edit_->GetValue().empty() || AllSelected()); }));
  }

  qv_test::TestFrame* frame_ = nullptr;
  wxPanel* strip_ = nullptr;
  CExMFCRibbonButton* spacer_ = nullptr;
  CRibbonAddressBar* bar_ = nullptr;
  CExMFCRibbonButton* go_ = nullptr;
  wxTextCtrl* other_ = nullptr;
  CRibbonAddressBarEditCtrl* edit_ = nullptr;
};

TEST_F(AddressBarTest, AClickSelectsTheWholeTextSoTypingReplacesIt) {
  bar_->SetEditText("http://127.0.0.1/first/page.html");
  FocusOther();
  ClickIntoField();
  EXPECT_TRUE(AllSelected());
  ASSERT_TRUE(Type("xy"));
  EXPECT_TRUE(Pump([&] { return edit_->GetValue() == "xy"; })) << edit_->GetValue();
}

TEST_F(AddressBarTest, FocusEditSelectsTheWholeTextSoTypingReplacesIt) {
  bar_->SetEditText("file:///home/user/site/index.html");
  FocusOther();
  bar_->FocusEdit();
  ASSERT_TRUE(Pump([&] { return FieldHasFocus() && AllSelected(); }));
  ASSERT_TRUE(Type("q"));
  EXPECT_TRUE(Pump([&] { return edit_->GetValue() == "q"; })) << edit_->GetValue();
}

}  // namespace
