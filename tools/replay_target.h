#pragma once

#include <functional>
#include <string>

#include "calc/engine/calculator.h"
#include "calc/engine/keys.h"
#include "calc/runtime/box_kind.h"

namespace replay {

// What a replay drives: the engine behind a stand-in window, or the real
// window. Texts are code page 932 bytes.
class Target {
 public:
  // Called for each box the target shows and closes during an event, with
  // the box's text (an error box's with its period).
  using Observer = std::function<void(calc::BoxKind kind, const std::string& text)>;

  virtual ~Target() = default;

  // A mouse click on a key: press and release over it.
  virtual void Click(calc::Key key) = 0;
  // The user clicks into the display, selects all of it and types `text`;
  // the display's input limit applies to what is typed. An empty `text`
  // deletes the selection with Backspace instead, leaving the display empty
  // (and focused) for the next key's click to find.
  virtual void Type(const std::string& text) = 0;

  virtual std::string DisplayText() const = 0;

  // The replay is over, its output flushed, and ends with `status`: the
  // target lets go of what it shows, and may end the process there.
  virtual void Finish(int /*status*/) {}
  // The calculator behind the window, whose registers the replay prints.
  virtual const calc::Calculator& Registers() const = 0;
};

}  // namespace replay
