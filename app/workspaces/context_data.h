#pragma once

// The settings of one workspace: address, zoom, browser size, display flags,
// engines shown and the last validation state. A handle: copies share one
// Impl, which goes when its last handle goes. Every workspace record
// (context.h) makes a fresh one.
//
//   CQVContextData& settings = GetContextData(key)->settings;
//   settings.SetUrl("http://a.test/");
//   settings->zoom = 1.5f;
//   if (settings->automaticSize) settings->pageSizeApplied = settings->pageSizeRequested = 0;
//   int shown = settings->engineShown[2];   // a missing engine reads 0 (and is added)
//
// The fields of Impl are read and written directly by the views, the
// workspace actions and the main frame.
//
// Threads: the user-interface thread only; nothing here is locked.

#include <wx/string.h>
#include <wx/weakref.h>
#include <wx/window.h>

#include <cstdint>
#include <map>
#include <memory>

#include "app/workspaces/validation_state.h"

class CQVContextData {
 public:
  struct Impl {
    // The window that last had the keyboard focus in the workspace; null at
    // first and once that window is destroyed.
    wxWeakRef<wxWindow> focusWindow;
    // Zoom factor of every engine of the workspace.
    float zoom = 1.0f;
    // The workspace's current address, loaded by every browser view.
    wxString url = wxS("about:blank");
    // The address-bar text kept while the user is in another workspace.
    wxString addressText;
    // Size of every engine browser, in pixels (the main frame stores at most
    // 4000 and 8000).
    std::int32_t browserWidth = 1280;
    std::int32_t browserHeight = 1024;
    // Scrolling one view scrolls every view of the workspace.
    std::int32_t synchronizedScrolling = 1;
    // The browser height follows the measured page height.
    std::int32_t automaticSize = 1;
    // The automatic-size timer applied a measured size / asked the engines
    // for their page sizes since the last reset; both are reset together.
    std::int32_t pageSizeApplied = 0;
    std::int32_t pageSizeRequested = 0;
    // Guides are drawn over the pages and rulers.
    std::int32_t guidesShown = 1;
    // Engine index (position in the main frame's engine list) -> shown.
    std::map<std::int32_t, std::int32_t> engineShown;
    // The design image panel is shown.
    std::int32_t imagePanelShown = 0;
    // The last page-validation state: {1, 0, 0, 0} until the first arrives.
    CQVValidationState validation;
  };

  // A fresh Impl with the values above.
  CQVContextData();

  Impl* operator->() const { return impl_.get(); }
  Impl& operator*() const { return *impl_; }

  // A copy of the current address.
  wxString GetUrl() const { return impl_->url; }
  void SetUrl(const wxString& url) { impl_->url = url; }
  // A copy of the remembered address-bar text.
  wxString GetAddressText() const { return impl_->addressText; }

  // Whether two handles share one Impl.
  bool SharesWith(const CQVContextData& other) const { return impl_ == other.impl_; }

 private:
  std::shared_ptr<Impl> impl_;
};
