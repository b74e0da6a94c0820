/*
 * Recodes text between UTF-8 and code page 932 by running iconv in rounds of up to 256 output
 * bytes. Bad input raises no error: a sequence iconv refuses is replaced and stepped over, then
 * conversion resumes behind it. Both directions share this loop and differ in the replacement and
 * the length of the step.
 */
#include "calc/runtime/cp932.h"

#include <iconv.h>

#include <cerrno>
#include <stdexcept>

namespace calc {
namespace {

// One converter a direction and thread, reset before each use.
class Converter {
 public:
  Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {
    // Throwing from the constructor leaves the destructor unrun, so iconv_close never gets the
    // invalid handle.
    if (cd_ == reinterpret_cast<iconv_t>(-1))
      throw std::runtime_error(std::string("iconv cannot convert from ") + from + " to " + to);
  }
  ~Converter() { iconv_close(cd_); }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;

  // Converts `in`; at a sequence it cannot take, appends `replacement` and
  // skips `skip(in, offset)` bytes.
  template <typename Skip>
  std::string Convert(std::string_view in, std::string_view replacement, Skip skip) {
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    std::string out;
    out.reserve(in.size() * 2 + 4);
    char buffer[256];
    size_t pos = 0;
    while (pos < in.size()) {
      char* src = const_cast<char*>(in.data() + pos);
      size_t src_left = in.size() - pos;
      char* dst = buffer;
      size_t dst_left = sizeof buffer;
      const size_t rc = iconv(cd_, &src, &src_left, &dst, &dst_left);
      out.append(buffer, static_cast<size_t>(dst - buffer));
      pos = in.size() - src_left;
      // E2BIG only means the buffer is full, and the next round goes on from pos. Other errors, a
      // sequence cut off at the end included, take the replacement.
      if (rc == static_cast<size_t>(-1) && errno != E2BIG) {
        out.append(replacement);
        // The step must be at least 1, or the loop would meet the same bytes forever.
        pos += skip(in, pos);
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
      }
    }
    return out;
  }

 private:
  iconv_t cd_;
};

// Length of the UTF-8 sequence at in[pos], or 1 for a byte that starts none.
size_t Utf8SequenceLength(std::string_view in, size_t pos) {
  const unsigned char b = static_cast<unsigned char>(in[pos]);
  size_t length = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
  if (pos + length > in.size()) return 1;
  for (size_t k = 1; k < length; ++k)
    if ((static_cast<unsigned char>(in[pos + k]) & 0xC0) != 0x80) return 1;
  return length;
}

}  // namespace

std::string Cp932FromUtf8(std::string_view utf8) {
  thread_local Converter converter("CP932", "UTF-8");
  return converter.Convert(utf8, "?", Utf8SequenceLength);
}

std::string Utf8FromCp932(std::string_view cp932) {
  thread_local Converter converter("UTF-8", "CP932");
  return converter.Convert(cp932, "\xEF\xBF\xBD",
                           [](std::string_view, size_t) -> size_t { return 1; });
}

size_t Cp932CharLength(std::string_view s, size_t i) {
  const unsigned char b = static_cast<unsigned char>(s[i]);
  const bool lead = (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
  // A lead byte in last place counts as 1, so stepping by the result never passes the end.
  return lead && i + 1 < s.size() ? 2 : 1;
}

}  // namespace calc
