#include "app/shell/update_checker.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <wx/utils.h>

#include "app/shell/app_singletons.h"
#include "app/shell/qv_profile.h"
#include "app/shell/qv_update_dialog.h"

namespace {

// The message of the posted task; this object is its only target, so the
// number is private to it.
constexpr unsigned int kUpdateFoundMessage = 0x6A0;

const char kSettingsSection[] = "Settings";
const char kCheckedVerIdEntry[] = "CheckedVerID";

}  // namespace

CQVUpdateChecker::CQVUpdateChecker(wxWindow* parent, UpdateFetchLimits limits, Hooks hooks)
    : parent_(parent), limits_(limits), hooks_(std::move(hooks)) {
  Bind(utl::EVT_PRIVATE_MESSAGE, &CQVUpdateChecker::OnFound, this, kUpdateFoundMessage);
}

CQVUpdateChecker::~CQVUpdateChecker() {
  Stop();
}

void CQVUpdateChecker::Start(const wxString& url) {
  if (url.empty() || stopping_) return;
  std::lock_guard<std::mutex> lock(mutex_);
  workers_.emplace_back(&CQVUpdateChecker::Run, this, url);
}

void CQVUpdateChecker::Stop() {
  stopping_ = true;
  std::vector<std::thread> workers;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    workers.swap(workers_);
  }
  for (std::thread& worker : workers) worker.join();
}

void CQVUpdateChecker::Run(wxString url) {
  // The lowest priority for this thread alone (a thread's nice value on
  // this system); a failure leaves the default.
  setpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)), 19);
  UpdateAnnouncement announcement;
  const bool found = CheckForUpdate(url, announcement, limits_, [this] { return stopping_.load(); });
  if (!found || !announcement.newer || stopping_) return;
  utl::PostPrivateMessage(this, kUpdateFoundMessage, 0, utl::CopyOf(announcement));
}

void CQVUpdateChecker::OnFound(utl::PrivateMessageEvent& message) {
  message.SetResult(0);
  if (const auto* announcement = message.LParamAs<UpdateAnnouncement>()) OfferUpdate(*announcement);
}

void CQVUpdateChecker::OfferUpdate(const UpdateAnnouncement& announcement) {
  // One question at a time: a second check that ends while the dialog is
  // open leaves the answer to the one being asked.
  if (stopping_ || asking_ || !announcement.newer) return;
  if (!IsAcceptableDownloadUrl(announcement.downloadUrl)) return;
  CQVProfile& profile = GetAppProfile();
  if (profile.GetProfileInt(kSettingsSection, kCheckedVerIdEntry, 0) >= announcement.build) return;
  asking_ = true;
  const int answer = hooks_.ask ? hooks_.ask(announcement.versionText)
                                : AskDownloadNewVersion(parent_, announcement.versionText);
  asking_ = false;
  if (answer == kUpdateLater) return;
  if (answer == kUpdateYes) {
    if (hooks_.open) {
      hooks_.open(announcement.downloadUrl);
    } else {
      wxLaunchDefaultBrowser(announcement.downloadUrl);
    }
  }
  profile.WriteProfileInt(kSettingsSection, kCheckedVerIdEntry, announcement.build);
}
