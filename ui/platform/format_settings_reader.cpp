#include "platform/format_settings_reader.h"

#include <langinfo.h>
#include <locale.h>

#include <cstring>

#include "calc/runtime/format_settings.h"

char OneCharSeparator(const char* text, char fallback) {
  if (text == nullptr || std::strlen(text) != 1) return fallback;
  const unsigned char c = static_cast<unsigned char>(text[0]);
  return c < 0x80 ? static_cast<char>(c) : fallback;
}

void ReadFormatSettings() {
  // A locale object of its own, so that the process's C locale (which Qt sets
  // at start-up) is neither read nor changed.
  locale_t user = newlocale(LC_NUMERIC_MASK, "", static_cast<locale_t>(0));
  if (user == static_cast<locale_t>(0)) {
    calc::DecimalSeparator = '.';
    calc::ThousandSeparator = ',';
    return;
  }
  calc::DecimalSeparator = OneCharSeparator(nl_langinfo_l(RADIXCHAR, user), '.');
  calc::ThousandSeparator = OneCharSeparator(nl_langinfo_l(THOUSEP, user), ',');
  freelocale(user);
}
