#pragma once

#include <istream>
#include <optional>
#include <string>
#include <vector>

#include "calc/engine/keys.h"

namespace replay {

// One line of a replay script: a click on a key, or text typed into the
// display (UTF-8, as the script has it).
struct Event {
  enum class Kind { Click, Type };
  Kind kind;
  calc::Key key = calc::Key::Digit0;
  std::string text;
  int line = 0;
};

struct ScriptError {
  int line;
  std::string message;
};

// Reads a whole script. Blank lines and lines starting with "#" are skipped;
// a key is named by its caption ("*" and "/" also stand for × and ÷); "type
// TEXT" types everything after the first space, verbatim. A bare "type", like
// "type " with nothing after the space, has an empty TEXT: the two look alike
// in an editor, and editors strip trailing blanks. The words of "#! " lines,
// the options the script is played with, go to `options`.
std::vector<Event> ParseScript(std::istream& in, std::vector<std::string>* options,
                               std::optional<ScriptError>* error);

}  // namespace replay
