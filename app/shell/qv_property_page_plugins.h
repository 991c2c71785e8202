#pragma once

// The Plugins page of the Options dialog: one row per plugin record, the
// file name and the description, with a check box showing whether the
// plugin is switched on. A mouse click on a row's check box toggles it,
// enables Apply and shows "Please restart Quenvar for your changes to take
// effect."; a click on the row's text selects it only, and Space (the
// keyboard's toggle of the focused row) changes the box without either. What OK stores reaches
// config.ini's "RestrictedPlugins" and takes effect at the next start.
//
// User-interface thread only.

#include <cstddef>
#include <cstdint>

#include "app/shell/qv_options_page.h"

class CStaticEdit;
class PluginManagerHolder;
class wxListCtrl;
class wxListEvent;

constexpr int IDC_PLUGINS_LIST = 1304;
constexpr int IDC_PLUGINS_NOTICE = 1305;

class CQVPropertyPagePlugins : public CQVOptionsPage {
 public:
  explicit CQVPropertyPagePlugins(const PluginManagerHolder& plugins) : plugins_(plugins) {}

  std::size_t GetRowCount() const;
  // 1 when the row's box is checked, else 0.
  std::int32_t GetEnabled(std::size_t row) const;

  wxListCtrl* GetList() const { return list_; }
  CStaticEdit* GetNotice() const { return notice_; }

 protected:
  void InitPage() override;

 private:
  void OnChecked(wxListEvent& event);

  const PluginManagerHolder& plugins_;
  wxListCtrl* list_ = nullptr;
  CStaticEdit* notice_ = nullptr;
  // Set while a mouse button press is handled by the list: a check box
  // toggled meanwhile was clicked.
  bool mousePress_ = false;
};
