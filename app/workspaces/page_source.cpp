#include "app/workspaces/page_source.h"

#include <wx/filename.h>

#include <atomic>
#include <fstream>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "app/utl/charset_helpers.h"
#include "app/utl/private_message.h"
#include "app/utl/shell_folders.h"
#include "app/utl/url_helpers.h"
#include "app/workspaces/ellipsize_middle.h"
#include "app/workspaces/workspace_host.h"
#include "engine/statistics/statistics_value.h"
#include "tools/safe_file.h"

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

// The fetches of the process: their workers, and the handler the results
// come back to on the user-interface thread. Made by the first network
// fetch; it stays until the process ends. Stop starts a new generation:
// the fetches of the old one are aborted and what they posted is dropped.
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
    ++g_busy;
    try {
      std::lock_guard<std::mutex> lock(mutex_);
      const unsigned generation = generation_.load();
      workers_.emplace_back([this, url, reader, generation] { Run(url, reader, generation); });
    } catch (const std::exception&) {
      // No thread: nothing is fetched and nothing shown.
      --g_busy;
    }
  }

  void Stop() {
    ++generation_;
    std::vector<std::thread> workers;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      workers.swap(workers_);
    }
    for (std::thread& worker : workers)
      if (worker.joinable()) worker.join();
    g_busy = 0;
  }

 private:
  // On the worker: read, detect, post. No exception leaves it.
  void Run(wxString url, PageSourceReader reader, unsigned generation) {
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
    if (generation_.load() != generation) return;
    if (!utl::PostPrivateMessage(this, WM_QV_SOURCECODEREADY, 0, utl::CopyOf(job))) --g_busy;
  }

  // On the user-interface thread: the page to its editor.
  void OnReady(utl::PrivateMessageEvent& message) {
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
      const wxString path = GetAppTempFolder() + job->name;
      std::error_code error;
      if (!tools::replace_file_contents(path.utf8_string(), job->bytes, error)) return;
      host->StartExternalEditor(program, path);
    } else {
      host->OpenSourceInEditor(job->bytes, std::wstring(job->charset.begin(), job->charset.end()), job->name);
    }
  }

  std::mutex mutex_;
  std::vector<std::thread> workers_;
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

void StopPageSource() {
  PageSourceFetcher::Get().Stop();
}

void SetPageSourceReader(PageSourceReader reader) {
  PageSourceFetcher::Get().SetReader(std::move(reader));
}
