#pragma once

namespace calc {

// The two boxes the program shows: the notice (a message dialog, as a key's
// zero divisor brings) and the error box that reports an error that left an
// event handler.
enum class BoxKind { Notice, Error };

}  // namespace calc
