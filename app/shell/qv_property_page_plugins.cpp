#include "app/shell/qv_property_page_plugins.h"

#include <wx/listctrl.h>
#include <wx/sizer.h>

#include <vector>

#include "app/controls/static_edit.h"
#include "app/shell/plugin_manager_holder.h"
#include "app/utl/string_table.h"

void CQVPropertyPagePlugins::InitPage() {
  list_ = new wxListCtrl(this, IDC_PLUGINS_LIST, wxDefaultPosition, wxDefaultSize,
                         wxLC_REPORT | wxLC_SINGLE_SEL | wxBORDER_SUNKEN);
  list_->EnableCheckBoxes();
  notice_ = new CStaticEdit(this, IDC_PLUGINS_NOTICE, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                            wxTE_READONLY | wxTE_CENTRE);
  auto* column = new wxBoxSizer(wxVERTICAL);
  column->Add(list_, 1, wxEXPAND);
  column->Add(notice_, 0, wxEXPAND);
  SetSizer(column);
  // The columns share the list's width at the page's size.
  Layout();

  const int width = list_->GetClientSize().GetWidth();
  list_->AppendColumn(utl::LoadString(617), wxLIST_FORMAT_LEFT, width / 3);
  list_->AppendColumn(utl::LoadString(618), wxLIST_FORMAT_LEFT, width - width / 3 - 4);
  for (std::size_t i = 0; i < plugins_.GetRecordCount(); ++i) {
    const PluginRecord& record = plugins_.GetRecord(i);
    const long row = list_->InsertItem(static_cast<long>(i), record.fileName);
    list_->SetItem(row, 1, record.description);
    list_->CheckItem(row, record.enabled != 0);
  }
  if (wxWindow* apply = GetParent()->FindWindow(IDC_OPTIONS_APPLY)) apply->Disable();

  // The list draws its rows (and its header) in windows of its own, which
  // take the mouse; the check box toggles while a button event is handled.
  std::vector<wxWindow*> mouseWindows{list_};
  for (wxWindow* child : list_->GetChildren()) mouseWindows.push_back(child);
  const auto pressed = [this](wxMouseEvent& event) {
    mousePress_ = true;
    event.Skip();
    CallAfter([this] { mousePress_ = false; });
  };
  // Space toggles the focused row's box, as a list of check boxes does;
  // without the notice, which only a click gives.
  const auto key = [this](wxKeyEvent& event) {
    const long focused = list_->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_FOCUSED);
    if (event.GetKeyCode() != WXK_SPACE || event.HasAnyModifiers() || focused < 0) {
      event.Skip();
      return;
    }
    list_->CheckItem(focused, !list_->IsItemChecked(focused));
  };
  for (wxWindow* window : mouseWindows) {
    window->Bind(wxEVT_KEY_DOWN, key);
    window->Bind(wxEVT_LEFT_DOWN, pressed);
    window->Bind(wxEVT_LEFT_UP, pressed);
    window->Bind(wxEVT_LEFT_DCLICK, pressed);
  }
  list_->Bind(wxEVT_LIST_ITEM_CHECKED, &CQVPropertyPagePlugins::OnChecked, this);
  list_->Bind(wxEVT_LIST_ITEM_UNCHECKED, &CQVPropertyPagePlugins::OnChecked, this);
}

void CQVPropertyPagePlugins::OnChecked(wxListEvent& event) {
  event.Skip();
  if (!mousePress_ || initialised == 0) return;
  NotifyChanged();
  wxString notice = utl::LoadString(801);
  notice.Replace("%1", "Quenvar");
  notice_->ChangeValue(notice);
}

std::size_t CQVPropertyPagePlugins::GetRowCount() const {
  return static_cast<std::size_t>(list_->GetItemCount());
}

std::int32_t CQVPropertyPagePlugins::GetEnabled(std::size_t row) const {
  return list_->IsItemChecked(static_cast<long>(row)) ? 1 : 0;
}
