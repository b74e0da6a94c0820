#pragma once

#include "calc/runtime/exceptions.h"

// Its message (UTF-8).
inline constexpr char kFocusRefusedText[] =
    "無効/非表示ウィンドウにはフォーカスを設定できません";

// Raised when the focus is asked for in a window that is hidden or disabled.
class EInvalidOperation : public calc::Exception {
 public:
  EInvalidOperation();
};
