#pragma once

// The ribbon's pages, panels and button bars as the main ribbon makes them.
// They are the toolkit's own, except that each kind reads the theme's
// default colours and font once and keeps them: the ribbon measures its
// panels through a device context made for each measurement, and every such
// context asks its window for them; the toolkit answers each question by
// building and styling a throw-away widget. A theme change reads them again.
//
//   auto* page = new CQVRibbonPage(ribbon, wxID_ANY, caption);
//   auto* panel = new CQVRibbonPanel(page, wxID_ANY, caption, icon);
//   auto* bar = new CQVRibbonButtonBar(panel, wxID_ANY);
//
// User-interface thread only.

#include <wx/ribbon/buttonbar.h>
#include <wx/ribbon/page.h>
#include <wx/ribbon/panel.h>

#include <optional>

template <class Base>
class CQVThemeAttributesOnce : public Base {
 public:
  template <class... Args>
  explicit CQVThemeAttributesOnce(Args&&... args) : Base(std::forward<Args>(args)...) {
    this->Bind(wxEVT_SYS_COLOUR_CHANGED, [](wxSysColourChangedEvent& event) {
      Read().reset();
      event.Skip();
    });
  }

  wxVisualAttributes GetDefaultAttributes() const override {
    std::optional<wxVisualAttributes>& read = Read();
    if (!read) read = Base::GetDefaultAttributes();
    return *read;
  }

 private:
  static std::optional<wxVisualAttributes>& Read() {
    static std::optional<wxVisualAttributes> read;
    return read;
  }
};

using CQVRibbonPage = CQVThemeAttributesOnce<wxRibbonPage>;
using CQVRibbonPanel = CQVThemeAttributesOnce<wxRibbonPanel>;
using CQVRibbonButtonBar = CQVThemeAttributesOnce<wxRibbonButtonBar>;
