/*
 * Runs page validations on worker threads and passes their results to the main window.
 * StartPageValidation numbers the start, announces the running state and hands a worker its own
 * copy of the job. Run does the exchange off the user-interface thread and posts the outcome back
 * to this object. OnOutcome forwards it if its number is still the workspace's latest. The stop
 * flag is shared by both sides: it cancels exchanges and silences late results.
 */
#include "app/webtools/page_validation.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <exception>
#include <system_error>

#include "app/utl/main_frame_messages.h"
#include "app/webtools/local_page_address.h"

const char kValidatorSettingsSection[] = "Settings\\WebTool";
const char kValidatorAddressEntry[] = "ValidatorAddress";
const char kValidateLocalPagesEntry[] = "ValidateLocalPages";

namespace {

// A worker's result to this object; the number is private to it.
constexpr unsigned int kOutcomeMessage = 0x6B0;
// Below the user-interface thread's priority (a thread's nice value).
constexpr int kWorkerNice = 10;

}  // namespace

CQVPageValidation::CQVPageValidation(wxEvtHandler* mainWindow, SettingsSource settings,
                                     ValidatorLimits limits)
    : mainWindow_(mainWindow), settings_(std::move(settings)), limits_(std::move(limits)) {
  Bind(utl::EVT_PRIVATE_MESSAGE, &CQVPageValidation::OnOutcome, this, kOutcomeMessage);
}

CQVPageValidation::~CQVPageValidation() {
  Stop();
}

void CQVPageValidation::StartPageValidation(const CQVWorkspaceKey& key, const wxString& url) {
  if (url.CmpNoCase("about:blank") == 0 || stopping_) return;
  // A later start supersedes every earlier one of the workspace, whether it
  // sends anything or not.
  const std::uint64_t number = ++starts_[{key.tab, key.mode}];
  // Sent before the local-page check, so a page that is not sent still replaces the previous
  // page's verdict with the running state.
  utl::SendPrivateMessage(mainWindow_, utl::WM_QV_VALIDATIONSTATE, utl::CopyOf(key),
                          utl::CopyOf(CQVValidationState{1, 0, 0, 0}));
  PageValidationSettings settings = settings_ ? settings_() : PageValidationSettings();
  if (settings.address.empty()) settings.address = kDefaultValidatorAddress;
  if (!settings.validateLocalPages && IsPrivatePageAddress(url)) return;
  // Clears away workers that have finished, so they do not pile up from start to start.
  workers_.JoinFinished();
  CQVPageValidationJob job{key, url, number, settings};
  utl::WorkerThreads::DoneFlag done = utl::WorkerThreads::NewDoneFlag();
  try {
    workers_.Add(std::thread(&CQVPageValidation::Run, this, std::move(job), done), done);
  } catch (const std::system_error&) {
    // No thread: the workspace stays in the running state.
  }
}

void CQVPageValidation::Stop() {
  // The flag has to be set before joining: running exchanges poll it through limits.cancelled, and
  // would otherwise run to their own end while this thread waits.
  stopping_ = true;
  workers_.JoinAll();
}

bool CQVPageValidation::IsIdle() {
  return workers_.JoinFinished();
}

void CQVPageValidation::Run(CQVPageValidationJob job, std::shared_ptr<std::atomic<bool>> done) {
  // On Linux the nice value belongs to a thread, so passing the thread's id lowers this worker
  // alone.
  setpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)), kWorkerNice);
  ValidatorOptions options;
  options.address = job.settings.address;
  options.limits = limits_;
  // Capturing this is sound because the destructor joins the workers before the members go.
  options.limits.cancelled = [this] { return stopping_.load(); };
  options.address_only = !job.settings.validateLocalPages;
  CQVValidatorResult result;
  bool answered = false;
  // An exception leaving a thread's function would end the process; here it counts as no answer.
  try {
    answered = ValidateUrlSummary(job.url, result, options);
  } catch (const std::exception&) {
    answered = false;
  }
  if (answered && !stopping_) {
    Outcome outcome{
        job.key, job.number,
        CQVValidationState{0, result.status.CmpNoCase("valid") == 0 ? 1 : 0, result.errors, result.warnings}};
    // Posted to this object rather than the main window, so starts_ is touched on the
    // user-interface thread alone and needs no lock.
    utl::PostPrivateMessage(this, kOutcomeMessage, 0, utl::CopyOf(outcome));
  }
  *done = true;
}

void CQVPageValidation::OnOutcome(utl::PrivateMessageEvent& message) {
  message.SetResult(0);
  const auto* outcome = message.LParamAs<Outcome>();
  if (outcome == nullptr || stopping_) return;
  const auto last = starts_.find({outcome->key.tab, outcome->key.mode});
  // If start 1 answers after start 2 of the same workspace, the map holds 2 and the outcome is
  // dropped.
  if (last == starts_.end() || last->second != outcome->number) return;
  utl::SendPrivateMessage(mainWindow_, utl::WM_QV_VALIDATIONSTATE, utl::CopyOf(outcome->key),
                          utl::CopyOf(outcome->state));
}
