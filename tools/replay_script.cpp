/*
 * Turns a script into a list of events, line by line, each carrying its line number. Option words
 * go to the caller's list, and a line that is neither typing nor a key stops the parse with an
 * error.
 */
#include "replay_script.h"

#include <sstream>
#include <string_view>

namespace replay {
namespace {

std::string_view Trim(std::string_view s) {
  const size_t first = s.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  return s.substr(first, s.find_last_not_of(" \t") - first + 1);
}

std::optional<calc::Key> KeyNamed(std::string_view name) {
  if (name == "*") return calc::Key::Times;
  if (name == "/") return calc::Key::Divide;
  return calc::KeyFromCaption(name);
}

}  // namespace

std::vector<Event> ParseScript(std::istream& in, std::vector<std::string>* options,
                               std::optional<ScriptError>* error) {
  std::vector<Event> events;
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    // Without this, a script with CRLF line ends would type a carriage return after each TEXT.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.rfind("#! ", 0) == 0) {
      std::istringstream words(line.substr(3));
      for (std::string word; words >> word;) options->push_back(word);
      continue;
    }
    const std::string_view trimmed = Trim(line);
    if (trimmed.empty() || line.front() == '#') continue;
    if (line == "type" || line.rfind("type ", 0) == 0) {
      // "type 12" gives "12"; "type" and "type " have at most five characters and give an empty
      // text.
      events.push_back({Event::Kind::Type, calc::Key::Digit0,
                        line.size() > 5 ? line.substr(5) : std::string(), number});
      continue;
    }
    if (const auto key = KeyNamed(trimmed)) {
      events.push_back({Event::Kind::Click, *key, {}, number});
      continue;
    }
    *error = ScriptError{number, "not a key caption nor \"type TEXT\": " + line};
    // Events read so far are dropped, but words already added to `options` stay.
    return {};
  }
  return events;
}

}  // namespace replay
