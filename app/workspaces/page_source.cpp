#include "app/workspaces/page_source.h"

#include <errno.h>
#include <fcntl.h>
#include <unistd.h>
#include <wx/filename.h>

#include <atomic>
#include <fstream>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

#include "app/controls/message_boxes.h"
#include "app/utl/charset_helpers.h"
#include "app/utl/private_message.h"
#include "app/utl/shell_folders.h"
#include "app/utl/url_helpers.h"
#include "app/utl/worker_threads.h"
#include "app/workspaces/ellipsize_middle.h"
#include "app/workspaces/workspace_host.h"
#include "engine/statistics/statistics_value.h"

namespace {

// The worker's result, posted to the user-interface thread.
constexpr unsigned int WM_QV_SOURCECODEREADY = 0x620;

struct PageSourceJob {
  unsigned generation = 0;
  wxString url;
  wxString name;
  std::string bytes;
  std::u16string charset;
};

std::atomic<int> g_busy{0};

// How writing the external editor's file ended.
enum class SourceFileWrite { Written, NotOpened, WriteFailed };

// Creates or empties the file at path (user-only access) and writes bytes
// into it; error says why a write failed.
SourceFileWrite WriteSourceFile(const std::string& path, const std::string& bytes, std::error_code& error) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return SourceFileWrite::NotOpened;
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t wrote = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) {
      error = std::error_code(wrote < 0 ? errno : EIO, std::generic_category());
      ::close(fd);
      return SourceFileWrite::WriteFailed;
    }
    done += static_cast<std::size_t>(wrote);
  }
  if (::close(fd) != 0) {
    error = std::error_code(errno, std::generic_category());
    return SourceFileWrite::WriteFailed;
  }
  return SourceFileWrite::Written;
}

// The fetches of the process: their workers, and the handler the results
// come back to on the user-interface thread. Made by the first network
// fetch; it stays until the process ends. Each worker is joined once its
// page is delivered (or when the next fetch starts), so finished workers
// do not pile up. Stop starts a new generation: the fetches of the old one
// are aborted and what they posted is dropped. The workers are started,
// joined and stopped on the user-interface thread only.
class PageSourceFetcher : public wxEvtHandler {
 public:
  PageSourceFetcher() {
    Bind(utl::EVT_PRIVATE_MESSAGE, &PageSourceFetcher::OnReady, this, WM_QV_SOURCECODEREADY);
  }

  static PageSourceFetcher& Get() {
    static PageSourceFetcher* fetcher = new PageSourceFetcher;
    return *fetcher;
  }

  void SetReader(PageSourceReader reader) {
    std::lock_guard<std::mutex> lock(mutex_);
    reader_ = std::move(reader);
  }

  void Start(const wxString& url) {
    PageSourceReader reader;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      reader = reader_;
    }
    workers_.JoinFinished();
    ++g_busy;
    const unsigned generation = generation_.load();
    utl::WorkerThreads::DoneFlag done = utl::WorkerThreads::NewDoneFlag();
    try {
      workers_.Add(std::thread([this, url, reader, generation, done] { Run(url, reader, generation, done); }),
                   done);
    } catch (const std::exception&) {
      // No thread: nothing is fetched and nothing shown.
      --g_busy;
    }
  }

  void Stop() {
    ++generation_;
    workers_.JoinAll();
    g_busy = 0;
  }

  // Workers not joined yet, running or finished.
  int WorkerCount() const { return static_cast<int>(workers_.Count()); }

 private:
  // On the worker: read, detect, post. No exception leaves it. The done
  // flag is set before the post, which is the worker's last step and never
  // waits: the delivery joins the worker at once.
  void Run(wxString url, PageSourceReader reader, unsigned generation, utl::WorkerThreads::DoneFlag done) {
    PageSourceJob job;
    job.generation = generation;
    job.url = url;
    try {
      job.name = PageSourceFileName(url);
      utl::UrlReadLimits limits;
      limits.cancelled = [this, generation] { return generation_.load() != generation; };
      const bool read = reader ? reader(url, job.bytes, limits) : utl::ReadUrlContent(url, job.bytes, limits);
      if (read) {
        try {
          job.charset = utl::DetectPageCharset(job.bytes);
        } catch (...) {
          // The page goes with no charset: the editor's default.
          job.charset.clear();
        }
      } else {
        job.bytes.clear();
      }
    } catch (...) {
      job.bytes.clear();
      job.charset.clear();
    }
    done->store(true);
    if (generation_.load() != generation) return;
    if (!utl::PostPrivateMessage(this, WM_QV_SOURCECODEREADY, 0, utl::CopyOf(job))) --g_busy;
  }

  // On the user-interface thread: the page to its editor.
  void OnReady(utl::PrivateMessageEvent& message) {
    // The worker that posted this has set its flag: it ends now.
    workers_.JoinFinished();
    const auto* job = message.LParamAs<PageSourceJob>();
    // A job of before the last Stop: the count is 0 already and nothing is
    // shown.
    if (job == nullptr || job->generation != generation_.load()) return;
    // The command is enabled again only once the page is shown.
    struct Done {
      ~Done() { --g_busy; }
    } done;
    CQVWorkspaceHost* host = GetWorkspaceHost();
    if (host == nullptr) return;
    wxString program;
    if (host->GetExternalEditor(program)) {
      // A file that cannot be made shows nothing and starts nothing; one
      // that could not be written whole says so, and the editor still
      // opens what it holds.
      const wxString path = GetAppTempFolder() + job->name;
      std::error_code error;
      const SourceFileWrite written = WriteSourceFile(path.utf8_string(), job->bytes, error);
      if (written == SourceFileWrite::NotOpened) return;
      if (written == SourceFileWrite::WriteFailed)
        ShowFileSaveErrorMessage(path, wxString::FromUTF8(error.message()), GetWorkspaceMainWindow());
      host->StartExternalEditor(program, path);
    } else {
      host->OpenSourceInEditor(job->bytes, std::wstring(job->charset.begin(), job->charset.end()), job->name);
    }
  }

  std::mutex mutex_;
  utl::WorkerThreads workers_;
  std::atomic<unsigned> generation_{0};
  PageSourceReader reader_;
};

// A local file that can be opened: its path and its name.
bool OpenableFile(const wxString& url, wxString& path, wxString& name) {
  utl::FileUrlToPath(path, url);
  std::ifstream file(path.utf8_string(), std::ios::binary);
  if (!file.is_open() || wxFileName::DirExists(path)) return false;
  name = wxFileName(path).GetFullName();
  return true;
}

}  // namespace

wxString PageSourceFileName(const wxString& url) {
  wxString flat;
  utl::UrlToFlatName(flat, url);
  wxString name = EllipsizeMiddle(flat, 30);
  for (wxString::iterator at = name.begin(); at != name.end(); ++at) {
    const wxUniChar c = *at;
    if (c < 0x20 || c == 0x7F || c == '/' || c == '\\') *at = '_';
  }
  if (name.empty() || name == "." || name == "..") name = "page";
  return name;
}

void ViewPageSource(const wxString& url) {
  try {
    qvengine::get_statistics_value(u"view_source_code_n")++;
  } catch (const std::exception&) {
  }
  if (utl::IsLocalFileUrl(url)) {
    wxString path, name;
    CQVWorkspaceHost* host = GetWorkspaceHost();
    if (host != nullptr && OpenableFile(url, path, name)) {
      wxString program;
      if (host->GetExternalEditor(program)) {
        host->StartExternalEditor(program, wxFileName(path).GetAbsolutePath());
      } else {
        host->OpenFileInEditor(path, name);
      }
      return;
    }
    // A file that cannot be opened goes the way of a download, which
    // delivers an empty page when it cannot be read there either.
  }
  PageSourceFetcher::Get().Start(url);
}

int GetPageSourceBusyFlag() {
  return g_busy.load();
}

int GetPageSourceWorkerCount() {
  return PageSourceFetcher::Get().WorkerCount();
}

void StopPageSource() {
  PageSourceFetcher::Get().Stop();
}

void SetPageSourceReader(PageSourceReader reader) {
  PageSourceFetcher::Get().SetReader(std::move(reader));
}
