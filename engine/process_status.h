#pragma once

// The state of a plugin host process. The four top bits classify a value,
// the low bits name the state:
//   bit 31 healthy, bit 30 problem, bit 29 process running, bit 28 process gone.
//
//   created          record made, host not started yet (problem, running)
//   starting         host started, plugin not ready yet (healthy, running)
//   running          plugin ready (healthy, running)
//   not_responding   host missed too many pings (problem, running)
//   start_failed     creating the channel or the process failed (problem, gone)
//   crashed          host process no longer exists (problem, gone)
//   hung_terminated  host killed after too many missed pings (problem, gone)
//
// start_failed, crashed and hung_terminated are final: a host is never
// restarted.

#include <cstdint>

namespace qvengine {

namespace process_status {
enum E : std::uint32_t {
  created = 0x60000002u,
  starting = 0xa0000008u,
  running = 0xa0000010u,
  not_responding = 0x60000040u,
  start_failed = 0x50000004u,
  crashed = 0x50000020u,
  hung_terminated = 0x50000080u,
};

constexpr std::uint32_t healthy_bit = 0x80000000u;
constexpr std::uint32_t problem_bit = 0x40000000u;
constexpr std::uint32_t process_running_bit = 0x20000000u;
constexpr std::uint32_t process_gone_bit = 0x10000000u;

constexpr bool is_process_running(E status) {
  return (status & process_running_bit) != 0;
}
constexpr bool is_process_gone(E status) {
  return (status & process_gone_bit) != 0;
}
}  // namespace process_status

}  // namespace qvengine
