#pragma once

// Drives a real plugrun process as its owner: makes the channel, starts the
// program with the channel name, receives its events on a thread of its
// own, and sends requests with their replies.
//
//   qv_test::host_driver host;
//   ASSERT_TRUE(host.wait_event(1));                       // host_started
//   auto reply = host.request(qvengine::make_message(qvengine::ping_request()));
//   ASSERT_TRUE(reply);
//
// Every wait has a generous bound; nothing sleeps for a fixed time.

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <boost/date_time/posix_time/posix_time_types.hpp>

#include "engine/catalogue/catalogue_messages.h"
#include "tests/support/eventually.h"
#include "tests/support/text.h"
#include "tools/ipc/channel_manager.h"

extern char** environ;

namespace qv_test {

using bytes = std::vector<unsigned char>;

// An incoming message made from kept bytes, for the catalogue's readers.
inline tools::ipc::imessage as_message(const bytes& payload) {
  return tools::ipc::imessage(payload.data(), payload.size(), nullptr, 0);
}

// A channel name in decimal digits, as the engine library makes them.
inline std::string numeric_channel_name() {
  static std::atomic<unsigned> counter{0};
  return std::to_string((static_cast<unsigned>(getpid()) << 10) + (++counter % 1024));
}

class host_driver {
 public:
  struct event {
    std::int32_t kind;
    bytes payload;  // the whole message, kind included
  };

  // how: "direct" starts plugrun as this process's child; "shell" starts it
  // from a shell that stays its parent (child() is the shell, host_pid()
  // plugrun). The host gets this process's DISPLAY only with keepDisplay.
  explicit host_driver(const std::string& how = "direct", bool keepDisplay = false)
      : name_(numeric_channel_name()), channel_(name_.c_str(), tools::ipc::queue_side::owner) {
    channel_.set_message_handler([this](tools::ipc::imessage message) {
      bytes copy(message.data(), message.data() + message.size());
      std::lock_guard<std::mutex> guard(lock_);
      if (message.get_responder()) requests_.push_back(message.get_responder());
      events_.push_back(event{message.read<std::int32_t>(), std::move(copy)});
      arrived_.push_back(events_.back().kind);
      changed_.notify_all();
    });
    receiver_ = std::thread([this] {
      while (!stop_) {
        channel_.receive(boost::posix_time::microsec_clock::universal_time() +
                         boost::posix_time::milliseconds(20));
      }
    });
    const std::string program = QV_OUTPUT_DIR "/plugrun";
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
      if (keepDisplay || std::string(*e).rfind("DISPLAY=", 0) != 0) env.push_back(*e);
    }
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(&e[0]);
    envp.push_back(nullptr);
    std::vector<std::string> args;
    if (how == "shell") {
      pidFile_ = std::string("/tmp/qv_plugrun_pid_") + name_;
      args = {"/bin/sh", "-c", "\"$0\" \"$1\" & echo $! > \"$2\"; wait", program, name_, pidFile_};
    } else {
      args = {program, name_};
    }
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(&a[0]);
    argv.push_back(nullptr);
    posix_spawn(&child_, argv[0], nullptr, nullptr, argv.data(), envp.data());
  }

  ~host_driver() {
    if (child_ > 0 && !exited_) {
      kill(child_, SIGKILL);
      waitpid(child_, nullptr, 0);
    }
    if (hostPid_ > 0) kill(hostPid_, SIGKILL);
    stop_ = true;
    if (receiver_.joinable()) receiver_.join();
    if (!pidFile_.empty()) unlink(pidFile_.c_str());
  }

  pid_t child() const { return child_; }

  // The plugrun started by the shell.
  pid_t host_pid() {
    eventually(
        [&] {
          if (FILE* f = std::fopen(pidFile_.c_str(), "r")) {
            int pid = 0;
            if (std::fscanf(f, "%d", &pid) == 1) hostPid_ = pid;
            std::fclose(f);
          }
          return hostPid_ > 0;
        },
        std::chrono::seconds(10));
    return hostPid_;
  }

  // The first event of that kind not yet taken; false after the bound.
  bool wait_event(std::int32_t kind, bytes* payload = nullptr,
                  std::chrono::milliseconds bound = std::chrono::seconds(10)) {
    std::unique_lock<std::mutex> guard(lock_);
    bool found = changed_.wait_for(guard, bound, [&] {
      for (auto it = events_.begin(); it != events_.end(); ++it) {
        if (it->kind == kind) {
          if (payload) *payload = it->payload;
          events_.erase(it);
          return true;
        }
      }
      return false;
    });
    return found;
  }

  // Kinds of every event received so far, in arrival order (taken or not).
  std::vector<std::int32_t> event_kinds() {
    std::lock_guard<std::mutex> guard(lock_);
    return arrived_;
  }

  std::vector<event> pending_events() {
    std::lock_guard<std::mutex> guard(lock_);
    return std::vector<event>(events_.begin(), events_.end());
  }

  void send(const tools::ipc::omessage& message) { channel_.send(message); }

  // Events that came as requests and are not answered yet.
  std::size_t unanswered() {
    std::lock_guard<std::mutex> guard(lock_);
    return requests_.size();
  }
  // Answers the oldest such event with an empty reply; false when none waits.
  bool answer_oldest() {
    tools::ipc::responder oldest;
    {
      std::lock_guard<std::mutex> guard(lock_);
      if (requests_.empty()) return false;
      oldest = requests_.front();
      requests_.pop_front();
    }
    oldest.respond(tools::ipc::omessage());
    return true;
  }

  // A request and its reply; empty after the bound.
  std::optional<bytes> request(const tools::ipc::omessage& message,
                               std::chrono::milliseconds bound = std::chrono::seconds(10)) {
    auto slot = std::make_shared<reply_slot>();
    channel_.send_request(message,
                          tools::ipc::make_cancellable_response_handler([slot](tools::ipc::imessage reply) {
                            std::lock_guard<std::mutex> guard(slot->lock);
                            slot->payload = bytes(reply.data(), reply.data() + reply.size());
                            ++slot->count;
                            slot->changed.notify_all();
                          }));
    std::unique_lock<std::mutex> guard(slot->lock);
    if (!slot->changed.wait_for(guard, bound, [&] { return slot->count > 0; })) return std::nullopt;
    return slot->payload;
  }

  // Sends a request whose reply is collected later with the returned slot.
  struct reply_slot {
    std::mutex lock;
    std::condition_variable changed;
    bytes payload;
    int count = 0;
    bool wait(std::chrono::milliseconds bound = std::chrono::seconds(10)) {
      std::unique_lock<std::mutex> guard(lock);
      return changed.wait_for(guard, bound, [&] { return count > 0; });
    }
  };
  std::shared_ptr<reply_slot> request_later(const tools::ipc::omessage& message) {
    auto slot = std::make_shared<reply_slot>();
    channel_.send_request(message,
                          tools::ipc::make_cancellable_response_handler([slot](tools::ipc::imessage reply) {
                            std::lock_guard<std::mutex> guard(slot->lock);
                            slot->payload = bytes(reply.data(), reply.data() + reply.size());
                            ++slot->count;
                            slot->changed.notify_all();
                          }));
    return slot;
  }

  // The child's exit: its code, or 128 + the signal that ended it; -1 when
  // it did not end within the bound.
  int wait_exit(std::chrono::milliseconds bound = std::chrono::seconds(15)) {
    int status = 0;
    if (!eventually([&] { return waitpid(child_, &status, WNOHANG) == child_; }, bound)) return -1;
    exited_ = true;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }

  const std::string& name() const { return name_; }

 private:
  std::string name_;
  tools::ipc::channel_manager channel_;
  std::mutex lock_;
  std::condition_variable changed_;
  std::deque<event> events_;
  std::deque<tools::ipc::responder> requests_;
  std::vector<std::int32_t> arrived_;
  std::atomic<bool> stop_{false};
  std::thread receiver_;
  pid_t child_ = -1;
  pid_t hostPid_ = -1;
  bool exited_ = false;
  std::string pidFile_;
};

// The test engine as the host loads it.
const char* const testengine_path = QV_TESTENGINE_DIR "/testengine.so";

// Request 3 with the given install folder and fixed other settings.
inline tools::ipc::omessage settings_message(const std::string& installFolder) {
  qvengine::application_settings_request r;
  r.settings.install_folder.assign(installFolder.begin(), installFolder.end());
  r.settings.plugins_folder = u"/plugins";
  r.settings.temp_folder = u"/tmp/t";
  r.settings.user_folder = u"/home/u";
  r.settings.data_folder = u"/data";
  r.settings.localisation_file = u"/data/loc.dat";
  r.settings.language = u"EN";
  r.settings.flag = true;
  return qvengine::make_message(r);
}

inline tools::ipc::omessage load_message(const std::string& path, const std::string& parameters) {
  qvengine::load_plugin_record r;
  r.plugin_path.assign(path.begin(), path.end());
  r.init_parameters.assign(parameters.begin(), parameters.end());
  r.plugin_name = u"test";
  r.plugin_folder = u"/";
  r.gui_thread_id = 77;
  return qvengine::make_message(r);
}

// Sends the settings, then loads the plugin at path with its parameters and
// returns the host's reply (not ok when none came).
inline qvengine::load_plugin_reply load(host_driver& host, const std::string& path,
                                        const std::string& parameters,
                                        const std::string& folder = QV_OUTPUT_DIR) {
  host.send(settings_message(folder));
  auto reply = host.request(load_message(path, parameters));
  qvengine::load_plugin_reply result;
  if (reply) qvengine::read_load_plugin_reply(as_message(*reply), result);
  return result;
}

}  // namespace qv_test
