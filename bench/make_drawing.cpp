// make_drawing FILE ENTITIES [utf8]: writes a large hand-over file to try the tool on.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "bench/drawing_gen.h"
#include "platform/files.h"

// Returns 2 for arguments it cannot use and 1 when the file cannot be written.
int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: make_drawing FILE ENTITIES [utf8]\n");
    return 2;
  }
  const std::string file = argv[1];
  const long n = std::strtol(argv[2], nullptr, 10);
  // strtol gives 0 for text without leading digits, which is refused here, and the upper bound
  // keeps the later cast to int32_t exact.
  if (n <= 0 || n > 100000000) {
    std::fprintf(stderr, "ENTITIES must be between 1 and 100000000\n");
    return 2;
  }
  // Only the exact word utf8 selects UTF-8; without it the file is written as Ansi.
  const bool utf8 = argc > 3 && std::strcmp(argv[3], "utf8") == 0;
  const auto lines = bench::MakeDrawing({static_cast<int32_t>(n), 8});
  std::u16string path;
  if (!platform::detail::DecodeUtf8(file.data(), file.size(), path)) {
    std::fprintf(stderr, "the file name is not UTF-8\n");
    return 2;
  }
  if (!platform::WriteTextFile(path, lines,
                              utf8 ? platform::Encoding::Utf8 : platform::Encoding::Ansi)) {
    std::fprintf(stderr, "cannot write %s\n", file.c_str());
    return 1;
  }
  return 0;
}
