#pragma once

namespace calc {

// The process-wide number format, taken from the user's locale at start-up
// and again when the system's settings change. Both conversions read
// DecimalSeparator; neither writes nor accepts ThousandSeparator.
inline char DecimalSeparator = '.';
inline char ThousandSeparator = ',';

}  // namespace calc
