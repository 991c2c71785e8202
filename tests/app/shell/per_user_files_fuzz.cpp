// libFuzzer target for the readers of the shell's per-user files: every
// input is read as config.ini (lines and texts), as history.dat and as
// prjmdata.dat. Nothing may crash, read out of bounds, leak or allocate what
// a damaged length announces, and each reader must agree with its writer:
//  - config.ini: the pairs read, written and read again are the same pairs
//    (no damage the second time), and written again the same bytes;
//  - history.dat and prjmdata.dat: a file read without damage is written
//    back byte for byte (but for history.dat's format value, always 7, and
//    a project list's negative count, written as 0); what the writer makes
//    reads back without damage into the same lines or pairs.
// A disagreement aborts.
//
// Not part of the normal build or `make test`. Build it with clang and
// AddressSanitizer in a tree of its own:
//
//   cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
//         -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
//         -DQV_FUZZ=ON -DQV_SANITIZE=address
//   cmake --build build-fuzz --target per_user_files_fuzz
//   mkdir -p fuzz-corpus-shell && build-fuzz/tests/per_user_files_fuzz -max_total_time=300 \
//       -max_len=65536 fuzz-corpus-shell

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "app/shell/config_lines.h"
#include "app/shell/history_file.h"
#include "app/shell/project_file.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

bool SamePairs(const config_lines::Pairs& a, const config_lines::Pairs& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    // wxString's == compares code points, embedded zeros included.
    if (a[i].first != b[i].first || a[i].second != b[i].second) return false;
  }
  return true;
}

void FuzzConfig(const std::string& bytes) {
  config_lines::Pairs pairs;
  config_lines::Parse(bytes, pairs);
  for (const auto& pair : pairs) config_lines::ParseInt(pair.second);
  const std::string written = config_lines::Serialize(pairs);
  Check(written.find('\0') == std::string::npos);
  Check(written.find('\x1A') == std::string::npos);
  config_lines::Pairs again;
  Check(config_lines::Parse(written, again) == config_lines::Damage::kNone);
  Check(SamePairs(pairs, again));
  Check(config_lines::Serialize(again) == written);
}

void FuzzHistory(const std::string& bytes) {
  const history_file::Contents contents = history_file::Read(bytes);
  const std::string written = history_file::Write(contents.lines);
  // The format value is not read and always written as 7.
  if (contents.damage.empty()) Check(written.compare(4, std::string::npos, bytes, 4, std::string::npos) == 0);
  const history_file::Contents again = history_file::Read(written);
  Check(again.damage.empty());
  Check(again.lines == contents.lines);
}

void FuzzProjects(const std::string& bytes) {
  const project_file::Contents contents = project_file::Read(bytes);
  const std::string written = project_file::Write(contents.pairs);
  if (contents.damage.empty()) {
    if (written != bytes) {
      // Only a negative count is written otherwise: as 0, in the last four
      // bytes.
      Check(contents.pairs.empty() && written.size() == bytes.size());
      Check(written.compare(0, written.size() - 4, bytes, 0, bytes.size() - 4) == 0);
      Check(static_cast<unsigned char>(bytes.back()) >= 0x80);
    }
  }
  const project_file::Contents again = project_file::Read(written);
  Check(again.damage.empty());
  Check(again.pairs == contents.pairs);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  FuzzConfig(bytes);
  FuzzHistory(bytes);
  FuzzProjects(bytes);
  return 0;
}
