#pragma once

// The update checks of the main frame: each Start runs one check on a
// worker thread of its own at the lowest priority; the worker only fetches
// and splits the update text (CheckForUpdate). A newer build comes back to
// the user-interface thread as one posted task, which reads "CheckedVerID"
// (section "Settings" of profile.ini), asks the user (AskDownloadNewVersion)
// unless that build was already answered, and stores the build after Yes
// (the download page opened in the desktop's browser), No or a closed
// dialog; Later stores nothing, so the next start asks again.
//
//   checker.Start(UpdateTextAddress(site));   // nothing at all for an empty address
//   ...
//   checker.Stop();   // at exit: transfers aborted, workers joined
//
// Threads: created, started, stopped and destroyed on the user-interface
// thread. Stop (and the destructor) aborts every running transfer at once
// and joins the workers; a task posted before is dropped with this object
// (it is the task's target), so nothing reaches a freed object. When the
// question is open at Stop (its owner, the main window, going while the
// dialog's modal loop runs), the dialog is ended as closed and detached
// from its parent, and nothing is stored: the next start asks again.

#include <wx/event.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "app/shell/update_check.h"
#include "app/utl/private_message.h"

class CQVUpdateDialog;

class CQVUpdateChecker : public wxEvtHandler {
 public:
  struct Hooks {
    // Asks about the version; returns the dialog's answer. Default:
    // the New Version question (CQVUpdateDialog) over the parent.
    std::function<int(const wxString& version)> ask;
    // Opens the download page in the desktop's browser. Default:
    // wxLaunchDefaultBrowser.
    std::function<bool(const wxString& address)> open;
  };

  explicit CQVUpdateChecker(wxWindow* parent, UpdateFetchLimits limits = UpdateFetchLimits(),
                            Hooks hooks = Hooks());
  ~CQVUpdateChecker() override;

  // Starts one check of the address on a new worker; an empty address
  // starts nothing. Ignored after Stop.
  void Start(const wxString& url);
  // Aborts every transfer and joins every worker; later Starts do nothing.
  void Stop();

  // The answer to a newer build, on the user-interface thread (what the
  // posted task runs; reached by tests).
  void OfferUpdate(const UpdateAnnouncement& announcement);

 private:
  void Run(wxString url);
  void EndQuestion();
  void OnFound(utl::PrivateMessageEvent& message);

  wxWindow* parent_;
  UpdateFetchLimits limits_;
  Hooks hooks_;
  std::atomic<bool> stopping_{false};
  bool asking_ = false;
  // The open question, and the token the asking call checks once it ends.
  CQVUpdateDialog* question_ = nullptr;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  std::mutex mutex_;
  std::vector<std::thread> workers_;
};
