// walk_peak [ENTITIES] [WALKS]: whether repeated walks of one model grow. Reads a generated
// drawing (1,000,000 entities by default), walks it once as the OK path does (S_EntAll after
// StopJwwGaibu), then WALKS - 1 times more (10 in all by default), and prints the peak resident
// memory after the first walk and after the last. Exits with 1 when the last is above 1.2 times
// the first: the lines of a walk must be given back when the buffer is emptied, whichever
// thread made them.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench/drawing_gen.h"
#include "exchange/JwwGaibu.h"
#include "platform/files.h"

namespace {

// The peak resident memory since the last ForgetPeak (Linux: VmHWM).
double PeakMb() {
  std::ifstream status("/proc/self/status");
  std::string key;
  double kb = 0.0;
  while (status >> key) {
    if (key == "VmHWM:") {
      status >> kb;
      break;
    }
  }
  return kb / 1024.0;
}

// From here on the peak counts again from what is resident now (the drawing's generation
// before the reading is not the model's).
void ForgetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

void Walk(TJGdata& d) {
  d.StopJwwGaibu();
  d.S_Init();
  d.SendMem(u"hd");
  d.S_EntAll(-1, -1, -1, -1, -1, -1, -1, 0);
}

}  // namespace

int main(int argc, char** argv) {
  const int32_t entities = argc > 1 ? std::atoi(argv[1]) : 1000000;
  const int walks = argc > 2 ? std::atoi(argv[2]) : 10;
  if (entities <= 0 || walks < 1) {
    std::fprintf(stderr, "usage: walk_peak [ENTITIES] [WALKS]\n");
    return 2;
  }
  const std::u16string path =
      (std::filesystem::temp_directory_path() / ("kelvo_walk_peak_" + std::to_string(entities)))
          .u16string();
  if (!platform::WriteTextFile(path, bench::MakeDrawing({entities, 8}), platform::Encoding::Utf8)) {
    std::fprintf(stderr, "cannot write the drawing\n");
    return 2;
  }
  ForgetPeak();
  double first = 0.0;
  {
    TJGdata d;
    const bool read = d.OpenTempFile(path);
    platform::RemoveFile(path);
    if (!read) {
      std::fprintf(stderr, "cannot read the drawing\n");
      return 2;
    }
    Walk(d);
    first = PeakMb();
    for (int k = 1; k < walks; ++k) Walk(d);
  }
  const double last = PeakMb();
  const double ratio = last / first;
  std::printf("peak after 1 walk %.1f MB, after %d walks %.1f MB: %.2f (at most 1.2)\n", first,
              walks, last, ratio);
  return ratio <= 1.2 ? 0 : 1;
}
