#pragma once

// The layout is designed for 96 pixels per inch, where the window's font has a
// text height of 12 pixels. At another resolution the window's font grows
// with it, and positions, sizes and the keys' own fonts grow with the ratio of
// the text heights, each rounded to the nearest pixel.
//
// The text height is taken as the font's pixel size: the stand-in font is
// taller than the design font for the same pixel size, and measuring it would
// scale the layout even at 96 pixels per inch.
class LayoutScale {
 public:
  static constexpr int kDesignPixelsPerInch = 96;
  static constexpr int kDesignTextHeight = 12;

  explicit LayoutScale(int pixels_per_inch);

  int TextHeight() const { return text_height_; }
  int operator()(int design_value) const;

 private:
  int text_height_;
};
