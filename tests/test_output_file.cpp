// The result file: its exact bytes in both encodings, and what is left when it cannot be
// written.
#include <gtest/gtest.h>

#include <filesystem>
#include <cerrno>
#include <string>
#include <vector>

#include "exchange/JwwGaibu.h"
#include "platform/encoding.h"
#include "platform/replace.h"
#include "platform/seams.h"
#include "tests/testutil.h"
#include "util/NumberText.h"

using testutil::U16;

namespace {

namespace fs = std::filesystem;

const std::string kBom = "\xEF\xBB\xBF";

// Names in a folder, so a test can see that no temporary file was left behind.
std::vector<std::u16string> Names(const std::u16string& dir) {
  std::vector<std::u16string> r;
  for (const auto& e : fs::directory_iterator(fs::path(dir)))
    r.push_back(e.path().filename().u16string());
  return r;
}

std::vector<std::u16string> BufferLines(const TJGdata& d) {
  return {d.t_Mem.begin(), d.t_Mem.begin() + d.t_MemN};
}

// A result with a Japanese text and the default font, as the host would get it back.
void FillJapanese(TJGdata& d) {
  d.S_Init();
  d.SendMem(u"hd");
  d.S_Font(u"<\uFF2D\uFF33 \u30B4\u30B7\u30C3\u30AF>");
  d.S_Text(0, 0, 0, 1, 0, U16("日本語 テキスト"));
}

TEST(ResultFile, EmptyBufferIsHq) {
  testutil::TempDir dir;
  const std::u16string fn = dir.Path(u"JWC_TEMP.TXT");
  TJGdata d;
  EXPECT_TRUE(d.SaveTempFile(fn));
  EXPECT_EQ(testutil::ReadBytes(fn), "hq\r\n");
  d.MojiCode = true;
  EXPECT_TRUE(d.SaveTempFile(fn));
  EXPECT_EQ(testutil::ReadBytes(fn), kBom + "hq\r\n");
  EXPECT_EQ(d.t_MemN, 0);  // "hq" is not put into the buffer
}

TEST(ResultFile, AnsiCodePage) {
  testutil::TempDir dir;
  const std::u16string fn = dir.Path(u"JWC_TEMP.TXT");
  TJGdata d;
  FillJapanese(d);
  ASSERT_TRUE(d.SaveTempFile(fn));
  EXPECT_EQ(testutil::ReadBytes(fn),
            "hd\r\n"
            "cn\"$<\x82\x6C\x82\x72 \x83\x53\x83\x56\x83\x62\x83\x4E>\r\n"
            "ch 0 0 1 0 \"\x93\xFA\x96\x7B\x8C\xEA \x83\x65\x83\x4C\x83\x58\x83\x67\r\n");
}

TEST(ResultFile, Utf8WithMark) {
  testutil::TempDir dir;
  const std::u16string fn = dir.Path(u"JWC_TEMP.TXT");
  TJGdata d;
  d.MojiCode = true;
  FillJapanese(d);
  d.S_Comment(U16("\xF0\x9F\x98\x80"));  // outside the basic plane: one four-byte character
  ASSERT_TRUE(d.SaveTempFile(fn));
  EXPECT_EQ(testutil::ReadBytes(fn), kBom +
                                         "hd\r\n"
                                         "cn\"$<ＭＳ ゴシック>\r\n"
                                         "ch 0 0 1 0 \"日本語 テキスト\r\n"
                                         "h#\xF0\x9F\x98\x80\r\n");
}

// A UTF-16 hand-over, either byte order, comes back in UTF-8 with the mark: every character
// the host wrote comes back, those outside the basic plane and those the code page lacks too.
TEST(ResultFile, Utf16HandOverComesBackInUtf8) {
  const std::string text = "ch 0 0 1 0 \"𠮷野家 ｱｲ 😀 가 €\r\n";
  for (const bool bigEndian : {false, true}) {
    SCOPED_TRACE(bigEndian ? "big-endian" : "little-endian");
    testutil::TempDir dir;
    const std::u16string fn = dir.Path(u"JWC_TEMP.TXT");
    std::string bytes = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    for (const char16_t c : U16(text)) {
      const char hi = static_cast<char>(c >> 8);
      const char lo = static_cast<char>(c & 0xFF);
      bytes += bigEndian ? hi : lo;
      bytes += bigEndian ? lo : hi;
    }
    testutil::WriteBytes(fn, bytes);
    TJGdata d;
    ASSERT_TRUE(d.OpenTempFile(fn));
    d.S_Init();
    d.SendMem(u"hd");
    d.S_EntAll(-1, -1, -1, -1, -1, -1, -1, 0);
    ASSERT_TRUE(d.SaveTempFile(fn));
    const std::string got = testutil::ReadBytes(fn);
    ASSERT_EQ(got.substr(0, 3), kBom);
    EXPECT_NE(got.find("ch 0 0 1 0 \"𠮷野家 ｱｲ 😀 가 €\r\n"), std::string::npos) << got;
  }
}

TEST(ResultFile, CharacterTheCodePageLacks) {
  testutil::TempDir dir;
  const std::u16string fn = dir.Path(u"JWC_TEMP.TXT");
  TJGdata d;
  d.S_Text(0, 0, 0, 1, 0, U16("가A日"));  // Hangul is not in the Japanese code page
  ASSERT_TRUE(d.SaveTempFile(fn));
  EXPECT_EQ(testutil::ReadBytes(fn), "ch 0 0 1 0 \"?A\x93\xFA\r\n");
}

TEST(ResultFile, ThousandAndOneLinesInOrder) {
  testutil::TempDir dir;
  const std::u16string fn = dir.Path(u"JWC_TEMP.TXT");
  TJGdata d;
  std::string want;
  for (int i = 1; i <= 1001; ++i) {
    d.SendMem(u"h#" + IntToText(i));
    want += "h#" + std::to_string(i) + "\r\n";
  }
  ASSERT_EQ(d.t_Mem.size(), 2000u);
  ASSERT_TRUE(d.SaveTempFile(fn));
  EXPECT_EQ(testutil::ReadBytes(fn), want);  // the spare entries are not written
}

TEST(ResultFile, ReplacesTheWholeFileAndKeepsTheBuffer) {
  testutil::TempDir dir;
  const std::u16string fn = dir.Path(u"JWC_TEMP.TXT");
  testutil::WriteBytes(fn, std::string(5000, 'x'));
  TJGdata d;
  d.SendMem(u"hd");
  ASSERT_TRUE(d.SaveTempFile(fn));
  EXPECT_EQ(testutil::ReadBytes(fn), "hd\r\n");
  // Each call writes the whole current buffer.
  d.S_Ten(1, 2);
  ASSERT_TRUE(d.SaveTempFile(fn));
  EXPECT_EQ(testutil::ReadBytes(fn), "hd\r\npt 1 2\r\n");
  EXPECT_EQ(BufferLines(d), (std::vector<std::u16string>{u"hd", u"pt 1 2"}));
  EXPECT_EQ(Names(dir.Dir()), std::vector<std::u16string>{u"JWC_TEMP.TXT"});
}

// A result that cannot be written: the host finds no result file rather than a stale one it
// would carry out again, nothing else is left in the folder, and the buffer is kept.
TEST(ResultFile, FolderThatDoesNotExist) {
  testutil::TempDir dir;
  const std::u16string fn = dir.Path(u"missing") + u"/JWC_TEMP.TXT";
  TJGdata d;
  d.SendMem(u"hd");
  EXPECT_FALSE(d.SaveTempFile(fn));
  EXPECT_FALSE(testutil::Exists(fn));
  EXPECT_FALSE(testutil::Exists(dir.Path(u"missing")));
  EXPECT_TRUE(Names(dir.Dir()).empty());
  EXPECT_EQ(BufferLines(d), std::vector<std::u16string>{u"hd"});
}

// The disk fails, or fills up, once the temporary file holds part of the result.
TEST(ResultFile, FailureDuringTheWrite) {
  using platform::WriteFault;
  for (const WriteFault f : {WriteFault{WriteFault::kIoErrorAfter, 3, false},
                             WriteFault{WriteFault::kDiskFullAfter, 3, true}}) {
    SCOPED_TRACE(f.kind);
    testutil::TempDir dir;
    const std::u16string fn = dir.Path(u"JWC_TEMP.TXT");
    testutil::WriteBytes(fn, "ci 0 0 5\r\n");
    TJGdata d;
    d.SendMem(u"hd");
    d.S_Circle(0, 0, 7);
    platform::SetSeamForTests(&platform::Seams::writeFault, f);
    EXPECT_FALSE(d.SaveTempFile(fn));
    platform::SetSeamForTests(&platform::Seams::writeFault, {});
    EXPECT_TRUE(Names(dir.Dir()).empty());
    EXPECT_EQ(BufferLines(d), (std::vector<std::u16string>{u"hd", u"ci 0 0 7"}));
  }
}

#ifndef _WIN32
// The converter for the ANSI code page cannot be loaded (a failing disk) while a line that needs
// it is sent: the save, which makes it again, fails with
// that reason, not as memory that ran short, and the file is not written; reading a text that
// needs the converter fails as a file that cannot be read. Once it can be had, both work.
TEST(ResultFile, AConverterThatCannotBeLoadedIsToldAsSuch) {
  testutil::TempDir dir;
  const std::u16string fn = dir.Path(u"JWC_TEMP.TXT");
  // Circled digits, which no other test here converts: the converter is asked for them.
  const std::string host = "ch 0 0 1 0 \"\x87\x41\r\n";
  for (const unsigned long code : {0UL + EINVAL, 0UL + EIO}) {
    SCOPED_TRACE(code);
    testutil::WriteBytes(fn, host);
    // The line's bytes are made as it is sent, and made again by the save, which fails.
    platform::SetSeamForTests(&platform::Seams::converterFault, code);
    TJGdata d;
    d.S_Init();
    d.SendMem(u"hd");
    d.S_Text(0, 0, 0, 1, 0, u"\u2460");
    bool saved = true;
    bool read = true;
    EXPECT_NO_THROW(saved = d.SaveTempFile(fn));
    TJGdata r;
    EXPECT_NO_THROW(read = r.OpenTempFile(fn));
    platform::SetSeamForTests(&platform::Seams::converterFault, 0);
    EXPECT_FALSE(saved);
    EXPECT_EQ(platform::LastReplaceError(), code == EINVAL ? 0UL + ELIBACC : code);
    EXPECT_FALSE(read);
    EXPECT_TRUE(Names(dir.Dir()).empty());  // removed, as a failed save of the result is
  }
  // Once the converter can be had, both work.
  testutil::WriteBytes(fn, host);
  TJGdata r;
  EXPECT_TRUE(r.OpenTempFile(fn));
  TJGdata d;
  d.S_Init();
  d.SendMem(u"hd");
  d.S_Text(0, 0, 0, 1, 0, u"\u2460");
  EXPECT_TRUE(d.SaveTempFile(fn));
  EXPECT_EQ(testutil::ReadBytes(fn), "hd\r\nch 0 0 1 0 \"\x87\x40\r\n");
}
#endif

// A folder in place of the file, also one that took the file's place after it was read.
TEST(ResultFile, TargetThatIsAFolder) {
  testutil::TempDir dir;
  const std::u16string fn = dir.Path(u"JWC_TEMP.TXT");
  testutil::WriteBytes(fn, "ci 0 0 5\r\n");
  TJGdata d;
  ASSERT_TRUE(d.OpenTempFile(fn));
  std::filesystem::remove(std::filesystem::path(fn));
  testutil::MakeDir(fn);
  testutil::WriteBytes(dir.Path(u"JWC_TEMP.TXT/inside"), "keep");
  d.S_Init();
  d.SendMem(u"hd");
  d.S_EntAll(-1, -1, -1, -1, -1, -1, -1, 0);
  const std::vector<std::u16string> sent = BufferLines(d);
  EXPECT_FALSE(d.SaveTempFile(fn));
  EXPECT_TRUE(fs::is_directory(fs::path(fn)));
  EXPECT_EQ(testutil::ReadBytes(dir.Path(u"JWC_TEMP.TXT/inside")), "keep");
  EXPECT_EQ(Names(dir.Dir()), std::vector<std::u16string>{u"JWC_TEMP.TXT"});
  EXPECT_EQ(BufferLines(d), sent);
}

// A target marked read-only can be neither replaced nor deleted: it stays as the host wrote it,
// as if the dialog had been cancelled.
TEST(ResultFile, ReadOnlyTarget) {
  testutil::TempDir dir;
  const std::u16string fn = dir.Path(u"JWC_TEMP.TXT");
  testutil::WriteBytes(fn, "old\r\n");
  testutil::SetReadOnly(fn, true);
  TJGdata d;
  d.SendMem(u"hd");
  EXPECT_FALSE(d.SaveTempFile(fn));
  ASSERT_TRUE(testutil::Exists(fn));
  EXPECT_EQ(testutil::ReadBytes(fn), "old\r\n");
  EXPECT_EQ(Names(dir.Dir()), std::vector<std::u16string>{u"JWC_TEMP.TXT"});
  EXPECT_EQ(BufferLines(d), std::vector<std::u16string>{u"hd"});
}

}  // namespace
