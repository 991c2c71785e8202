#pragma once

// What the workspace's browser-view list (browser_view_list.h) calls on a
// view that owns one engine browser. CQVBrowserViewBase implements it. See
// view_interface.h for how it combines with IQVView.
//
// Engine calls are made by the list itself on the facade GetBrowser returns,
// and only when the view is created and valid: IsBrowserCreated and the
// facade's IsValid both hold.
//
// Threads: the user-interface thread; the list calls these with its lock held.

#include <wx/gdicmn.h>
#include <wx/string.h>

#include <memory>

#include "app/workspaces/view_interface.h"

namespace qvengine {
class Browser;
struct box_model;
}  // namespace qvengine

// What an engine answered a script: its answer, or, with failed, the
// message of the error the script threw or did not parse with, as the
// engine words it. Nothing in time is the empty answer, not a failure.
struct CQVScriptAnswer {
  wxString text;
  bool failed = false;
};

// A script a view sent with StartJavaScript, whose answer Wait collects: the
// answer, or what arrived within the engine's own limit counted from the
// start (normally nothing). The view's engine runs no other synchronous
// script until Wait has returned or the object is gone. Started, waited for
// and destroyed on one thread.
class IQVScriptAnswer {
 public:
  virtual ~IQVScriptAnswer() = default;
  virtual CQVScriptAnswer Wait() = 0;
};

class IQVBrowserView : public virtual IQVView {
 public:
  // The engine reported the browser ready (cleared when it is destroyed or
  // recreated).
  virtual bool IsBrowserCreated() const = 0;
  // The view's facade; it lives as long as the view.
  virtual qvengine::Browser& GetBrowser() = 0;

  // The current page completed (or was stopped) since its navigation.
  virtual bool IsPageLoaded() const = 0;
  // The engine reported the start of a load.
  virtual bool IsLoadStarted() const = 0;

  // The page size the engine last reported, or null when there is none
  // since the record was last freed.
  virtual const wxSize* GetPageSizeRecord() const = 0;
  virtual void FreePageSizeRecord() = 0;
  // Forgets the box model the engine last reported.
  virtual void FreeLayoutRecord() = 0;
  // The box model the engine last reported, or null (none since the record
  // was last freed, or a view that keeps none).
  virtual const qvengine::box_model* GetLayoutRecord() const { return nullptr; }

  // Stores the size of the engine browser (width, height).
  virtual void SetBrowserSize(const wxSize& size) = 0;

  // The engine's display name when created and valid, else empty.
  virtual wxString GetBrowserName() const = 0;
  // Runs a script in the page and waits for its answer (empty when the view
  // is not created and valid, the engine gave none or the script failed).
  virtual wxString RunJavaScript(const wxString& script) = 0;
  // The same run in two steps: sends the script and returns at once; the
  // answer's Wait blocks as RunJavaScript does. Never null; a view that is
  // not created and valid sends nothing and answers empty.
  virtual std::unique_ptr<IQVScriptAnswer> StartJavaScript(const wxString& script) = 0;

  // Switches the view's guide painting over the engine's page on (guides
  // exist) or off (none exist).
  virtual void EnableGuidePainting(bool on) = 0;
};
