#pragma once

// The context registry: the one place where the program keeps what belongs
// to a tab of the main tabbed view (CQVContext::Impl) and to each workspace
// of that tab (CQVContext::Impl::Data). Every window of a workspace knows
// only its workspace key and finds everything else here.
//
//   CQVContext& context = CQVContext::Instance();
//   context.SetCurrentTabKey(tabKey);                    // the tabbed view, on activation
//   std::shared_ptr<CQVContext::Impl>& tab = context.GetCurrentTab();
//   CQVContext::Impl::Data* workspace = tab->GetData(tab->mode);
//   workspace->settings.SetUrl("http://a.test/");
//   workspace->history.Add("http://a.test/");
//   GetViewLists({tabKey, kWorkspaceModeDesign})->browserViews.PostLoadUrl(nullptr);
//   context.EraseTab(tabKey);                            // the tabbed view, when the tab closed
//   ...
//   CQVContext::Teardown();                              // program teardown, after the main loop
//
// Records are never made explicitly: a lookup by tab key makes the tab
// record on first use, a lookup by mode the workspace record (any int is a
// mode, -1 included). The registry's map owns the tab records, a tab record
// owns its workspace records, a workspace record owns everything in it. The
// registry hands out references into them; callers never keep one across
// the close of its tab.
//
// Destruction order: a workspace record destroys its CSS package, then its
// history, its guides, its lists (browser views, views, frames) and last its
// settings handle (declaration order reversed). A tab record destroys its
// workspace records, then its tracked project.
//
// Threads: Instance may be called from any thread (its creation is locked,
// finding it afterwards is an acquire read); everything else is for the
// user-interface thread only, and the maps have no lock. The window lists
// inside a workspace record carry their own locks.

#include <wx/string.h>

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>

#include "app/workspaces/context_data.h"
#include "app/workspaces/guides_container.h"
#include "app/workspaces/url_history.h"
#include "app/workspaces/view_lists.h"
#include "app/workspaces/workspace_key.h"
#include "engine/css_package.h"

class IQVWebToolPane;
class wxWindow;

namespace utl {
template <class T>
class LazySingleton;
}

class CQVContext {
 public:
  // The record of one tab.
  class Impl {
   public:
    // The record of one workspace (one tab in one mode).
    struct Data {
      // A fresh settings handle, empty lists, no guides, an empty history
      // (index -1) and an empty CSS package.
      Data() = default;
      Data(const Data&) = delete;
      Data& operator=(const Data&) = delete;

      CQVContextData settings;
      CQVViewLists lists;
      CQVGuidesContainer guides;
      CQVUrlHistory history;
      // The live CSS changes made in this workspace since it was last
      // cleared; applied again to every page that completes in one of its
      // browser views.
      css::css_package css;
    };

    Impl() = default;
    Impl(const Impl&) = delete;
    Impl& operator=(const Impl&) = delete;

    // The workspace record of mode, made with its defaults when absent.
    Data* GetData(std::int32_t mode);
    // Whether the workspace record of mode exists (makes nothing).
    bool HasData(std::int32_t mode) const;

    // A copy of the project name the main frame tracks for this tab.
    wxString GetTrackedProject() const { return trackedProject_; }
    void SetTrackedProject(const wxString& name) { trackedProject_ = name; }

    // The workspace mode the tab shows, -1 until it shows one.
    std::int32_t mode = kWorkspaceModeNone;
    // The tab's web tool pane, stored once by the tab's frame
    // (app/workspaces/web_tool_pane.h).
    IQVWebToolPane* webToolPane = nullptr;

   private:
    wxString trackedProject_;
    std::map<std::int32_t, std::shared_ptr<Data>> workspaces_;
  };

  CQVContext(const CQVContext&) = delete;
  CQVContext& operator=(const CQVContext&) = delete;

  // The registry, made on first use (current tab key 0, no tabs). Its
  // creation is one of the program's singletons (app/utl/lazy_singleton.h):
  // the first call registers Teardown on the program's teardown list, and a
  // call after that list ran throws std::logic_error (utl::kUsedAfterTeardown).
  static CQVContext& Instance();
  // Destroys the registry and every record in it, when it was made. The
  // program's teardown list runs it on the user-interface thread after the
  // main loop ended, when no window of a workspace is left. Called before
  // that (tests), the next Instance makes a new, empty registry.
  static void Teardown();

  // The key of the tab the main tabbed view shows (0 at first).
  std::int32_t GetCurrentTabKey() const;
  void SetCurrentTabKey(std::int32_t tabKey);

  // The slot of the tab's record, made (mode -1, no web tool pane, no
  // tracked project, no workspaces) when absent. The slot stays valid until
  // the tab is erased.
  std::shared_ptr<Impl>& GetTab(std::int32_t tabKey);
  // GetTab with the current tab key.
  std::shared_ptr<Impl>& GetCurrentTab();
  // Whether the tab's record exists (makes nothing).
  bool HasTab(std::int32_t tabKey) const;
  std::size_t GetTabCount() const;
  // Drops the tab's record with everything in it; the tab's windows are
  // closed before. Nothing when absent.
  void EraseTab(std::int32_t tabKey);

  // The lists of the current workspace: the current tab in its current mode.
  CQVViewLists* GetCurrentViewLists();
  // The record of the current workspace.
  Impl::Data* GetCurrentData();

 private:
  struct State;
  // Makes and destroys the one registry.
  friend class utl::LazySingleton<CQVContext>;

  CQVContext();
  ~CQVContext();

  std::unique_ptr<State> state_;
};

// GetTab(key.tab) then GetData(key.mode).
CQVContext::Impl::Data* GetContextData(const CQVWorkspaceKey& key);
// The lists of that record.
CQVViewLists* GetViewLists(const CQVWorkspaceKey& key);
