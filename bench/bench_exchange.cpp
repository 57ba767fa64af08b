// The whole job of the tool on large selections: read, change radii, re-emit, write.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/drawing_gen.h"
#include "exchange/JwwGaibu.h"
#include "exchange/JwwTape.h"
#include "platform/files.h"

namespace {

std::u16string TempFile(const char* name) {
  return (std::filesystem::temp_directory_path() / name).u16string();
}

const std::u16string& DrawingFile(int32_t entities, int32_t runLength) {
  static std::u16string path;
  static int32_t made = -1, madeRuns = -1;
  if (made != entities || madeRuns != runLength) {
    path = TempFile("kelvo_bench_in.txt");
    platform::WriteTextFile(path, bench::MakeDrawing({entities, runLength}),
                           platform::Encoding::Utf8);
    made = entities;
    madeRuns = runLength;
  }
  return path;
}

void BM_Read(benchmark::State& state) {
  const auto& in = DrawingFile(static_cast<int32_t>(state.range(0)), 8);
  for (auto _ : state) {
    TJGdata d;
    benchmark::DoNotOptimize(d.OpenTempFile(in));
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void Emit(benchmark::State& state, bool regroup) {
  const auto& in = DrawingFile(static_cast<int32_t>(state.range(0)), 8);
  TJGdata d;
  d.OpenTempFile(in);
  for (auto _ : state) {
    d.StopJwwGaibu();
    d.S_Init();
    d.SendMem(u"hd");
    if (regroup) {
      d.S_EntAllp(-1, -1, -1, -1, -1, -1, -1, 0);
    } else {
      d.S_EntAll(-1, -1, -1, -1, -1, -1, -1, 0);
    }
    benchmark::DoNotOptimize(d.t_MemN);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_EntAll(benchmark::State& state) { Emit(state, false); }
void BM_EntAllp(benchmark::State& state) { Emit(state, true); }

// Read, factor 1.5 on every circle and arc, re-emit and write: the tool's OK path.
void BM_WholeRun(benchmark::State& state) {
  const auto& in = DrawingFile(static_cast<int32_t>(state.range(0)), 8);
  const std::u16string out = TempFile("kelvo_bench_out.txt");
  for (auto _ : state) {
    TJGdata d;
    d.OpenTempFile(in);
    d.S_Init();
    for (int32_t i = 0; i < d.EntCircN; ++i) d.EntCirc[static_cast<size_t>(i)].cr *= 1.5;
    for (int32_t i = 0; i < d.EntArcN; ++i) d.EntArc[static_cast<size_t>(i)].cr *= 1.5;
    d.SendMem(u"hd");
    d.S_EntAll(-1, -1, -1, -1, -1, -1, -1, 0);
    benchmark::DoNotOptimize(d.SaveTempFile(out));
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The reading of the same drawing in CP932 (the host's usual form): the bytes are checked
// through the converter's kept answers, only texts decoded.
void BM_ReadCp932(benchmark::State& state) {
  static const std::u16string path = [] {
    const std::u16string p = TempFile("kelvo_bench_in_cp932.txt");
    platform::WriteTextFile(p, bench::MakeDrawing({100000, 8}), platform::Encoding::Ansi);
    return p;
  }();
  for (auto _ : state) {
    TJGdata d;
    benchmark::DoNotOptimize(d.OpenTempFile(path));
  }
  state.SetItemsProcessed(state.iterations() * 100000);
}

// What each thread that reads ahead does with its blocks (the lines split, the numbers of
// entities read), on one thread for the whole UTF-8 text of 100,000 entities.
void BM_ReadAhead(benchmark::State& state) {
  static const std::string text = [] {
    std::string t;
    for (const std::u16string& line : bench::MakeDrawing({100000, 8})) {
      platform::detail::EncodeUtf8(line, t);
      t += "\r\n";
    }
    return t;
  }();
  jww::LineWords words;
  jww::TapeBlock read;
  for (auto _ : state) {
    std::size_t lines = 0;
    for (std::size_t at = 0; at < text.size();) {
      // Blocks of 64 KB ending just past a LF, as the reader makes them.
      std::size_t end = std::min(text.size(), at + (std::size_t{64} << 10));
      while (end < text.size() && text[end - 1] != '\n') ++end;
      jww::MakeTape(std::string_view(text).substr(at, end - at), platform::ByteForm::Utf8, words,
                    read);
      lines += read.lines.size();
      at = end;
    }
    benchmark::DoNotOptimize(lines);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}

// The encoding of a result's lines, as the writer does it, without the file.
void EncodeLines(benchmark::State& state, bool ansi) {
  const auto& in = DrawingFile(100000, 8);
  TJGdata d;
  d.OpenTempFile(in);
  d.S_Init();
  d.SendMem(u"hd");
  d.S_EntAll(-1, -1, -1, -1, -1, -1, -1, 0);
  int64_t units = 0;
  for (int32_t i = 0; i < d.t_MemN; ++i)
    units += static_cast<int64_t>(d.t_Mem[static_cast<std::size_t>(i)].size());
  for (auto _ : state) {
    std::size_t bytes = 0;
    platform::detail::EncodeLines(
        d.t_Mem.data(), static_cast<std::size_t>(d.t_MemN),
        ansi ? platform::Encoding::Ansi : platform::Encoding::Utf8, [&](std::string_view piece) {
          bytes += piece.size();
          benchmark::DoNotOptimize(piece.data());
          return true;
        });
    benchmark::DoNotOptimize(bytes);
  }
  state.SetBytesProcessed(state.iterations() * units * 2);
}

void BM_EncodeAnsi(benchmark::State& state) { EncodeLines(state, true); }
void BM_EncodeUtf8(benchmark::State& state) { EncodeLines(state, false); }

BENCHMARK(BM_ReadCp932)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadAhead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EncodeAnsi)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EncodeUtf8)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Read)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EntAll)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EntAllp)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WholeRun)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
