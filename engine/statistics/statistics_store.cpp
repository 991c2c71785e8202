// The store file "stats.dat": an 8-byte signature, the table as UTF-16LE text
// scrambled with kStatisticsStoreKey, and a 4-byte check value (hash_bytes of
// everything before it), all numbers little-endian. Text lines, each ended by
// a line feed: the machine identifier, the last upload time in the simple
// form ("1400-Jan-01 00:00:00"), then "key:value" for every non-empty value.
// An older plain-text file without the signature holds the same lines as
// single-byte text and is read too.

#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <string>

#include <unistd.h>

#include <boost/date_time/posix_time/posix_time.hpp>
#include <boost/thread/lock_guard.hpp>

#include "engine/statistics/machine_identifier.h"
#include "engine/statistics/statistics_manager_impl.h"
#include "engine/statistics/text_conversions.h"
#include "tools/safe_file.h"
#include "tools/scrambled_stream.h"
#include "tools/utf_conversion.h"

namespace qvengine {

namespace {

const char kSignature[8] = {'\xBB', '\xBB', '\x11', '\x22', '\x33', '\x44', '\xEE', '\xEE'};

std::string scramble(const std::string& bytes) {
  std::istringstream input(bytes);
  std::ostringstream output;
  tools::read_scrambled_stream(kStatisticsStoreKey, input, output);
  return output.str();
}

std::uint32_t read_le32(const char* bytes) {
  const unsigned char* b = reinterpret_cast<const unsigned char*>(bytes);
  return static_cast<std::uint32_t>(b[0]) | static_cast<std::uint32_t>(b[1]) << 8 |
         static_cast<std::uint32_t>(b[2]) << 16 | static_cast<std::uint32_t>(b[3]) << 24;
}

// The file name of a module text, as the file system takes it (UTF-8).
std::string store_file_name(const tools::module_wstring& name) {
  return tools::windows::utf16_to_utf8(name.data(), name.size());
}

// Opens the store for reading: the file itself, or else name + ".old", the
// previous content that a write of an earlier version of the program left
// while it replaced the file. The stream is not open when neither opens.
void open_store(std::ifstream& file, const std::string& name, std::ios_base::openmode mode) {
  file.open(name, mode);
  if (!file.is_open()) file.open(name + ".old", mode);
  if (file.is_open()) file.clear();
}

std::string read_all(std::istream& input) {
  return std::string((std::istreambuf_iterator<char>(input)), std::istreambuf_iterator<char>());
}

// Reads the lines of a stored text into the state (see the file comment).
// Throws when the time line does not parse.
void parse_store_text(const std::u16string& text, statistics_manager::impl& state) {
  std::size_t pos = 0;
  std::u16string line;
  const auto next_line = [&text, &pos, &line]() {
    if (pos >= text.size()) {
      line.clear();
      return false;
    }
    std::size_t end = text.find(u'\n', pos);
    if (end == std::u16string::npos) end = text.size();
    line = text.substr(pos, end - pos);
    pos = end + 1;
    return true;
  };

  next_line();
  state.identifier.assign(line.begin(), line.end());
  next_line();
  state.last_send =
      boost::posix_time::time_from_string(tools::windows::utf16_to_utf8(line.data(), line.size()));
  while (next_line()) {
    if (line.empty()) continue;
    const std::size_t colon = line.find(u':');
    if (colon == std::u16string::npos || colon + 1 == line.size()) continue;
    const tools::module_wstring key(line.data(), colon);
    const tools::module_wstring value(line.data() + colon + 1, line.size() - colon - 1);
    if (detail::statistics_key_is_valid(key, value)) state.values[key] = value;
  }
}

}  // namespace

void statistics_manager::impl::save() {
  boost::lock_guard<boost::recursive_mutex> guard(lock);

  std::u16string text;
  text.append(identifier.begin(), identifier.end()).push_back(u'\n');
  text.append(utf8_to_std_wstring(boost::posix_time::to_simple_string(last_send))).push_back(u'\n');
  for (const auto& entry : values) {
    if (entry.second.empty()) continue;
    text.append(entry.first.begin(), entry.first.end()).push_back(u':');
    text.append(entry.second.begin(), entry.second.end()).push_back(u'\n');
  }

  std::string plain;
  plain.reserve(text.size() * 2);
  for (char16_t unit : text) {
    plain.push_back(static_cast<char>(unit & 0xFF));
    plain.push_back(static_cast<char>(unit >> 8));
  }
  std::string data(kSignature, sizeof kSignature);
  data += scramble(plain);
  const std::uint32_t check = detail::hash_bytes(data.data(), data.size());
  for (int shift = 0; shift < 32; shift += 8) data.push_back(static_cast<char>(check >> shift));

  // The file is replaced in one step: a crash keeps the old store or the new one.
  std::error_code error;
  if (!tools::replace_file_contents(store_file_name(store_path()), data, error))
    throw std::runtime_error("Failed to write statistics data to the file");
}

bool statistics_manager::impl::load() {
  boost::lock_guard<boost::recursive_mutex> guard(lock);
  try {
    const std::string path = store_file_name(store_path());
    std::ifstream file;
    open_store(file, path, std::ios::in | std::ios::binary);
    if (!file.is_open()) {
      first_run();
      return false;
    }
    try {
      const std::string bytes = read_all(file);
      if (file.bad()) throw std::runtime_error("statistics file could not be read");

      if (bytes.size() < sizeof kSignature || std::memcmp(bytes.data(), kSignature, sizeof kSignature) != 0) {
        // The plain-text form: text mode, each byte one character.
        file.close();
        std::ifstream plain_file;
        open_store(plain_file, path, std::ios::in);
        if (!plain_file.is_open()) {
          first_run();
          return false;
        }
        const std::string raw = read_all(plain_file);
        std::u16string text;
        text.reserve(raw.size());
        for (std::size_t i = 0; i < raw.size(); ++i) {
          if (raw[i] == '\r' && i + 1 < raw.size() && raw[i + 1] == '\n') continue;
          text.push_back(static_cast<char16_t>(static_cast<unsigned char>(raw[i])));
        }
        parse_store_text(text, *this);
        return true;
      }

      if (bytes.size() < sizeof kSignature + 4) throw std::runtime_error("statistics file is too short");
      const std::size_t body_end = bytes.size() - 4;
      if (read_le32(bytes.data() + body_end) != detail::hash_bytes(bytes.data(), body_end)) {
        first_run();
        return false;
      }
      const std::string plain = scramble(bytes.substr(sizeof kSignature, body_end - sizeof kSignature));
      std::u16string text;
      text.reserve(plain.size() / 2);
      for (std::size_t i = 0; i + 1 < plain.size(); i += 2) {
        text.push_back(static_cast<char16_t>(static_cast<unsigned char>(plain[i]) |
                                             static_cast<unsigned char>(plain[i + 1]) << 8));
      }
      parse_store_text(text, *this);
      return true;
    } catch (const std::exception&) {
      file.close();
      ::unlink(path.c_str());
      first_run();
      return false;
    }
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace qvengine
