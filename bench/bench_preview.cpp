// The status line's update after a keystroke on a large selection: the dialog's own handler,
// as the user's typing runs it (the texts read, the rule applied to every circle and arc, the
// line composed and set), on the headless dialog. Beside it, as the reference, the least any
// such update must do: one pass that reads every radius of the same model.
//
// Arguments: the entities, and 1 where every one is a circle or an arc (the worst case), 0 for
// the generator's realistic mix (about half of them).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench/drawing_gen.h"
#include "platform/files.h"
#include "platform/form.h"
#include "platform/seams.h"
#include "tool/Unit1.h"
#include "util/MyFunc.h"

namespace {

namespace fs = std::filesystem;

// Only circles and arcs, on three layer groups of different scales.
std::vector<std::u16string> CirclesAndArcs(int32_t entities) {
  std::vector<std::u16string> out = {u"hs 1 50 100 1 1 1 1 1 1 1 1 1 1 1 1 1", u"ly1", u"lc2"};
  for (int32_t i = 0; i < entities; ++i) {
    if (i % 50 == 0) out.push_back(u"lg" + IntToText((i / 50) % 3));
    std::u16string line = u"ci " + IntToText(i % 1000) + u" " + IntToText(i / 1000) + u" " +
                          FloatToText(0.5 + (i % 997) * 0.25);
    if (i % 2 == 1) line += u" 0.5 2.25 1 0";
    out.push_back(line);
  }
  return out;
}

// One shown dialog on a drawing of that shape, kept for every run of the same arguments.
struct Shown {
  int32_t entities = -1;
  bool onlyRadii = false;
  fs::path dir;
  std::unique_ptr<TForm1> form;

  ~Shown() { Reset(); }
  void Reset() {
    form.reset();
    Form1 = nullptr;
    if (!dir.empty()) {
      std::error_code ignored;
      fs::remove_all(dir, ignored);
    }
  }
  TForm1& For(int32_t n, bool only) {
    if (form && n == entities && only == onlyRadii) return *form;
    Reset();
    dir = fs::temp_directory_path() / "kelvo_bench_preview";
    fs::create_directories(dir);
    const std::vector<std::u16string> lines =
        only ? CirclesAndArcs(n) : bench::MakeDrawing({n, 8});
    platform::WriteTextFile((dir / "JWC_TEMP.TXT").u16string(), lines, platform::Encoding::Utf8);
    platform::SetSeamForTests(&platform::Seams::programPath, (dir / "Kelvo.exe").u16string());
    form = std::make_unique<TForm1>();
    Form1 = form.get();
    form->Show();
    entities = n;
    onlyRadii = only;
    return *form;
  }
};

Shown& TheDialog() {
  static Shown shown;
  return shown;
}

// A factor typed over the selected text, alternating so that every update has news to show.
void BM_StatusLineAfterAKeystroke(benchmark::State& state) {
  TForm1& f = TheDialog().For(static_cast<int32_t>(state.range(0)), state.range(1) != 0);
  bool flip = false;
  for (auto _ : state) {
    f.Edit3->SetFocus();
    f.Edit3->TypeForTests(flip ? u"1.5" : u"2");
    flip = !flip;
    benchmark::DoNotOptimize(f.LabelM->Text().size());
  }
  state.counters["radii"] = static_cast<double>(f.JG->EntCircN + f.JG->EntArcN);
}

// Every radius of the same model read once: the floor under any update.
void BM_ReadEveryRadius(benchmark::State& state) {
  TForm1& f = TheDialog().For(static_cast<int32_t>(state.range(0)), state.range(1) != 0);
  const TJGdata& jg = *f.JG;
  for (auto _ : state) {
    double sum = 0.0;
    for (int32_t i = 0; i < jg.EntCircN; ++i) sum += jg.EntCirc[static_cast<std::size_t>(i)].cr;
    for (int32_t i = 0; i < jg.EntArcN; ++i) sum += jg.EntArc[static_cast<std::size_t>(i)].cr;
    benchmark::DoNotOptimize(sum);
  }
  state.counters["radii"] = static_cast<double>(jg.EntCircN + jg.EntArcN);
}

}  // namespace

BENCHMARK(BM_StatusLineAfterAKeystroke)->Args({1000000, 0})->Args({1000000, 1})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadEveryRadius)->Args({1000000, 0})->Args({1000000, 1})
    ->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
