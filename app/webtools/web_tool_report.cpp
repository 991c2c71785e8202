#include "app/webtools/web_tool_report.h"

#include <wx/aui/auibook.h>
#include <wx/button.h>

#include "app/controls/ex_docking_manager.h"
#include "app/controls/layout_report.h"
#include "app/controls/tb_combo_box.h"
#include "app/webtools/web_tool.h"
#include "app/webtools/web_tool_console_frame.h"
#include "app/webtools/web_tool_console_input_view.h"
#include "app/webtools/web_tool_console_output_view.h"
#include "app/webtools/web_tool_tabbed_view.h"

using layout_report::AddLine;
using layout_report::InFrame;
using layout_report::OneLine;

namespace {

void DescribePane(wxString& text, const CQVWebTool& pane, const wxWindow* frame) {
  AddLine(text, "webtool_pane", 0, InFrame(&pane, wxPoint(), frame), pane.GetSize(),
          pane.IsFolded() ? "folded" : "open");
  const wxButton* strip = pane.GetStripButton();
  if (pane.IsFolded() && strip != nullptr && strip->IsShownOnScreen())
    AddLine(text, "webtool_strip", 0, InFrame(strip, wxPoint(), frame), strip->GetSize(), strip->GetLabel());
  const auto* manager =
      dynamic_cast<const CExDockingManager*>(wxAuiManager::GetManager(const_cast<CQVWebTool*>(&pane)));
  if (manager == nullptr || pane.IsFolded()) return;
  const wxWindow* managed = manager->GetManagedWindow();
  for (const int button : {wxAUI_BUTTON_CLOSE, wxAUI_BUTTON_PIN}) {
    const wxRect rect = manager->GetPaneButtonRect(&pane, button);
    if (!rect.IsEmpty() && managed != nullptr)
      AddLine(text, "webtool_button", button, InFrame(managed, rect.GetTopLeft(), frame), rect.GetSize(),
              button == wxAUI_BUTTON_CLOSE ? "close" : "fold");
  }
}

}  // namespace

void DescribeWebTools(wxString& text, const wxWindow* window, const wxWindow* frame) {
  for (const wxWindow* child : window->GetChildren()) {
    // A folded pane's window is hidden, its strip shown beside it.
    const auto* pane = dynamic_cast<const CQVWebTool*>(child);
    if (pane != nullptr && pane->IsPaneShown() && window->IsShownOnScreen()) DescribePane(text, *pane, frame);
    if (!child->IsShownOnScreen()) continue;
    if (const auto* tabs = dynamic_cast<const CQVWebToolTabbedView*>(child)) {
      for (const wxWindow* strip : tabs->GetTabControl()->GetChildren()) {
        auto* tabStrip = dynamic_cast<wxAuiTabCtrl*>(const_cast<wxWindow*>(strip));
        if (tabStrip == nullptr || !tabStrip->IsShownOnScreen()) continue;
        const wxAuiNotebookPageArray& pages = tabStrip->GetPages();
        for (size_t page = 0; page < pages.GetCount(); ++page) {
          const int index = tabs->GetTabControl()->GetPageIndex(pages[page].window);
          AddLine(text, "webtool_tab", index, InFrame(tabStrip, pages[page].rect.GetTopLeft(), frame),
                  pages[page].rect.GetSize(), pages[page].caption.Strip(wxString::both));
        }
      }
    }
    if (const auto* console = dynamic_cast<const CQVWebToolConsoleFrame*>(child)) {
      const CQVWebToolConsoleInputView* input = console->GetInputView();
      const CQVWebToolConsoleOutputView* output = console->GetOutputView();
      const CTBComboBox* box = console->GetTargetBox();
      if (input != nullptr && input->IsShownOnScreen())
        AddLine(text, "console", 1, InFrame(input, wxPoint(), frame), input->GetSize(),
                OneLine(input->GetRichEditCtrl()->GetText()));
      if (output != nullptr && output->IsShownOnScreen())
        AddLine(text, "console", 2, InFrame(output, wxPoint(), frame), output->GetSize(),
                OneLine(output->GetText()));
      if (box != nullptr && box->IsShownOnScreen())
        AddLine(text, "console", ID_WEBTOOL_SEND_TO, InFrame(box, wxPoint(), frame), box->GetSize(),
                box->GetValue());
    }
    DescribeWebTools(text, child, frame);
  }
}
