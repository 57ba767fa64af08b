// libFuzzer target: any bytes as a hand-over file, read, re-emitted both ways and written.
// Nothing may crash, read outside an array or leak, whatever the file holds.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "exchange/JwwGaibu.h"
#include "platform/files.h"

namespace {
std::u16string TempPath(const char* tag) {
  const std::string p = "/tmp/kelvo_fuzz_" + std::to_string(getpid()) + tag;
  return std::u16string(p.begin(), p.end());
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::u16string in = TempPath("_in.txt");
  static const std::u16string out = TempPath("_out.txt");
  const std::string inPath(in.begin(), in.end());
  FILE* f = std::fopen(inPath.c_str(), "wb");
  if (f == nullptr) return 0;
  std::fwrite(data, 1, size, f);
  std::fclose(f);

  TJGdata d;
  d.OpenTempFile(in);
  d.S_Init();
  d.SendMem(u"hd");
  d.S_EntAll(-1, -1, -1, -1, -1, -1, -1, 0);
  d.S_EntAllp(3, 16, 10, 2, 1, 4, 9, 0x123456);
  d.SaveTempFile(out);

  // What was written must read back.
  TJGdata again;
  again.OpenTempFile(out);
  return 0;
}
