#include "calculator/layout_scale.h"

namespace {

// a * b / c rounded to the nearest integer, halves away from zero.
int MulDiv(int a, int b, int c) {
  const long long product = static_cast<long long>(a) * b;
  const long long half = c / 2;
  return static_cast<int>(product >= 0 ? (product + half) / c : (product - half) / c);
}

}  // namespace

LayoutScale::LayoutScale(int pixels_per_inch)
    : text_height_(MulDiv(kDesignTextHeight, pixels_per_inch, kDesignPixelsPerInch)) {}

int LayoutScale::operator()(int design_value) const {
  return MulDiv(design_value, text_height_, kDesignTextHeight);
}
