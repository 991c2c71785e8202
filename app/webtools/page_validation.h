#pragma once

// The background validation of the pages the Design workspaces load: each
// start sends the workspace's running state ("Not validated") to the main
// window at once, and a worker asks the validation service for the page's
// verdict and counts (ValidateUrlSummary); its result comes back to the
// user-interface thread and goes to the main window as WM_QV_VALIDATIONSTATE
// (a CQVWorkspaceKey and a CQVValidationState), unless a later start of the
// same workspace has superseded it. A failed validation sends nothing: the
// workspace stays in the running state.
//
//   CQVPageValidation validation(mainFrame, [] { return ReadPageValidationSettings(); });
//   validation.StartPageValidation({tab, kWorkspaceModeDesign}, "http://a.test/");
//   ...
//   validation.Stop();   // at exit: transfers aborted, workers joined
//
// What leaves the machine: "about:blank" (any case) starts nothing at all.
// A page of this machine or a private network (IsPrivatePageAddress) is not
// sent: the workspace stays running. Other pages are asked for by address
// only, never read or uploaded. With validateLocalPages set, every page
// takes the client's whole road (a local page read and uploaded).
//
// Threads: created, used, stopped and destroyed on the user-interface
// thread. The settings are read at every start, on that thread; workers
// get copies and touch no window. Stop (and the destructor) aborts every
// running exchange and joins every worker; a result posted before is
// dropped with this object.

#include <wx/event.h>
#include <wx/string.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

#include "app/utl/private_message.h"
#include "app/utl/worker_threads.h"
#include "app/webtools/validator_client.h"
#include "app/workspaces/validation_state.h"
#include "app/workspaces/workspace_key.h"

// Profile entries of the service (section "Settings\WebTool").
extern const char kValidatorSettingsSection[];
extern const char kValidatorAddressEntry[];
extern const char kValidateLocalPagesEntry[];

struct PageValidationSettings {
  // The service's address; the public service when empty.
  wxString address = kDefaultValidatorAddress;
  // Pages of this machine and private networks are validated too (read and
  // uploaded when the service cannot reach them).
  bool validateLocalPages = false;
};

// The job a worker gets: all copies.
struct CQVPageValidationJob {
  CQVWorkspaceKey key;
  wxString url;
  std::uint64_t number = 0;
  PageValidationSettings settings;
};

class CQVPageValidation : public wxEvtHandler {
 public:
  using SettingsSource = std::function<PageValidationSettings()>;

  // mainWindow receives WM_QV_VALIDATIONSTATE and must outlive this object.
  CQVPageValidation(wxEvtHandler* mainWindow, SettingsSource settings,
                    ValidatorLimits limits = ValidatorLimits());
  ~CQVPageValidation() override;

  void StartPageValidation(const CQVWorkspaceKey& key, const wxString& url);
  // Aborts every validation and joins every worker; later starts do nothing.
  void Stop();
  // True when no worker runs; a finished worker's result is queued by then.
  bool IsIdle();

 private:
  struct Outcome {
    CQVWorkspaceKey key;
    std::uint64_t number = 0;
    CQVValidationState state;
  };

  void Run(CQVPageValidationJob job, std::shared_ptr<std::atomic<bool>> done);
  void OnOutcome(utl::PrivateMessageEvent& message);

  wxEvtHandler* mainWindow_;
  SettingsSource settings_;
  ValidatorLimits limits_;
  std::atomic<bool> stopping_{false};
  // Starts per workspace (tab, mode); a result counts only for the last.
  std::map<std::pair<std::int32_t, std::int32_t>, std::uint64_t> starts_;
  utl::WorkerThreads workers_;
};
