// The message channel between this process (the owner) and a peer process,
// against a plain pipe between the same two processes in the same run.
//
//   RoundTrip            a 16-byte request answered by a 16-byte response,
//                        median and 99th percentile; the pipe moves 16 bytes
//                        each way.
//   SmallMessages        one-way throughput of 64-byte plain messages,
//                        closed by one request that the peer answers after
//                        the last of them; the pipe moves the same records,
//                        each a write of its own as each message is a send
//                        of its own, the last answered by the peer.
//   OneMebibyteExchange  a 1 MiB request answered by a 1 MiB response; the
//                        pipe moves 1 MiB each way.
//
// Each reports the channel's figure, the pipe's figure and their ratio.
// Goals: median round trip within 2x of the pipe's, the 1 MiB exchange
// within 3x of the pipe's 2 MiB.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <boost/thread/thread_time.hpp>

#include "tests/support/child_process.h"
#include "tests/support/ipc_peer_protocol.h"
#include "tests/support/unique_channel_name.h"
#include "tools/ipc/channel_manager.h"

namespace {

namespace peer = qv_test::ipc_peer;
using clock_type = std::chrono::steady_clock;

void read_all(int fd, void* data, std::size_t length) {
  char* at = static_cast<char*>(data);
  while (length != 0) {
    const ssize_t got = ::read(fd, at, length);
    if (got <= 0) throw std::runtime_error("pipe read failed");
    at += got;
    length -= static_cast<std::size_t>(got);
  }
}

void write_all(int fd, const void* data, std::size_t length) {
  const char* at = static_cast<const char*>(data);
  while (length != 0) {
    const ssize_t put = ::write(fd, at, length);
    if (put <= 0) throw std::runtime_error("pipe write failed");
    at += put;
    length -= static_cast<std::size_t>(put);
  }
}

// The peer with its channel and its pipe, started once for every benchmark.
class peer_link {
 public:
  peer_link() : name_(qv_test::unique_channel_name("bench")) {
    channel_ = tools::ipc::channel_manager(new tools::ipc::binary_message_queue(name_.c_str()));
    channel_.set_message_handler([this](tools::ipc::imessage message) {
      if (message.read<std::int32_t>() == peer::started) started_ = true;
    });
    int to_peer[2];
    int from_peer[2];
    if (::pipe2(to_peer, O_CLOEXEC) != 0 || ::pipe2(from_peer, O_CLOEXEC) != 0)
      throw std::runtime_error("pipe");
    process_ = std::make_unique<qv_test::child_process>(
        QV_IPC_PEER, std::vector<std::string>{name_, "3", "4"},
        std::vector<std::pair<int, int>>{{to_peer[0], 3}, {from_peer[1], 4}});
    ::close(to_peer[0]);
    ::close(from_peer[1]);
    pipe_out_ = to_peer[1];
    pipe_in_ = from_peer[0];
    wait_for([this] { return started_; });
  }

  ~peer_link() {
    const std::uint32_t end[2] = {peer::pipe_end, 0};
    // A peer that is gone already is killed and reaped by process_.
    if (::write(pipe_out_, end, sizeof end) != static_cast<ssize_t>(sizeof end))
      std::fputs("pipe closed\n", stderr);
    tools::ipc::omessage quit;
    quit.append<std::int32_t>(peer::quit);
    channel_.send(quit);
    process_->wait_for_exit(std::chrono::seconds(10));
    ::close(pipe_out_);
    ::close(pipe_in_);
  }

  // A request with its payload; returns once its response has been handled.
  void request(const tools::ipc::omessage& message, std::size_t expected_length) {
    bool done = false;
    std::size_t length = 0;
    auto handler = tools::ipc::make_cancellable_response_handler([&](tools::ipc::imessage reply) {
      length = reply.size();
      done = true;
    });
    if (!channel_.send_request(message, handler)) throw std::runtime_error("send failed");
    wait_for([&] { return done; });
    if (length != expected_length) throw std::runtime_error("response of the wrong length");
  }

  void send(const tools::ipc::omessage& message) {
    if (!channel_.send(message)) throw std::runtime_error("send failed");
  }

  // Sends length bytes through the pipe and reads reply_length bytes back.
  void pipe_exchange(const std::vector<char>& data, std::size_t length, std::vector<char>& reply,
                     std::size_t reply_length) {
    const std::uint32_t header[2] = {static_cast<std::uint32_t>(length),
                                     static_cast<std::uint32_t>(reply_length)};
    write_all(pipe_out_, header, sizeof header);
    write_all(pipe_out_, data.data(), length);
    read_all(pipe_in_, reply.data(), reply_length);
  }

  // Writes records without waiting for anything back.
  void pipe_write(const void* data, std::size_t length) { write_all(pipe_out_, data, length); }
  void pipe_read(void* data, std::size_t length) { read_all(pipe_in_, data, length); }

 private:
  template <class Condition>
  void wait_for(Condition condition) {
    const auto give_up = boost::get_system_time() + boost::posix_time::seconds(30);
    while (!condition()) {
      channel_.receive(give_up);
      if (boost::get_system_time() > give_up) throw std::runtime_error("no answer from the peer");
    }
  }

  std::string name_;
  tools::ipc::channel_manager channel_;
  std::unique_ptr<qv_test::child_process> process_;
  int pipe_out_ = -1;
  int pipe_in_ = -1;
  bool started_ = false;
};

peer_link& link() {
  static peer_link instance;
  return instance;
}

double microseconds(clock_type::duration d) {
  return std::chrono::duration<double, std::micro>(d).count();
}

double percentile(std::vector<double> values, double p) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const std::size_t index =
      std::min(values.size() - 1, static_cast<std::size_t>(p * (values.size() - 1) + 0.5));
  return values[index];
}

void BM_RoundTrip(benchmark::State& state) {
  auto& peer_side = link();
  const std::size_t size = 16;
  tools::ipc::omessage request;
  request.append<std::int32_t>(peer::echo).append_bytes(std::string(size, 'x').data(), size);
  std::vector<char> data(size, 'x');
  std::vector<char> reply(size);
  std::vector<double> channel_times;
  std::vector<double> pipe_times;
  for (auto _ : state) {
    auto start = clock_type::now();
    peer_side.request(request, size);
    auto middle = clock_type::now();
    peer_side.pipe_exchange(data, size, reply, size);
    auto end = clock_type::now();
    channel_times.push_back(microseconds(middle - start));
    pipe_times.push_back(microseconds(end - middle));
  }
  const double channel_median = percentile(channel_times, 0.5);
  const double pipe_median = percentile(pipe_times, 0.5);
  state.counters["channel_median_us"] = channel_median;
  state.counters["channel_p99_us"] = percentile(channel_times, 0.99);
  state.counters["pipe_median_us"] = pipe_median;
  state.counters["pipe_p99_us"] = percentile(pipe_times, 0.99);
  state.counters["median_ratio"] = pipe_median > 0 ? channel_median / pipe_median : 0;
}

void BM_SmallMessages(benchmark::State& state) {
  auto& peer_side = link();
  const int count = static_cast<int>(state.range(0));
  const std::size_t size = 64;
  tools::ipc::omessage message;
  message.append<std::int32_t>(peer::count).append_bytes(std::string(size - 4, 'y').data(), size - 4);
  tools::ipc::omessage how_many;
  how_many.append<std::int32_t>(peer::how_many);
  // Pipe records: the same 64 bytes behind the pipe's 8-byte header, each
  // written on its own; the last asks for a 4-byte answer.
  const auto record = [&](std::uint32_t reply) {
    const std::uint32_t header[2] = {static_cast<std::uint32_t>(size), reply};
    std::vector<char> bytes(reinterpret_cast<const char*>(header), reinterpret_cast<const char*>(header + 2));
    bytes.insert(bytes.end(), size, 'y');
    return bytes;
  };
  const std::vector<char> plain = record(0), last = record(4);
  double channel_seconds = 0;
  double pipe_seconds = 0;
  for (auto _ : state) {
    auto start = clock_type::now();
    for (int i = 0; i < count; ++i) peer_side.send(message);
    peer_side.request(how_many, 4);
    auto middle = clock_type::now();
    for (int i = 0; i + 1 < count; ++i) peer_side.pipe_write(plain.data(), plain.size());
    peer_side.pipe_write(last.data(), last.size());
    char answer[4];
    peer_side.pipe_read(answer, sizeof answer);
    auto end = clock_type::now();
    channel_seconds += std::chrono::duration<double>(middle - start).count();
    pipe_seconds += std::chrono::duration<double>(end - middle).count();
  }
  const double messages = static_cast<double>(count) * static_cast<double>(state.iterations());
  state.counters["channel_msgs_per_s"] = messages / channel_seconds;
  state.counters["pipe_msgs_per_s"] = messages / pipe_seconds;
  state.counters["time_ratio"] = channel_seconds / pipe_seconds;
}

void BM_OneMebibyteExchange(benchmark::State& state) {
  auto& peer_side = link();
  const std::size_t size = 1u << 20;
  std::vector<char> data(size);
  for (std::size_t i = 0; i < size; ++i) data[i] = static_cast<char>(i * 7);
  tools::ipc::omessage request;
  request.append<std::int32_t>(peer::echo).append_bytes(data.data(), size);
  std::vector<char> reply(size);
  std::vector<double> channel_times;
  std::vector<double> pipe_times;
  for (auto _ : state) {
    auto start = clock_type::now();
    peer_side.request(request, size);
    auto middle = clock_type::now();
    peer_side.pipe_exchange(data, size, reply, size);
    auto end = clock_type::now();
    channel_times.push_back(microseconds(middle - start) / 1000);
    pipe_times.push_back(microseconds(end - middle) / 1000);
  }
  const double channel_median = percentile(channel_times, 0.5);
  const double pipe_median = percentile(pipe_times, 0.5);
  state.counters["channel_median_ms"] = channel_median;
  state.counters["pipe_median_ms"] = pipe_median;
  state.counters["median_ratio"] = pipe_median > 0 ? channel_median / pipe_median : 0;
}

BENCHMARK(BM_RoundTrip)->Iterations(5000);
BENCHMARK(BM_SmallMessages)->Arg(10000)->Iterations(5);
BENCHMARK(BM_OneMebibyteExchange)->Iterations(40);

}  // namespace

int main(int argc, char** argv) {
  // A write to a pipe whose reader is gone fails instead of ending the run.
  std::signal(SIGPIPE, SIG_IGN);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
