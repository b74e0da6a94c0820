/*
 * Finds the key whose UTF-8 caption matches exactly; an unknown caption gives nullopt.
 */
#include "calc/engine/keys.h"

namespace calc {

std::optional<Key> KeyFromCaption(std::string_view utf8_caption) {
  for (const KeyCaption& row : kKeyCaptions)
    if (utf8_caption == row.utf8) return row.key;
  return std::nullopt;
}

}  // namespace calc
