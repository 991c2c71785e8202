#pragma once

// The web tool's Validator tab: a tool bar (Start the validator, Re-start
// the validator, Save As) over the messages and the editor side by side.
// Start validates the tab's Design page (its address as it is at the
// Start) and puts the page's source into the editor; Re-start validates
// what the editor holds; Save As writes it to a file. Ctrl+S is Save As.
//
//   frame->AttachController(controller);
//   wxCommandEvent start(wxEVT_MENU, ID_VALIDATOR_START);
//   frame->ProcessWindowEvent(start);           // runs while no validation runs
//
// Each validation runs on a worker thread of its own, below the
// user-interface thread's priority, with copies of everything it needs: it
// touches no window and posts its result to the frame, which takes only the
// result of its latest validation. The service's address and whether pages
// of this machine and private networks may be sent are the profile's
// "Settings\WebTool" "ValidatorAddress" and "ValidateLocalPages", read at
// every validation: without the second, Start on such a page sends and
// reads nothing and fails at once with that reason. A failure shows its
// reason under the failure text. Destroying the frame aborts the running
// exchange and joins its worker.
//
// The frame, its commands and its result message: user-interface thread.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/controls/child_frame_wnd.h"
#include "app/controls/view_frame_wnd.h"
#include "app/utl/worker_threads.h"
#include "app/webtools/validator_client.h"

class CQVToolBar;
class CQVWebToolController;
class CQVWebToolValidatorEditFrame;
class CQVWebToolValidatorEditView;
class CQVWebToolValidatorErrorFrame;
namespace utl {
class PrivateMessageEvent;
}

// Starts validating the current page.
constexpr int ID_VALIDATOR_START = 32919;
// Validates the editor's text again.
constexpr int ID_VALIDATOR_RESTART = 32920;

// What one validation's worker gets: all copies.
struct CQVValidatorJob {
  std::uint64_t number = 0;
  // The page's address, or (fragment) the text to upload.
  bool fragment = false;
  wxString url;
  wxString text;
  // The service's address.
  wxString address;
  ValidatorLimits limits;
};

struct PageValidationSettings;

class CQVWebToolValidatorFrame : public CChildFrameWnd {
  wxDECLARE_DYNAMIC_CLASS(CQVWebToolValidatorFrame);

 public:
  CQVWebToolValidatorFrame();
  // Aborts the running exchange and joins the workers.
  ~CQVWebToolValidatorFrame() override;

  // The frame, its bar and its split; false when one cannot be made.
  bool Create(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
              const wxSize& size = wxDefaultSize, long style = 0,
              const wxString& name = wxASCII_STR(wxPanelNameStr)) override;

  // The frame, its two sides and the message list get the controller; the
  // controller's validator state gets the windows.
  void AttachController(CQVWebToolController* controller);
  // The editor, made now when the tab has none yet.
  CQVWebToolValidatorEditView* EnsureEditView();

  // The commands; each does nothing while its rule disables it.
  void OnStartValidator();
  void OnRestartValidator();
  void OnSaveAs();

  // The number of the validation whose result the frame takes.
  std::uint64_t GetCurrentJob() const { return job_; }
  // Whether a worker still runs (its result may not have arrived yet).
  bool HasRunningWorker();

  CQVToolBar* GetToolBar() const { return bar_; }
  CQVWebToolValidatorErrorFrame* GetErrorFrame() const { return errorFrame_; }
  CQVWebToolValidatorEditFrame* GetEditFrame() const { return editFrame_; }

  // The bounds of every exchange; tests shorten them.
  ValidatorLimits limits;
  // The service's address and whether local pages may be sent, asked at
  // every validation; the profile's unless set (tests set it).
  std::function<PageValidationSettings()> settingsSource;
  // Starts a worker thread running the body; throws std::system_error when
  // none can be made. std::thread unless set (tests set it).
  std::function<std::thread(std::function<void()> body)> threadStarter;

 protected:
  void PlaceWindows() override;

 private:
  void StartWorker(CQVValidatorJob job);
  void Run(CQVValidatorJob job, std::shared_ptr<std::atomic<bool>> done);
  void OnOutcome(utl::PrivateMessageEvent& message);
  void OnCharHook(wxKeyEvent& event);
  PageValidationSettings Settings() const;

  CQVToolBar* bar_ = nullptr;
  CQVWebToolValidatorErrorFrame* errorFrame_ = nullptr;
  CQVWebToolValidatorEditFrame* editFrame_ = nullptr;
  CQVWebToolController* controller_ = nullptr;
  std::uint64_t job_ = 0;
  std::atomic<bool> stopping_{false};
  utl::WorkerThreads workers_;
};

// The Validator tab's view: hosts the validator frame.
class CQVWebToolValidatorViewFrame : public CViewFrameWnd {
  wxDECLARE_DYNAMIC_CLASS(CQVWebToolValidatorViewFrame);

 public:
  CQVWebToolValidatorViewFrame() { m_pFrameClass = wxCLASSINFO(CQVWebToolValidatorFrame); }
};
