#pragma once

#include <string>
#include <string_view>
#include <utility>

namespace calc {

// An 8-bit string in code page 932 (Shift_JIS), as the display holds it and
// as the messages are stored. It is read and written whole; nothing here
// knows about characters, only bytes.
class AnsiString {
 public:
  AnsiString() = default;
  AnsiString(const char* bytes) : bytes_(bytes) {}
  AnsiString(std::string bytes) : bytes_(std::move(bytes)) {}
  AnsiString(std::string_view bytes) : bytes_(bytes) {}

  const std::string& bytes() const { return bytes_; }
  const char* c_str() const { return bytes_.c_str(); }
  int Length() const { return static_cast<int>(bytes_.size()); }

  // Byte-wise: no trimming, no case folding; the empty text equals only the
  // empty text.
  friend bool operator==(const AnsiString&, const AnsiString&) = default;

  friend AnsiString operator+(const AnsiString& a, const AnsiString& b) {
    return AnsiString(a.bytes_ + b.bytes_);
  }

 private:
  std::string bytes_;
};

// Decimal text of an integer, as printf's "%i" writes it.
AnsiString IntToStr(int value);

}  // namespace calc
