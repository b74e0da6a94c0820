#pragma once

// Takes calc::DecimalSeparator and calc::ThousandSeparator from the user's
// LC_NUMERIC (LC_ALL, LC_NUMERIC and LANG as the C library reads them). A
// separator that is not exactly one ASCII character gives way to "." and ","
// respectively.
void ReadFormatSettings();

// `text` when it is exactly one ASCII character, else `fallback`.
char OneCharSeparator(const char* text, char fallback);
