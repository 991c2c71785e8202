#include "app/shell/update_checker.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <wx/utils.h>

#include <memory>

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

void CQVUpdateChecker::EndQuestion() {
  if (question_ == nullptr) return;
  // The question's modal loop ends when control returns to it, after this
  // object and its parent may be gone: the dialog leaves its parent now (so
  // the parent's destruction does not delete it under its own loop), and
  // the asking call, told by its token, touches neither this object nor the
  // parent afterwards and stores nothing.
  *alive_ = false;
  if (question_->IsModal()) question_->EndModal(kUpdateClosed);
  if (wxWindow* parent = question_->GetParent()) {
    parent->RemoveChild(question_);
    question_->SetParent(nullptr);
  }
  question_ = nullptr;
}

void CQVUpdateChecker::Start(const wxString& url) {
  if (url.empty() || stopping_) return;
  std::lock_guard<std::mutex> lock(mutex_);
  workers_.emplace_back(&CQVUpdateChecker::Run, this, url);
}

void CQVUpdateChecker::Stop() {
  stopping_ = true;
  EndQuestion();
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
  int answer = kUpdateClosed;
  if (hooks_.ask) {
    answer = hooks_.ask(announcement.versionText);
  } else {
    const std::shared_ptr<bool> alive = alive_;
    auto* question = new CQVUpdateDialog(parent_, UpdateQuestionText(announcement.versionText));
    question_ = question;
    answer = question->ShowModal();
    // Its parent may be gone; the dialog goes at the next idle time.
    question->Destroy();
    if (!*alive) return;
    question_ = nullptr;
  }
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
