/*
 * Turns a list of string pairs into bytes and back. Writing appends each piece to one growing
 * string, while reading moves a single cursor forward through the input and stops at the first
 * damage, keeping the pairs already complete. Both directions must agree on byte order and on the
 * length forms, so a change to one needs the same change in the other.
 */
#include "app/shell/project_file.h"

#include <cstdint>

namespace project_file {

namespace {

// Emits the lowest byte first whatever the machine's own order: 300 in two bytes becomes 2C 01.
void AppendUnsigned(std::string& out, std::uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// Keeps a reference to the bytes, so they must outlive the reader. The cursor at_ never passes the
// end, which keeps every subtraction of it from the size from wrapping.
class Reader {
 public:
  explicit Reader(const std::string& bytes) : bytes_(bytes) {}

  bool AtEnd() const { return at_ == bytes_.size(); }

  // Reads one string; on failure, problem says why.
  bool ReadString(std::u16string& text, std::string& problem) {
    std::uint64_t mark = 0;
    // The mark FF FE FF is taken as one byte and then a 16-bit number, so its last two bytes read
    // as 0xFFFE. A first byte other than FF leaves mark at that byte and fails the next test.
    if (!ReadUnsigned(1, mark) || (mark == 0xFF && !ReadUnsigned(2, mark))) {
      problem = "is cut inside a string";
      return false;
    }
    if (mark != 0xFFFE) {
      problem = "holds a string without the UTF-16 mark";
      return false;
    }
    std::uint64_t length = 0;
    if (!ReadLength(length, problem)) return false;
    // Dividing the bytes left, rather than doubling length, keeps a huge announced length from
    // overflowing. With 7 bytes left, 3 units pass and 4 fail. This must come before the reserve.
    if (length > (bytes_.size() - at_) / 2) {
      problem = "announces a string of " + std::to_string(length) + " code units beyond the " +
                std::to_string(bytes_.size() - at_) + " bytes left";
      return false;
    }
    text.clear();
    text.reserve(static_cast<std::size_t>(length));
    for (std::uint64_t i = 0; i < length; ++i) {
      std::uint64_t unit = 0;
      // The result needs no check, since the length test above has already found two bytes for
      // every unit.
      ReadUnsigned(2, unit);
      text.push_back(static_cast<char16_t>(unit));
    }
    return true;
  }

  bool ReadInt32(std::int32_t& value) {
    std::uint64_t bits = 0;
    if (!ReadUnsigned(4, bits)) return false;
    value = static_cast<std::int32_t>(static_cast<std::uint32_t>(bits));
    return true;
  }

 private:
  // Moves the cursor only when all count bytes are there; on failure both value and cursor stay as
  // they were.
  bool ReadUnsigned(int count, std::uint64_t& value) {
    if (bytes_.size() - at_ < static_cast<std::size_t>(count)) return false;
    value = 0;
    // Goes from the last byte down, so 2C 01 gives 0x01, then 0x012C, which is 300.
    for (int i = count - 1; i >= 0; --i) value = (value << 8) | static_cast<unsigned char>(bytes_[at_ + i]);
    at_ += static_cast<std::size_t>(count);
    return true;
  }

  // The four forms of the writer, each only for the lengths it writes.
  bool ReadLength(std::uint64_t& length, std::string& problem) {
    const std::string cut = "is cut inside a string's length";
    const std::string form = "holds a string length in a form the writer never makes";
    // Each all-ones value leads on to the next wider field, and the wider value must be too large
    // for the form before it. So FF 2C 01 gives 300, while FF 05 00 is refused because 5 fits in
    // one byte.
    if (!ReadUnsigned(1, length)) return (problem = cut, false);
    if (length < 0xFF) return true;
    if (!ReadUnsigned(2, length)) return (problem = cut, false);
    if (length < 0xFFFE) return length >= 0xFF || (problem = form, false);
    if (length == 0xFFFE) return (problem = form, false);
    if (!ReadUnsigned(4, length)) return (problem = cut, false);
    if (length < 0xFFFFFFFFu) return length >= 0xFFFE || (problem = form, false);
    if (!ReadUnsigned(8, length)) return (problem = cut, false);
    return length >= 0xFFFFFFFFu || (problem = form, false);
  }

  const std::string& bytes_;
  std::size_t at_ = 0;
};

}  // namespace

void AppendString(std::string& out, const std::u16string& text) {
  out.append("\xFF\xFE\xFF", 3);
  const std::uint64_t length = text.size();
  if (length < 0xFF) {
    AppendUnsigned(out, length, 1);
  } else if (length < 0xFFFE) {
    out.push_back('\xFF');
    AppendUnsigned(out, length, 2);
  } else if (length < 0xFFFFFFFFu) {
    out.append("\xFF\xFF\xFF", 3);
    AppendUnsigned(out, length, 4);
  } else {
    out.append("\xFF\xFF\xFF\xFF\xFF\xFF\xFF", 7);
    AppendUnsigned(out, length, 8);
  }
  for (char16_t unit : text) AppendUnsigned(out, unit, 2);
}

Contents Read(const std::string& bytes) {
  Contents contents;
  Reader reader(bytes);
  std::u16string marker, format;
  std::string problem;
  if (!reader.ReadString(marker, problem)) {
    contents.damage = problem;
    return contents;
  }
  if (marker != kKindMarker) {
    contents.damage = "is of another kind (its first string is not the project list's marker)";
    return contents;
  }
  if (!reader.ReadString(format, problem)) {
    contents.damage = problem;
    return contents;
  }
  std::int32_t count = 0;
  if (!reader.ReadInt32(count)) {
    contents.damage = "is cut inside its count";
    return contents;
  }
  for (std::int32_t i = 0; i < count; ++i) {
    std::u16string name, path;
    // The second read is skipped when the first fails, so problem describes the string that failed
    // and no half pair is added.
    if (!reader.ReadString(name, problem) || !reader.ReadString(path, problem)) {
      contents.damage = problem + " (project " + std::to_string(i + 1) + " of " + std::to_string(count) + ")";
      return contents;
    }
    contents.pairs.emplace_back(std::move(name), std::move(path));
  }
  if (!reader.AtEnd()) contents.damage = "holds bytes after its last project";
  return contents;
}

std::string Write(const Pairs& pairs) {
  std::string out;
  AppendString(out, kKindMarker);
  AppendString(out, kFormat);
  AppendUnsigned(out, static_cast<std::uint32_t>(static_cast<std::int32_t>(pairs.size())), 4);
  for (const auto& pair : pairs) {
    AppendString(out, pair.first);
    AppendString(out, pair.second);
  }
  return out;
}

}  // namespace project_file
