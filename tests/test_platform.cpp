// Text files in every encoding, strict decoding, line splitting and the atomic write.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <filesystem>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/files.h"
#include "platform/replace.h"
#include "platform/seams.h"
#include "tests/testutil.h"
#include "util/MyFunc.h"

using platform::Encoding;
using testutil::TempDir;
using testutil::U16;

namespace {

struct Read {
  platform::ReadResult r;
  std::vector<std::u16string> lines;
};

Read ReadBack(const std::u16string& path) {
  Read out;
  out.r = platform::ReadTextFile(path, out.lines);
  return out;
}

// "図面 ｱｲｳ" (kanji, a blank, half-width katakana) in CP932, then "A" and a new line.
const std::string kCp932 = "\x90\x7D\x96\xCA \xB1\xB2\xB3\r\nA";
const std::u16string kJapanese = U16("図面 ｱｲｳ");

TEST(ReadTextFile, EachEncodingReadsBackExactly) {
  TempDir dir;
  struct Case {
    std::string bytes;
    Encoding enc;
    std::vector<std::u16string> lines;
  } cases[] = {
      {kCp932, Encoding::Ansi, {kJapanese, u"A"}},
      {"\xEF\xBB\xBF" "ci 1 2 3\r\n\xF0\x9F\x98\x80\xE5\x86\x86", Encoding::Utf8,
       {u"ci 1 2 3", u"\U0001F600\u5186"}},
      {std::string("\xFF\xFE" "a\0\x3D\xD8\x00\xDE\r\0\n\0", 12), Encoding::Utf16LE,
       {u"a\U0001F600"}},
      {std::string("\xFE\xFF\0a\x56\xFE\0\r\0b", 10), Encoding::Utf16BE, {u"a\u56FE", u"b"}},
      {"plain ascii", Encoding::Ansi, {u"plain ascii"}},
      {"", Encoding::Ansi, {}},
  };
  int k = 0;
  for (const auto& c : cases) {
    const std::u16string path = dir.Path(u"f" + IntToText(k++));
    testutil::WriteBytes(path, c.bytes);
    const Read got = ReadBack(path);
    ASSERT_TRUE(got.r.ok) << got.r.error;
    EXPECT_EQ(got.r.encoding, c.enc);
    EXPECT_EQ(got.lines, c.lines);
  }
}

TEST(ReadTextFile, LinesEndAtCrLfCrOrLf) {
  TempDir dir;
  const std::u16string path = dir.Path(u"lines.txt");
  testutil::WriteBytes(path, "a\r\nb\rc\nd\r\n\r\ne\n\n");
  const Read got = ReadBack(path);
  ASSERT_TRUE(got.r.ok);
  const std::vector<std::u16string> want = {u"a", u"b", u"c", u"d", u"", u"e", u""};
  EXPECT_EQ(got.lines, want);
}

TEST(ReadTextFile, InvalidBytesAreRefused) {
  TempDir dir;
  const std::string bad[] = {
      "\xEF\xBB\xBF" "ok\xFFno",           // invalid UTF-8 after the mark
      "\xEF\xBB\xBF" "\xC0\xAF",           // two-byte overlong form
      "\xEF\xBB\xBF" "\xE0\x80\xAF",       // three-byte overlong form
      "\xEF\xBB\xBF" "\xE0\x9F\xBF",       // three-byte overlong, the highest
      "\xEF\xBB\xBF" "\xF0\x8F\xBF\xBF",   // four-byte overlong form
      "\xEF\xBB\xBF" "\xF4\x90\x80\x80",   // above U+10FFFF
      "\xEF\xBB\xBF" "\xED\xA0\x80",       // an encoded surrogate
      "\xEF\xBB\xBF" "\xE5\x86",           // cut short at the end
      std::string("\xFF\xFE" "a\0b", 5),   // odd length UTF-16
      std::string("\xFF\xFE\x3D\xD8", 4),  // lone high surrogate
      "\x81\x20",                          // CP932 lead byte with a bad trail byte
      "\xA0",                              // not a CP932 character
  };
  int k = 0;
  for (const auto& bytes : bad) {
    const std::u16string path = dir.Path(u"bad" + IntToText(k++));
    testutil::WriteBytes(path, bytes);
    std::vector<std::u16string> lines = {u"stale"};
    const auto r = platform::ReadTextFile(path, lines);
    EXPECT_FALSE(r.ok) << "case " << k - 1;
    EXPECT_TRUE(lines.empty());
  }
}

TEST(ReadTextFile, MissingFileOrFolderFails) {
  TempDir dir;
  EXPECT_FALSE(ReadBack(dir.Path(u"none.txt")).r.ok);
  testutil::MakeDir(dir.Path(u"folder"));
  EXPECT_FALSE(ReadBack(dir.Path(u"folder")).r.ok);
}

#ifndef _WIN32
// A FIFO in place of a file: opening it for reading as a file is opened would wait for a writer
// forever, with the dialog never shown. It reads as unreadable, at once.
TEST(ReadTextFile, FifoReadsAsUnreadableAtOnce) {
  TempDir dir;
  const std::string fifo = testutil::U8(dir.Path(u"fifo"));
  ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
  // Should the read wait all the same, a writer comes after two seconds and lets it go, so that
  // the test fails instead of hanging.
  std::atomic<bool> done{false};
  std::atomic<bool> rescued{false};
  std::thread rescuer([&] {
    for (int i = 0; i < 200 && !done; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (done) return;
    const int fd = open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
    rescued = fd >= 0;
    if (fd >= 0) close(fd);
  });
  const Read r = ReadBack(dir.Path(u"fifo"));
  done = true;
  rescuer.join();
  EXPECT_FALSE(rescued) << "the read waited for a writer";
  EXPECT_FALSE(r.r.ok);
  EXPECT_TRUE(r.lines.empty());
}
#endif

// A device in place of a file reads as unreadable, not as an empty file (a result made from an
// empty model would tell the host to delete its selection).
TEST(ReadTextFile, ADeviceIsNoFile) {
#ifdef _WIN32
  const std::u16string device = u"\\\\.\\NUL";
#else
  const std::u16string device = u"/dev/null";
#endif
  const Read r = ReadBack(device);
  EXPECT_FALSE(r.r.ok);
  EXPECT_TRUE(r.lines.empty());
}

// The start of a file only: whole lines within the limit, in every encoding, also where the
// limit falls inside a character; a file that ends within it reads as ReadTextFile reads it.
TEST(ReadTextFileHead, WholeLinesWithinTheLimit) {
  TempDir dir;
  const std::string ja = testutil::U8(kJapanese);  // three bytes a character in UTF-8
  const auto utf16le = [](std::u16string_view s) {
    std::string b = "\xFF\xFE";
    for (const char16_t c : s) b += {static_cast<char>(c & 0xFF), static_cast<char>(c >> 8)};
    return b;
  };
  const auto utf16be = [](std::u16string_view s) {
    std::string b = "\xFE\xFF";
    for (const char16_t c : s) b += {static_cast<char>(c >> 8), static_cast<char>(c & 0xFF)};
    return b;
  };
  struct Case {
    std::string bytes;
    std::size_t most;
    std::vector<std::u16string> lines;
  };
  const std::u16string two = u"10\r\n" + kJapanese + u"\r\n" + kJapanese;
  const std::vector<Case> cases = {
      {"10\r\n20\r\n30", 100, {u"10", u"20", u"30"}},     // within: the last line too
      {"10\r\n20\r\n30", 10, {u"10", u"20", u"30"}},      // exactly the limit
      {"10\r\n20\r\n30", 9, {u"10", u"20"}},              // the last line cut: left out
      {"10\r\n20\r\n30", 7, {u"10", u"20"}},
      {"10\r\n20\r\n30", 5, {u"10"}},                     // cut between CR and LF
      {"10\n20\r30\r\n", 8, {u"10", u"20"}},
      {"1234567890", 4, {}},                               // no whole line within
      {"\xEF\xBB\xBF" "10\r\n" + ja + "\r\n" + ja, 3 + 4 + ja.size() + 2 + 4,
       {u"10", kJapanese}},                                // cut inside a character
      {"10\r\n\x90\x7D\x96\xCA\r\n\x90\x7D", 10, {u"10", U16("図面")}},  // CP932, cut inside one
      {utf16le(two), 2 + 2 * (4 + kJapanese.size() + 2) + 3, {u"10", kJapanese}},
      {utf16be(two), 2 + 2 * (4 + kJapanese.size() + 2) + 3, {u"10", kJapanese}},
      {utf16le(u"12345"), 7, {}},
  };
  for (std::size_t k = 0; k < cases.size(); ++k) {
    const std::u16string path = dir.Path(U16("head" + std::to_string(k)));
    testutil::WriteBytes(path, cases[k].bytes);
    std::vector<std::u16string> lines = {u"stale"};
    std::string bytes = "stale";
    const platform::ReadResult r = platform::ReadTextFileHead(path, cases[k].most, lines, &bytes);
    EXPECT_TRUE(r.ok) << "case " << k << ": " << r.error;
    EXPECT_EQ(lines, cases[k].lines) << "case " << k;
    // The bytes only of a file read to its end.
    EXPECT_EQ(bytes, cases[k].bytes.size() <= cases[k].most ? cases[k].bytes : "") << "case " << k;
  }
  // What cannot be read or decoded fails as it does for ReadTextFile.
  std::vector<std::u16string> lines;
  EXPECT_FALSE(platform::ReadTextFileHead(dir.Path(u"none"), 100, lines).ok);
  testutil::WriteBytes(dir.Path(u"bad"), "10\r\n\xEF\xBB\r\n");
  EXPECT_FALSE(platform::ReadTextFileHead(dir.Path(u"bad"), 100, lines).ok);
}

TEST(WriteTextFile, ExactBytesInEachEncoding) {
  TempDir dir;
  const std::vector<std::u16string> lines = {u"hd", kJapanese, u"\U0001F600"};
  const std::u16string u = dir.Path(u"utf8.txt");
  ASSERT_TRUE(platform::WriteTextFile(u, lines, Encoding::Utf8));
  EXPECT_EQ(testutil::ReadBytes(u),
            "\xEF\xBB\xBFhd\r\n" + testutil::U8(kJapanese) + "\r\n\xF0\x9F\x98\x80\r\n");
  std::string bytes;
  ASSERT_TRUE(platform::TextFileBytes(lines, Encoding::Utf8, bytes));
  EXPECT_EQ(bytes, testutil::ReadBytes(u));

  const std::u16string a = dir.Path(u"ansi.txt");
  ASSERT_TRUE(
      platform::WriteTextFile(a, std::vector<std::u16string>{u"hd", kJapanese}, Encoding::Ansi));
  EXPECT_EQ(testutil::ReadBytes(a), "hd\r\n\x90\x7D\x96\xCA \xB1\xB2\xB3\r\n");

  // What the code page lacks becomes one '?' per UTF-16 unit, and the rest of the line
  // survives. A look-alike is no stand-in: the yen sign would turn into a backslash, the wave
  // dash and the double bar into their full-width cousins.
  ASSERT_TRUE(platform::WriteTextFile(
      a, std::vector<std::u16string>{u"a\U0001F600b", u"\u00A5 \u301C\u2016 \u00E9"},
      Encoding::Ansi));
  EXPECT_EQ(testutil::ReadBytes(a), "a??b\r\n? ?? ?\r\n");

  // UTF-16 in both byte orders, with the mark; a lone surrogate goes out as U+FFFD so that the
  // file reads back.
  const std::vector<std::u16string> wide = {u"a\U0001F600", u"\xD800"};
  const std::u16string le = dir.Path(u"le.txt");
  ASSERT_TRUE(platform::WriteTextFile(le, wide, Encoding::Utf16LE));
  EXPECT_EQ(testutil::ReadBytes(le),
            std::string("\xFF\xFE" "a\0\x3D\xD8\x00\xDE\r\0\n\0\xFD\xFF\r\0\n\0", 18));
  const std::u16string be = dir.Path(u"be.txt");
  ASSERT_TRUE(platform::WriteTextFile(be, wide, Encoding::Utf16BE));
  EXPECT_EQ(testutil::ReadBytes(be),
            std::string("\xFE\xFF\0a\xD8\x3D\xDE\x00\0\r\0\n\xFF\xFD\0\r\0\n", 18));
}

TEST(WriteTextFile, EveryPlaceInALineAndEveryPieceComesOutWhole) {
  // A character that is not ASCII at each place of a line (the writer copies ASCII in blocks
  // of units), lines enough for many pieces, and one line longer than a piece.
  struct Char {
    std::u16string unit;
    std::string utf8, ansi;
  };
  const std::vector<Char> chars = {
      {u"\u00E9", "\xC3\xA9", "?"},                     // a character CP932 lacks
      {u"\u56F3", "\xE5\x9B\xB3", "\x90\x7D"},           // 図
      {u"\U0001F600", "\xF0\x9F\x98\x80", "??"},          // outside the BMP
      {u"\u007F", "\x7F", "\x7F"},                        // the last ASCII unit
      {u"\u0080", "\xC2\x80", ""},                       // the first unit that is not
  };
  for (const Encoding enc : {Encoding::Utf8, Encoding::Ansi}) {
    std::vector<std::u16string> lines;
    std::string want = enc == Encoding::Utf8 ? "\xEF\xBB\xBF" : "";
    const auto ascii = [](std::size_t from, std::size_t n) {
      std::string r;
      for (std::size_t k = 0; k < n; ++k) r.push_back(static_cast<char>('!' + (from + k) % 90));
      return r;
    };
    for (int round = 0; round < 300; ++round) {
      for (const Char& c : chars) {
        if (enc == Encoding::Ansi && c.ansi.empty()) continue;
        for (std::size_t at = 0; at <= 40; ++at) {
          const std::string before = ascii(at, at), after = ascii(at + 1, 40 - at);
          lines.push_back(U16(before) + c.unit + U16(after));
          want += before + (enc == Encoding::Utf8 ? c.utf8 : c.ansi) + after + "\r\n";
        }
      }
    }
    const std::string longLine = ascii(7, 300000);
    lines.push_back(U16(longLine) + u"\u56F3");
    want += longLine + (enc == Encoding::Utf8 ? "\xE5\x9B\xB3" : "\x90\x7D") + "\r\n";
    lines.push_back(u"end");
    want += "end\r\n";

    std::string got;
    std::size_t pieces = 0, longer = 0;
    ASSERT_TRUE(platform::detail::EncodeLines(lines.data(), lines.size(), enc,
                                              [&](std::string_view piece) {
                                                ++pieces;
                                                if (piece.size() > (1u << 18)) ++longer;
                                                got += piece;
                                                return true;
                                              }));
    ASSERT_EQ(got.size(), want.size());
    EXPECT_TRUE(got == want) << "encoding " << static_cast<int>(enc) << " differs at byte "
                             << std::mismatch(got.begin(), got.end(), want.begin()).first -
                                    got.begin();
    EXPECT_GT(pieces, 10u);
    EXPECT_EQ(longer, 1u);  // only the long line, whole

    // A refusing receiver stops the encoding at once.
    std::size_t calls = 0;
    EXPECT_FALSE(platform::detail::EncodeLines(lines.data(), lines.size(), enc,
                                               [&](std::string_view) { return ++calls == 0; }));
    EXPECT_EQ(calls, 1u);
  }
}

TEST(WriteTextFile, ReplacesWholeFileAndRoundTrips) {
  TempDir dir;
  const std::u16string path = dir.Path(u"JWC_TEMP.TXT");
  testutil::WriteBytes(path, std::string(100000, 'x'));
  std::vector<std::u16string> lines;
  for (int i = 0; i < 3000; ++i) lines.push_back(u"ci " + IntToText(i) + u" 0 5");
  ASSERT_TRUE(platform::WriteTextFile(path, lines, Encoding::Ansi));
  const Read got = ReadBack(path);
  ASSERT_TRUE(got.r.ok);
  EXPECT_EQ(got.lines, lines);
}

TEST(WriteTextFile, FailuresLeaveNothingBehind) {
  TempDir dir;
  const std::vector<std::u16string> lines = {u"hd", u"ci 0 0 5"};
  // A folder that does not exist.
  EXPECT_FALSE(platform::WriteTextFile(dir.Path(u"missing/x.txt"), lines, Encoding::Utf8));
  // A folder in place of the file.
  testutil::MakeDir(dir.Path(u"JWC_TEMP.TXT"));
  EXPECT_FALSE(platform::WriteTextFile(dir.Path(u"JWC_TEMP.TXT"), lines, Encoding::Utf8));
  // A read-only target keeps its content.
  const std::u16string ro = dir.Path(u"ro.txt");
  testutil::WriteBytes(ro, "old");
  testutil::SetReadOnly(ro, true);
  EXPECT_FALSE(platform::WriteTextFile(ro, lines, Encoding::Utf8));
  testutil::SetReadOnly(ro, false);
  EXPECT_EQ(testutil::ReadBytes(ro), "old");
  // A disk that fails once the temporary file holds part of the result: the target keeps its
  // content.
  const std::u16string t = dir.Path(u"t.txt");
  testutil::WriteBytes(t, "old");
  platform::SetSeamForTests(&platform::Seams::writeFault,
                            {platform::WriteFault::kIoErrorAfter, 4, false});
  EXPECT_FALSE(platform::WriteTextFile(t, lines, Encoding::Utf8));
  platform::SetSeamForTests(&platform::Seams::writeFault, {});
  EXPECT_EQ(testutil::ReadBytes(t), "old");
  // No temporary file is left in the folder.
  int entries = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.Dir())) ++entries;
  EXPECT_EQ(entries, 3);
}

TEST(Files, ExistsAndRemove) {
  TempDir dir;
  const std::u16string f = dir.Path(u"a.dat");
  EXPECT_FALSE(FileFound(f));
  EXPECT_FALSE(FileFound(u""));
  testutil::WriteBytes(f, "x");
  EXPECT_TRUE(FileFound(f));
  testutil::MakeDir(dir.Path(u"sub"));
  EXPECT_FALSE(FileFound(dir.Path(u"sub")));  // a folder is not a file
  EXPECT_FALSE(FileRemove(dir.Path(u"sub")));
  EXPECT_TRUE(FileRemove(f));
  EXPECT_FALSE(FileFound(f));
  EXPECT_FALSE(FileRemove(f));
  EXPECT_FALSE(FileRemove(u""));
  EXPECT_FALSE(FileRemove(dir.Path(u"no/such/file")));
}

TEST(Files, ProgramPathAndEscapeProbe) {
  EXPECT_FALSE(platform::ProgramPath().empty());
  platform::SetSeamForTests(&platform::Seams::programPath, u"/x/Kelvo.exe");
  EXPECT_EQ(platform::ProgramPath(), u"/x/Kelvo.exe");
  platform::SetSeamForTests(&platform::Seams::programPath, u"");

  bool down = true;
  platform::SetSeamForTests(&platform::Seams::escapeDown, [&] { return down; });
  EXPECT_TRUE(EscPressed());
  down = false;
  EXPECT_FALSE(EscPressed());
  platform::SetSeamForTests(&platform::Seams::escapeDown, nullptr);
}


std::string Hex(const std::string& s) {
  std::string h;
  for (const char c : s) {
    char b[4];
    std::snprintf(b, sizeof b, "%02X ", static_cast<unsigned char>(c));
    h += b;
  }
  return h;
}

// The reader splits checked bytes instead of decoded text: for every file the check must accept
// exactly what decoding accepts, and the checked bytes must decode to the same text.
void ExpectBytesAgree(const std::string& bytes, const std::string& what) {
  std::u16string decoded;
  const platform::ReadResult d = platform::DecodeText(bytes, decoded);
  std::string storage = bytes;
  std::string_view text;
  platform::ByteForm form = platform::ByteForm::Utf8;
  const platform::ReadResult c = platform::CheckTextBytes(storage, text, form);
  // Only the check refuses a NUL: no hand-over holds one.
  if (d.ok && decoded.find(u'\0') != std::u16string::npos) {
    EXPECT_FALSE(c.ok) << what;
    return;
  }
  ASSERT_EQ(c.ok, d.ok) << what;
  if (!d.ok) return;
  EXPECT_EQ(c.encoding, d.encoding) << what;
  std::u16string back;
  platform::DecodeBytes(form, text, back);
  EXPECT_EQ(back, decoded) << what;
}

TEST(CheckTextBytes, AgreesWithDecoding) {
  const std::string cases[] = {
      kCp932, "plain ascii", "", "\xEF\xBB\xBF", "\xEF\xBB\xBF" "ci 1 2 3\r\n\xF0\x9F\x98\x80",
      std::string("\xFF\xFE" "a\0\x3D\xD8\x00\xDE\r\0\n\0", 12),
      std::string("\xFE\xFF\0a\x56\xFE\0\r\0b", 10),
      "\xEF\xBB\xBF" "ok\xFFno", "\xEF\xBB\xBF" "\xC0\xAF", "\xEF\xBB\xBF" "\xE0\x9F\xBF",
      "\xEF\xBB\xBF" "\xF4\x90\x80\x80", "\xEF\xBB\xBF" "\xED\xA0\x80", "\xEF\xBB\xBF" "\xE5\x86",
      std::string("\xFF\xFE" "a\0b", 5), "\x81\x20", "\xA0", "\x82",  // a lead byte at the end
      "ch 1 2 1 0 \"\x95\x5C\x8E\xA6 \x83\x5C\x83\x74\x83\x67",     // trail bytes 0x5C, 0x74
  };
  for (const std::string& c : cases) ExpectBytesAgree(c, Hex(c));
}

// A large text is checked in parts side by side: a fault in any part, or a character cut
// where a part would begin, is found as in a small one.
TEST(CheckTextBytes, LargeTextsAgreeWithDecoding) {
  std::string ansi;
  while (ansi.size() < (std::size_t{6} << 20))
    ansi += "ci 1 2 3\r\nch 0 0 1 0 \"" + std::string(kCp932) + "\r\n";
  const std::string utf8 =
      "\xEF\xBB\xBF" + testutil::U8(U16("ch 0 0 1 0 \"文字列\r\n")) + ansi.substr(0, 1000);
  std::string bigUtf8 = "\xEF\xBB\xBF";
  while (bigUtf8.size() < (std::size_t{6} << 20)) bigUtf8 += utf8.substr(3);
  const auto with = [](std::string text, std::size_t at, const std::string& bad) {
    const std::size_t lf = text.find('\n', at);
    return text.replace(lf + 1, 0, bad);
  };
  const std::string cases[] = {
      ansi, with(ansi, ansi.size() * 3 / 4, "\x81\x20"), with(ansi, ansi.size() / 2, "\xA0\n"),
      with(ansi, ansi.size() - 100, "\x82"), bigUtf8,
      with(bigUtf8, bigUtf8.size() * 3 / 4, "\xFF"),
      with(bigUtf8, bigUtf8.size() / 3, "\xE5\x86\n")};
  for (const std::string& c : cases) ExpectBytesAgree(c, "size " + std::to_string(c.size()));

  // Lines of 16 bytes and a size that four divides: a half and each quarter of the text is a
  // line's start, and a part begins with the line after it. A fault in that first byte of a
  // part, whether there are two parts or four.
  const std::string line = "ci 1 2 3 4 5 6\r\n";
  const std::size_t lines = std::size_t{400} << 10;  // 6.25 MB
  std::string plain;
  for (std::size_t k = 0; k < lines; ++k) plain += line;
  for (std::size_t quarter = 1; quarter <= 3; ++quarter) {
    std::string text = plain;
    text.replace((lines / 4 * quarter + 1) * line.size(), 2, "\x81 ");
    ExpectBytesAgree(text, "a fault where part " + std::to_string(quarter) + " begins");
    ExpectBytesAgree("\xEF\xBB\xBF" + text.substr(3), "the same after a mark");
    // And a character of two bytes there, which a part must not cut.
    text = plain;
    text.replace((lines / 4 * quarter + 1) * line.size(), 2, "\x82\xA0");
    ExpectBytesAgree(text, "a character where part " + std::to_string(quarter) + " begins");
    text.replace((lines / 4 * quarter + 1) * line.size(), 2, "\xC3\xA9");
    ExpectBytesAgree("\xEF\xBB\xBF" + text.substr(3), "the same in UTF-8");
  }
}

// Reading a file gives what checking its bytes gives, also for files read in pieces.
TEST(ReadTextBytes, ReadsWhatCheckingTheBytesGives) {
  TempDir dir;
  std::string large;
  while (large.size() < (std::size_t{5} << 20))
    large += "ci 1234.5678 -2345.25 10\r\nch 0 0 1 0 \"" + std::string(kCp932) + "\r\n";
  std::string utf16 = "\xFF\xFE";
  for (std::size_t k = 0; utf16.size() < (std::size_t{5} << 20); ++k)
    utf16 += std::string("a\0\x3D\xD8\x00\xDE\r\0\n\0", 10);
  const std::string cases[] = {"", kCp932, "\xEF\xBB\xBF" "ci 1 2 3\r\n", "\xEF\xBB\xBF" "ok\xFFno",
                               std::string("\xFF\xFE" "a\0b", 5), large, utf16,
                               "\xEF\xBB\xBF" + large.substr(0, large.size() - 1) + "\xFF"};
  for (const std::string& c : cases) {
    SCOPED_TRACE(Hex(c.substr(0, 16)) + " size " + std::to_string(c.size()));
    const std::u16string path = dir.Path(u"t.txt");
    testutil::WriteBytes(path, c);
    std::string storage = c;
    std::string_view want;
    platform::ByteForm wantForm = platform::ByteForm::Utf8;
    const platform::ReadResult w = platform::CheckTextBytes(storage, want, wantForm);
    platform::TextBytes bytes;
    std::string_view got;
    platform::ByteForm form = platform::ByteForm::Ansi;
    const platform::ReadResult r = platform::ReadTextBytes(path, bytes, got, form);
    ASSERT_EQ(r.ok, w.ok);
    if (!w.ok) continue;
    EXPECT_EQ(r.encoding, w.encoding);
    EXPECT_EQ(form, wantForm);
    EXPECT_TRUE(got == want);
  }
}

TEST(ReadTextBytes, PiecesMakeTheWholeOrFail) {
  std::string source(std::size_t{6} << 20, '\0');
  for (std::size_t k = 0; k < source.size(); ++k) source[k] = static_cast<char>(k * 7 + k / 4096);
  const auto copy = [&source](std::size_t at, char* to, std::size_t n, std::size_t most) {
    const std::size_t len = std::min({n, most, source.size() - at});
    std::memcpy(to, source.data() + at, len);
    return static_cast<long long>(len);
  };
  const struct {
    const char* name;
    std::function<long long(std::size_t, char*, std::size_t)> readAt;
    bool whole;
  } cases[] = {
      {"all at once", [&](std::size_t at, char* to, std::size_t n) { return copy(at, to, n, n); },
       true},
      {"short reads",
       [&](std::size_t at, char* to, std::size_t n) { return copy(at, to, n, 777); }, true},
      {"shrunk under the reader",
       [&](std::size_t at, char* to, std::size_t n) {
         return at >= (std::size_t{5} << 20) ? 0 : copy(at, to, n, (std::size_t{5} << 20) - at);
       },
       false},
      {"a failed read",
       [&](std::size_t at, char* to, std::size_t n) {
         return at >= (std::size_t{1} << 20) && at < (std::size_t{2} << 20) ? -1
                                                                            : copy(at, to, n, 4096);
       },
       false},
  };
  // Each count of pieces in every run, whatever the CPUs: a piece that begins or ends one byte
  // off leaves a byte unread (the room holds another byte everywhere) or reads one twice.
  std::string unread = source;
  for (char& b : unread) b = static_cast<char>(~b);
  for (const auto& c : cases) {
    for (const std::size_t pieces : {std::size_t{0}, std::size_t{1}, std::size_t{2},
                                     std::size_t{3}, std::size_t{4}}) {
      SCOPED_TRACE(testing::Message() << c.name << ", " << pieces << " pieces (0: for the CPUs)");
      std::string to = unread;
      EXPECT_EQ(pieces == 0 ? platform::detail::ReadPieces(to.data(), to.size(), c.readAt)
                            : platform::detail::ReadPieces(to.data(), to.size(), c.readAt, pieces),
                c.whole);
      if (c.whole) {
        EXPECT_TRUE(to == source);
      }
    }
  }
}

// The parts of a check side by side: every byte checked once, in one part, whatever the count
// of parts and CPUs; a part one byte off leaves a byte unchecked or checks it twice.
namespace checked {
const char* g_from = nullptr;
std::vector<std::atomic<int>>* g_seen = nullptr;
bool Check(const char* p, std::size_t n) {
  for (std::size_t k = 0; k < n; ++k) ++(*g_seen)[static_cast<std::size_t>(p - g_from) + k];
  return n == 0 || p == g_from || p[-1] == '\n';
}
}  // namespace checked

TEST(CheckTextBytes, PartsCheckEveryByteOnce) {
  std::string text;
  for (int i = 0; i < 2000; ++i) text += "ci " + std::to_string(i) + " 2 3\r\n";
  text += "no line end at the end";
  for (const std::size_t parts : {std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{4}}) {
    SCOPED_TRACE(parts);
    std::vector<std::atomic<int>> seen(text.size());
    checked::g_from = text.data();
    checked::g_seen = &seen;
    EXPECT_TRUE(platform::detail::CheckInParts(text.data(), text.size(), checked::Check, parts));
    for (std::size_t k = 0; k < text.size(); ++k) ASSERT_EQ(seen[k].load(), 1) << "byte " << k;
    // A part that fails fails the whole, whichever it is.
    for (std::size_t k = 0; k < text.size(); ++k) seen[k] = 0;
    const auto last = [](const char* p, std::size_t n) {
      return n == 0 || std::string_view(p, n).find("1999") == std::string_view::npos;
    };
    EXPECT_FALSE(platform::detail::CheckInParts(text.data(), text.size(), last, parts));
  }
}

TEST(CheckTextBytes, EveryCp932CharacterAgreesWithTheConverter) {
  // Every byte alone and every lead byte with every trail byte, between ASCII on both sides;
  // the kept answers must be the converter's, whichever character comes first.
  for (int b = 0x80; b <= 0xFF; ++b) {
    ExpectBytesAgree(std::string("a") + static_cast<char>(b) + "z", "byte " + std::to_string(b));
    for (int t = 0; t <= 0xFF; ++t) {
      const std::string s = std::string("a") + static_cast<char>(b) + static_cast<char>(t) + "z";
      ExpectBytesAgree(s, "bytes " + std::to_string(b) + " " + std::to_string(t));
    }
  }
}

TEST(WriteTextFile, EveryUnitEncodesAsTheConverterSays) {
  // The ANSI writer keeps the converter's answer for each UTF-16 unit; all of them, in a line,
  // must come out as the converter gives them one by one.
  std::u16string all;
  for (char32_t u = 0x80; u <= 0xFFFF; ++u) all.push_back(static_cast<char16_t>(u));
  std::string want;
  for (const char16_t u : all) platform::detail::EncodeAnsiText(std::u16string_view(&u, 1), want);
  for (int pass = 0; pass < 2; ++pass) {  // asking, then the kept answers
    std::string got;
    platform::detail::EncodeAnsi(all, got);
    ASSERT_EQ(got, want) << "pass " << pass;
  }
}

}  // namespace
