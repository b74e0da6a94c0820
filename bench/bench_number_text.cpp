// StrToFloat against strtod and FloatToStr against snprintf("%.15g"), on the
// same inputs in the same run. The ratios are what matter; absolute times
// move with the machine.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cmath>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "calc/runtime/number_text.h"

namespace {

// Display texts as the calculator meets them: keyed numbers, results in
// fixed and scientific form, 1 to 22 characters.
std::vector<std::string> DisplayTexts() {
  // The fixed texts cover signs, both notations and the ends of the range: 9.99988867182683E-321
  // is subnormal, and 1.7976931348623E308 lies just under the largest double.
  std::vector<std::string> texts = {"0", "7", "12", "0.5", "123", "3.14", "1200", "0.0015",
                                    "12.5", "-2.5", "100000", "0.333333333333333",
                                    "14.2857142857143", "1.23456789012346E15", "9.99988867182683E-321",
                                    "-1.23456789012346E-300", "111111111111111", "5909.71332081019",
                                    "1E-5", "2E300", "1.7976931348623E308", "-68844.5992323491"};
  // A constant seed makes each call in a run return the same 222 texts, so benchmarks that build
  // their own lists still convert the same inputs.
  std::mt19937_64 rng(1);
  std::uniform_real_distribution<double> mantissa(-1000, 1000);
  for (int i = 0; i < 200; ++i) {
    // The cast comes before the subtraction because rng() is unsigned: a remainder of 5 gives
    // 10^-15, where unsigned arithmetic would wrap round. Exponents run from -20 to 19.
    const double v = mantissa(rng) * std::pow(10.0, static_cast<int>(rng() % 40) - 20);
    texts.push_back(calc::FloatToStr(v).bytes());
  }
  return texts;
}

// Inputs for both formatting benchmarks: the 222 display texts parsed by strtod, then 200
// quotients.
std::vector<double> Doubles() {
  std::vector<double> values;
  for (const std::string& text : DisplayTexts()) values.push_back(std::strtod(text.c_str(), nullptr));
  std::mt19937_64 rng(2);
  // Adding 1 keeps the divisor from being zero. A divisor of 3 and a factor of 50000 give about
  // 16666.67, which needs all 15 digits.
  for (int i = 0; i < 200; ++i) values.push_back(1.0 / static_cast<double>(rng() % 1000 + 1) * (rng() % 100000));
  return values;
}

void BM_StrToFloat(benchmark::State& state) {
  std::vector<calc::AnsiString> texts;
  // The strings are built before the timed loop, so only the conversion is measured.
  for (const std::string& t : DisplayTexts()) texts.emplace_back(t);
  for (auto _ : state)
    for (const calc::AnsiString& t : texts) benchmark::DoNotOptimize(calc::StrToFloat(t));
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(texts.size()));
}

void BM_strtod(benchmark::State& state) {
  const std::vector<std::string> texts = DisplayTexts();
  for (auto _ : state)
    for (const std::string& t : texts) benchmark::DoNotOptimize(std::strtod(t.c_str(), nullptr));
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(texts.size()));
}

void BM_FloatToStr(benchmark::State& state) {
  const std::vector<double> values = Doubles();
  for (auto _ : state)
    for (double v : values) benchmark::DoNotOptimize(calc::FloatToStr(v));
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(values.size()));
}

void BM_snprintf(benchmark::State& state) {
  const std::vector<double> values = Doubles();
  // Large enough for the longest result: sign, 15 digits, point, a five-character exponent and the
  // terminator make 23.
  char buffer[32];
  for (auto _ : state)
    for (double v : values) {
      std::snprintf(buffer, sizeof buffer, "%.15g", v);
      // Makes the compiler treat the text as used, so the formatting cannot be dropped.
      benchmark::DoNotOptimize(buffer);
    }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(values.size()));
}

BENCHMARK(BM_StrToFloat);
BENCHMARK(BM_strtod);
BENCHMARK(BM_FloatToStr);
BENCHMARK(BM_snprintf);

}  // namespace

BENCHMARK_MAIN();
