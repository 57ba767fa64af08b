// The number format on the values a drawing is made of: coordinates on a grid (short
// decimals), and radii and corners as computed (all 17 digits of a double).
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "util/NumberText.h"

namespace {

std::vector<double> Values(bool computed) {
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> d(-5000.0, 5000.0);
  std::vector<double> v(4096);
  for (double& x : v) x = computed ? d(rng) * 1.5 : std::round(d(rng) * 1e4) / 1e4;
  return v;
}

void Format(benchmark::State& state, bool computed) {
  const std::vector<double> v = Values(computed);
  std::u16string line;
  for (auto _ : state) {
    line.clear();
    for (const double x : v) {
      line.push_back(u' ');
      AppendFloatText(line, x);
    }
    benchmark::DoNotOptimize(line.data());
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(v.size()));
}

// The writer alone, into a buffer of its own.
void Write(benchmark::State& state, bool computed) {
  const std::vector<double> v = Values(computed);
  char16_t buf[kFloatTextMax];
  for (auto _ : state) {
    std::size_t n = 0;
    for (const double x : v) {
      n += WriteFloatText(buf, x);
      benchmark::DoNotOptimize(buf);
    }
    benchmark::DoNotOptimize(n);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(v.size()));
}

void BM_FormatGridCoordinate(benchmark::State& state) { Format(state, false); }
void BM_FormatComputedValue(benchmark::State& state) { Format(state, true); }
void BM_WriteGridCoordinate(benchmark::State& state) { Write(state, false); }
void BM_WriteComputedValue(benchmark::State& state) { Write(state, true); }

std::vector<std::string> Texts(bool computed) {
  std::vector<std::string> t;
  for (const double x : Values(computed)) {
    const std::u16string s = FloatToText(x);
    t.emplace_back(s.begin(), s.end());
  }
  return t;
}

void BM_ParseBytes(benchmark::State& state) {
  const std::vector<std::string> t = Texts(state.range(0) != 0);
  for (auto _ : state) {
    double sum = 0.0;
    for (const std::string& s : t) sum += AsciiToFloat(s);
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(t.size()));
}

void BM_ParseText(benchmark::State& state) {
  std::vector<std::u16string> t;
  for (const std::string& s : Texts(state.range(0) != 0)) t.emplace_back(s.begin(), s.end());
  for (auto _ : state) {
    double sum = 0.0;
    for (const std::u16string& s : t) sum += TextToFloat(s);
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(t.size()));
}

BENCHMARK(BM_FormatGridCoordinate);
BENCHMARK(BM_FormatComputedValue);
BENCHMARK(BM_WriteGridCoordinate);
BENCHMARK(BM_WriteComputedValue);
BENCHMARK(BM_ParseBytes)->Arg(0)->Arg(1);
BENCHMARK(BM_ParseText)->Arg(0)->Arg(1);

}  // namespace

BENCHMARK_MAIN();
