#pragma once

#include "calc/engine/keys.h"

namespace calc {

// The notice each evaluating key shows when the pending division finds a zero
// divisor, in code page 932.
struct DivisionNotice {
  Key key;
  const char* text;
};

inline constexpr DivisionNotice kDivisionNotices[] = {
    {Key::Plus, "\x82\xBE\x82\xDF\x81["},                  // だめー
    {Key::Equals, "\x8Fo\x82\xC8\x82\xA2\x82\xE6\x81H"},  // 出ないよ？
    {Key::Times, "\x82\xDE\x82\xE8\x81["},                 // むりー
    {Key::Minus, "\x82\xA0\x82\xA9\x82\xF1"},              // あかん
    {Key::Divide, "\x8Cv\x8EZ\x82\xC5\x82\xAB\x82\xCB"},  // 計算できね
};

constexpr const char* DivisionNoticeFor(Key key) {
  for (const DivisionNotice& row : kDivisionNotices)
    if (row.key == key) return row.text;
  return "";
}

}  // namespace calc
