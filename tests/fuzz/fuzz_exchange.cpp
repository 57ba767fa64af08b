// libFuzzer target: any bytes as a hand-over file, read, re-emitted both ways and written.
// Nothing may crash, read outside an array or leak, whatever the file holds; and every entity
// the writer sends comes back, in kind and order, from reading what it wrote.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "exchange/JwwWalk.h"
#include "exchange/JwwGaibu.h"
#include "exchange/JwwTape.h"
#include "platform/files.h"
#include "tests/engines.h"

// The re-emission walk one entity at a time, to see which entities the writer sends and which
// it refuses (degenerate geometry, blocks).
struct Access {
  static bool IsStateLine(std::u16string_view s) {
    if (s.size() < 2) return false;
    const std::u16string_view k(s.data(), 2);
    return k == u"lg" || k == u"ly" || k == u"lc" || k == u"lt" || k == u"lw" || k == u"cn" ||
           k == u"cc" || k == u"pn" || k == u"z1" || k == u"z2" || k == u"z3" || k == u"z4" ||
           k == u"z5";
  }
  // The kinds of the entities whose geometry line the writer sends, in index order.
  static std::vector<int32_t> SentKinds(TJGdata& d) {
    std::vector<int32_t> kinds;
    d.StopJwwGaibu();
    d.S_Init();
    const TJGdataTestAccess::Overrides o{-1, -1, -1, -1, -1, -1, -1, 0};
    auto emission = TJGdataTestAccess::Emission(d);
    for (int32_t i = 0; i < d.EntN; ++i) {
      const TJwwEntNo& e = d.EntNo[static_cast<std::size_t>(i)];
      const int32_t before = d.t_MemN;
      emission.EmitEntity(e, o);
      if (d.t_MemN > before && !IsStateLine(d.t_Mem[static_cast<std::size_t>(d.t_MemN - 1)]))
        kinds.push_back(e.yn);
    }
    d.StopJwwGaibu();
    return kinds;
  }
  // Reads any text ahead on two threads, in blocks of a few lines.
  static void ReadAheadAlways(TJGdata& d) {
    engines::ReadAhead(d, 0, 61, 2);
  }
};

namespace {
std::u16string TempPath(const char* tag) {
  // A memory-backed folder where there is one: every input is written and read twice.
  static const char* const dir = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
  const std::string p = std::string(dir) + "/kelvo_fuzz_" + std::to_string(getpid()) + tag;
  return std::u16string(p.begin(), p.end());
}

std::string KindList(const std::vector<int32_t>& k) {
  std::string s;
  for (const int32_t v : k) s += std::to_string(v) + " ";
  return s;
}

std::string Narrow(const std::u16string& s) { return std::string(s.begin(), s.end()); }
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::u16string in = TempPath("_in.txt");
  static const std::u16string out = TempPath("_out.txt");
  static const int cleanup = std::atexit([] {
    std::remove(Narrow(in).c_str());
    std::remove(Narrow(out).c_str());
  });
  (void)cleanup;
  const std::string inPath = Narrow(in);
  FILE* f = std::fopen(inPath.c_str(), "wb");
  if (f == nullptr) return 0;
  std::fwrite(data, 1, size, f);
  std::fclose(f);

  TJGdata d;
  d.OpenTempFile(in);
  const std::vector<int32_t> sent = Access::SentKinds(d);

  d.S_Init();
  d.SendMem(u"hd");
  d.S_EntAll(-1, -1, -1, -1, -1, -1, -1, 0);

  // Read ahead on other threads, the same file gives the same model, so the same lines out.
  TJGdata ahead;
  Access::ReadAheadAlways(ahead);
  ahead.OpenTempFile(in);
  ahead.S_Init();
  ahead.SendMem(u"hd");
  ahead.S_EntAll(-1, -1, -1, -1, -1, -1, -1, 0);
  bool same = ahead.EntN == d.EntN && ahead.t_MemN == d.t_MemN && ahead.MojiCode == d.MojiCode &&
              ahead.ZumenFile == d.ZumenFile && ahead.CurLGrp == d.CurLGrp &&
              ahead.CurLay == d.CurLay && ahead.IPointN == d.IPointN;
  for (int32_t i = 0; same && i < d.t_MemN; ++i)
    same = ahead.t_Mem[static_cast<std::size_t>(i)] == d.t_Mem[static_cast<std::size_t>(i)];
  if (!same) {
    std::fprintf(stderr, "read ahead, the file gives another model\n");
    std::abort();
  }

  if (!d.SaveTempFile(out)) {
    std::fprintf(stderr, "the result could not be written\n");
    std::abort();
  }
  TJGdata again;
  if (!again.OpenTempFile(out)) {
    std::fprintf(stderr, "the result does not read back\n");
    std::abort();
  }
  std::vector<int32_t> back;
  for (int32_t i = 0; i < again.EntN; ++i)
    back.push_back(again.EntNo[static_cast<std::size_t>(i)].yn);
  if (back != sent) {
    std::fprintf(stderr, "entities sent: %s\nentities read back: %s\n", KindList(sent).c_str(),
                 KindList(back).c_str());
    std::abort();
  }

  // The regrouping walk with every override, for its own paths.
  d.StopJwwGaibu();
  d.S_Init();
  d.S_EntAllp(3, 16, 10, 2, 1, 4, 9, 0x123456);
  d.SaveTempFile(out);
  return 0;
}
