/*
 * Runs the tab's validations. A command builds a numbered job on the user-interface thread, a
 * worker carries it out, and the outcome comes back as a posted message that OnOutcome passes to
 * the controller's validator state, which shows it. Create must succeed before AttachController,
 * which uses the two side frames found there, and the commands do nothing until a controller is
 * attached. The workers share only stopping_ and their done flags with the user-interface thread.
 */
#include "app/webtools/web_tool_validator_frame.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <exception>
#include <system_error>
#include <utility>

#include "app/controls/qv_tool_bar.h"
#include "app/controls/tool_bar_resources.h"
#include "app/editor/editor_ids.h"
#include "app/utl/charset_helpers.h"
#include "app/utl/private_message.h"
#include "app/webtools/local_page_address.h"
#include "app/webtools/page_validation.h"
#include "app/webtools/validator_state.h"
#include "app/webtools/web_tool_controller.h"
#include "app/webtools/web_tool_validator_edit_frame.h"
#include "app/webtools/web_tool_validator_edit_view.h"
#include "app/webtools/web_tool_validator_error_frame.h"
#include "app/webtools/web_tool_validator_error_view.h"
#include "app/webtools/web_tool_validator_split_view.h"
#include "app/workspaces/context.h"
#include "app/workspaces/workspace_host.h"
#include "engine/statistics/statistics_value.h"

wxIMPLEMENT_DYNAMIC_CLASS(CQVWebToolValidatorFrame, CChildFrameWnd);
wxIMPLEMENT_DYNAMIC_CLASS(CQVWebToolValidatorViewFrame, CViewFrameWnd);

namespace {

// A worker's result to its frame; the number is private to the frame.
constexpr unsigned int kValidatorOutcomeMessage = 0x6B1;
// Below the user-interface thread's priority (a thread's nice value).
constexpr int kValidatorWorkerNice = 10;

// What a worker hands back: all copies.
struct ValidatorOutcome {
  // Copied from the job; OnOutcome compares it with job_ to recognise an outdated result.
  std::uint64_t number = 0;
  bool fragment = false;
  bool answered = false;
  CQVValidatorResult result;
  // The page's bytes and their charset (Start only).
  std::string page;
  std::wstring charset;
};

std::wstring DetectCharset(const std::string& page) {
  try {
    const std::u16string charset = utl::DetectPageCharset(page);
    return std::wstring(charset.begin(), charset.end());
  } catch (const std::exception&) {
    // The editor then reads the page with its default charset.
    return std::wstring();
  }
}

}  // namespace

CQVWebToolValidatorFrame::CQVWebToolValidatorFrame() {
  // Create looks for this class in GetChildView and fails when it finds another.
  m_pViewClass = wxCLASSINFO(CQVWebToolValidatorSplitView);
  Bind(utl::EVT_PRIVATE_MESSAGE, &CQVWebToolValidatorFrame::OnOutcome, this, kValidatorOutcomeMessage);
}

CQVWebToolValidatorFrame::~CQVWebToolValidatorFrame() {
  // The flag must be set before the join: a running exchange polls it through limits.cancelled,
  // and without it the join would wait for the exchange to run its course. The join must come
  // before the members go, because the workers use this frame.
  stopping_ = true;
  workers_.JoinAll();
}

bool CQVWebToolValidatorFrame::Create(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size,
                                      long style, const wxString& name) {
  if (!CChildFrameWnd::Create(parent, id, pos, size, style, name)) return false;
  auto* split = dynamic_cast<CQVWebToolValidatorSplitView*>(GetChildView());
  if (split == nullptr) return false;
  auto* left = dynamic_cast<CViewFrameWnd*>(split->GetLeftPane());
  auto* right = dynamic_cast<CViewFrameWnd*>(split->GetRightPane());
  // Each pane is a view frame that hosts the real frame, hence the two steps; a pane of another
  // class leaves a null that fails Create below.
  errorFrame_ = left != nullptr ? dynamic_cast<CQVWebToolValidatorErrorFrame*>(left->GetFrame()) : nullptr;
  editFrame_ = right != nullptr ? dynamic_cast<CQVWebToolValidatorEditFrame*>(right->GetFrame()) : nullptr;
  if (errorFrame_ == nullptr || editFrame_ == nullptr) return false;

  bar_ = new CQVToolBar;
  if (!bar_->CreateForDpi(this, IDR_WEBTOOL_VALIDATOR_BAR, IDR_WEBTOOL_VALIDATOR_BAR_120,
                          IDR_WEBTOOL_VALIDATOR_BAR_LARGE, 12, 12))
    return false;
  bar_->Realize();
  RecalcLayout(true);

  Bind(
      wxEVT_MENU, [this](wxCommandEvent&) { OnStartValidator(); }, ID_VALIDATOR_START);
  Bind(
      wxEVT_MENU, [this](wxCommandEvent&) { OnRestartValidator(); }, ID_VALIDATOR_RESTART);
  Bind(
      wxEVT_MENU, [this](wxCommandEvent&) { OnSaveAs(); }, ID_FILE_SAVE_AS);
  Bind(
      wxEVT_UPDATE_UI,
      [this](wxUpdateUIEvent& event) {
        event.Enable(controller_ != nullptr && controller_->GetValidatorState().CanStart());
      },
      ID_VALIDATOR_START);
  for (int command : {ID_VALIDATOR_RESTART, ID_FILE_SAVE_AS})
    Bind(
        wxEVT_UPDATE_UI,
        [this](wxUpdateUIEvent& event) {
          event.Enable(controller_ != nullptr && controller_->GetValidatorState().CanRestart());
        },
        command);
  Bind(wxEVT_CHAR_HOOK, &CQVWebToolValidatorFrame::OnCharHook, this);
  return true;
}

void CQVWebToolValidatorFrame::PlaceWindows() {
  CChildFrameWnd::PlaceWindows();
  // The bar may not exist yet when this runs, and a later call must not insert it twice, so both
  // are checked. Position 0 puts it ahead of what the sizer already holds.
  wxBoxSizer* sizer = GetFrameSizer();
  if (sizer != nullptr && bar_ != nullptr && sizer->GetItem(bar_) == nullptr)
    sizer->Insert(0, bar_, 0, wxEXPAND);
}

void CQVWebToolValidatorFrame::AttachController(CQVWebToolController* controller) {
  controller_ = controller;
  CQVValidatorState& state = controller->GetValidatorState();
  state.SetValidatorFrame(this);
  state.SetErrorFrame(errorFrame_);
  state.SetEditFrame(editFrame_);
  errorFrame_->controller = controller;
  editFrame_->controller = controller;
  if (CQVWebToolValidatorErrorView* list = errorFrame_->GetErrorView()) {
    list->controller = controller;
    state.SetErrorView(list);
  }
  // When there is no editor yet, EnsureEditView connects it to the controller and the state later.
  if (CQVWebToolValidatorEditView* editor = editFrame_->GetEditView()) {
    editor->controller = controller;
    state.SetEditView(editor);
  }
}

CQVWebToolValidatorEditView* CQVWebToolValidatorFrame::EnsureEditView() {
  return editFrame_ != nullptr ? editFrame_->EnsureEditView() : nullptr;
}

PageValidationSettings CQVWebToolValidatorFrame::Settings() const {
  PageValidationSettings settings;
  if (settingsSource) {
    settings = settingsSource();
  } else if (CQVWorkspaceHost* host = GetWorkspaceHost()) {
    settings.address = host->GetProfileString(kValidatorSettingsSection, kValidatorAddressEntry);
    // The profile keeps the number as its text.
    long allowed = 0;
    // A missing entry, "0" or text that is no number gives false; "1" gives true.
    settings.validateLocalPages =
        host->GetProfileString(kValidatorSettingsSection, kValidateLocalPagesEntry).Trim().ToLong(&allowed) &&
        allowed != 0;
  }
  // Applies to settingsSource as well as to the profile, so an empty address never reaches a job.
  if (settings.address.empty()) settings.address = kDefaultValidatorAddress;
  return settings;
}

void CQVWebToolValidatorFrame::OnStartValidator() {
  if (controller_ == nullptr || stopping_) return;
  CQVValidatorState& state = controller_->GetValidatorState();
  if (!state.CanStart()) return;
  // Made before the worker starts, so that the page's source has an editor to go into when the
  // outcome arrives.
  EnsureEditView();
  state.ShowRunning(true);
  CQVValidatorJob job;
  // Raised even when the page is refused below, so an earlier job's result still in the message
  // queue no longer matches.
  job.number = ++job_;
  // The address is the page's as it is now, taken here: the record is the
  // user-interface thread's.
  if (CQVContext::Impl::Data* design = controller_->GetDesignRecord()) job.url = design->settings.GetUrl();
  const PageValidationSettings settings = Settings();
  job.address = settings.address;
  job.limits = limits;
  // A page that is not to leave the machine is neither read nor sent. No
  // address and an "about:" page are no such page: reading them fails on
  // its own.
  const bool noPage = job.url.empty() || job.url.Lower().StartsWith("about:");
  if (!settings.validateLocalPages && !noPage && IsPrivatePageAddress(job.url)) {
    CQVValidatorResult refused;
    refused.service = settings.address;
    refused.failure = ValidatorFailure::kPrivatePage;
    state.ShowFailure(refused);
  } else {
    StartWorker(std::move(job));
  }
  // Refused pages and workers that could not be started count too; calls that returned early above
  // do not.
  qvengine::get_statistics_value(u"webtool_validator_start_n")++;
}

void CQVWebToolValidatorFrame::OnRestartValidator() {
  if (controller_ == nullptr || stopping_) return;
  CQVValidatorState& state = controller_->GetValidatorState();
  if (!state.CanRestart()) return;
  CQVValidatorJob job;
  if (CQVWebToolValidatorEditView* editor = EnsureEditView()) editor->GetText(job.text);
  if (job.text.empty()) {
    // Nothing to send: back to idle, with nothing left to validate again.
    state.SetHasContent(0);
    state.ShowIdle();
    return;
  }
  // Reached only with text to send, so an empty editor neither shows the running state nor uses up
  // a job number.
  state.ShowRunning(false);
  job.number = ++job_;
  job.fragment = true;
  job.address = Settings().address;
  job.limits = limits;
  StartWorker(std::move(job));
}

void CQVWebToolValidatorFrame::OnSaveAs() {
  // Ctrl+S gets here without passing the menu command's enabling, so the rule is tested again.
  if (controller_ == nullptr || !controller_->GetValidatorState().CanRestart()) return;
  if (CQVWebToolValidatorEditView* editor = EnsureEditView()) editor->SaveAs();
}

void CQVWebToolValidatorFrame::OnCharHook(wxKeyEvent& event) {
  // The modifiers must be exactly Ctrl: Ctrl+Shift+S goes on to the other handlers.
  const bool ctrlS =
      event.GetModifiers() == wxMOD_CONTROL && (event.GetKeyCode() == 'S' || event.GetKeyCode() == 's');
  if (!ctrlS) {
    event.Skip();
    return;
  }
  // The event is not skipped, so the editor does not receive Ctrl+S even when there is nothing to
  // save.
  OnSaveAs();
}

void CQVWebToolValidatorFrame::StartWorker(CQVValidatorJob job) {
  // Clears away workers that have ended, so finished threads do not pile up over many validations.
  workers_.JoinFinished();
  utl::WorkerThreads::DoneFlag done = utl::WorkerThreads::NewDoneFlag();
  // The job moves into the body and from there into Run, which is why the lambda is mutable. The
  // done flag is shared by the worker, which sets it, and workers_, which watches it.
  std::function<void()> body = [this, job = std::move(job), done]() mutable { Run(std::move(job), done); };
  try {
    std::thread thread = threadStarter ? threadStarter(std::move(body)) : std::thread(std::move(body));
    workers_.Add(std::move(thread), done);
  } catch (const std::system_error&) {
    // No worker: nothing runs, the tab returns to idle.
    if (controller_ != nullptr) controller_->GetValidatorState().ShowIdle();
  }
}

bool CQVWebToolValidatorFrame::HasRunningWorker() {
  return !workers_.JoinFinished();
}

// Runs on the worker thread, so it works on its own job and outcome, reads stopping_ and touches
// no window.
void CQVWebToolValidatorFrame::Run(CQVValidatorJob job, std::shared_ptr<std::atomic<bool>> done) {
  // On Linux a thread id given here changes the nice value of that thread alone, not of the whole
  // process.
  setpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)), kValidatorWorkerNice);
  ValidatorOptions options;
  options.address = job.address;
  options.limits = job.limits;
  options.limits.cancelled = [this] { return stopping_.load(); };
  ValidatorOutcome outcome;
  outcome.number = job.number;
  outcome.fragment = job.fragment;
  try {
    if (job.fragment) {
      outcome.answered = ValidateText(outcome.result, job.text, options);
    } else {
      outcome.answered = ValidateUrl(job.url, outcome.result, outcome.page, options);
      // The charset is worked out here, so a long page does not hold up the user interface.
      if (outcome.answered) outcome.charset = DetectCharset(outcome.page);
    }
  } catch (const std::exception&) {
    // An exception leaving a thread's function would end the program, so it becomes an unanswered
    // outcome instead.
    outcome.answered = false;
  }
  if (!outcome.answered) {
    // A partly read page is dropped, while the failure reason in the result stays for ShowFailure.
    outcome.result.answered = 0;
    outcome.page.clear();
  }
  // Posted, not sent, so the worker never waits for the user-interface thread, which may itself be
  // waiting in the destructor's join. The message carries a copy because outcome ends with this
  // function. The done flag follows the post, so a worker can count as finished before its result
  // has been handled.
  if (!stopping_) utl::PostPrivateMessage(this, kValidatorOutcomeMessage, 0, utl::CopyOf(outcome));
  *done = true;
}

void CQVWebToolValidatorFrame::OnOutcome(utl::PrivateMessageEvent& message) {
  message.SetResult(0);
  const auto* outcome = message.LParamAs<ValidatorOutcome>();
  // Only the latest validation's result counts.
  if (outcome == nullptr || outcome->number != job_ || controller_ == nullptr || stopping_) return;
  CQVValidatorState& state = controller_->GetValidatorState();
  if (!outcome->answered) {
    state.ShowFailure(outcome->result);
    return;
  }
  // The page goes in before the results, so the listed lines have their text to point to. A
  // fragment came from the editor, whose text is left as it is, along with edits made meanwhile.
  if (!outcome->fragment) state.SetEditorContent(outcome->page, outcome->charset);
  state.ShowResults(outcome->result);
}
