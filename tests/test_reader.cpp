// Reading the hand-over file: encodings, refused files, the words of a line, and the settings,
// name, attribute, structure and indicated-point records.
#include <functional>
#include <iterator>
#include <random>
#include <string>

#include "exchange/JwwFormat.h"
#include "platform/files.h"
#include "tests/test_reader_support.h"

using Acc = Access;
using readertest::Numbers;
using readertest::Read;
using readertest::RecordCase;
using readertest::RunCases;
using testutil::U16;

namespace {

// Tests compare whole dumps rather than single fields, so a record that changes something its case
// does not mention fails as well.
std::string Dump(const TJGdata& d) { return Acc::Dump(d); }

// The dump of an untouched model, the expected value wherever input is refused or ignored.
std::string FreshDump() {
  TJGdata d;
  return Dump(d);
}

// The parameters are the three values that vary between entities: ipno goes first in the struct,
// col fourth and attr last. Att(7, 3, 5) gives {7, 2, 3, 3, 2, 5, 5}.
TJwwEntAttr Att(int32_t ipno, int32_t col, int32_t attr) {
  // Every entity of the fixture lies in layer group 2, layer 3, line type 2, width 5.
  return TJwwEntAttr{ipno, 2, 3, col, 2, 5, attr};
}

// What tests/fixtures/reader/all_records_*.txt must read into, record by record.
std::unique_ptr<TJGdata> AllRecordsModel(bool utf8) {
  // d is a reference into the heap object that m owns. Returning m hands over the pointer and does
  // not move the model.
  auto m = std::make_unique<TJGdata>();
  TJGdata& d = *m;
  // The one expected value that depends on the encoding. Everything below is the same for each
  // form of the fixture.
  d.MojiCode = utf8;
  d.ZumenFile = U16("C:\\drawings\\図面 1.kdw");
  d.Jikukaku = 0.5;
  for (std::size_t g = 0; g < 16; ++g) d.LGrpScale[g] = static_cast<double>(g + 1);
  d.ZumenXsize = 420;
  d.ZumenYsize = 297;
  // Text styles count from 1, so slot 0 keeps its starting value. Each field has its own
  // progression, so that swapped columns show: style 3 is {3, 3.5, 0.5, 13}.
  for (std::size_t s = 1; s <= 10; ++s) {
    const double v = static_cast<double>(s);
    d.Mojisyu[s] = {v, v + 0.5, (v - 1) * 0.25, static_cast<int32_t>(10 + s)};
  }
  d.Zusun = true;
  d.AreaX1 = -10;
  d.AreaY1 = -20;
  d.AreaX2 = 410;
  d.AreaY2 = 287;
  const int32_t rgb[] = {255, 65280, 16711680, 1, 2, 3, 4, 5};
  // The colour table is filled from index 1, so rgb[0] = 255 belongs in RGB[1].
  for (std::size_t k = 0; k < 8; ++k) d.RGB[k + 1] = rgb[k];
  d.LGrpStat[2] = 1;
  d.LGrpName[2] = U16("基礎 階");
  // Layer tables are flat with sixteen layers to a group, so group 2, layer 3 is slot 2 * 16 + 3 =
  // 35.
  d.LayStat[2 * 16 + 3] = 2;
  d.LayName[2 * 16 + 3] = U16("壁 ｶﾍﾞ");
  d.CurLGrp = 2;
  d.CurLay = 3;
  // The Cur values keep the first record of their kind, while the reader state below keeps the
  // last. That is why CurCol is 3 here and s.Col is 10 further down.
  d.CurCol = 3;
  d.CurLtp = 2;
  d.CurWid = 5;
  d.WidF = true;
  const std::u16string font = U16("ＭＳ 明朝");
  d.CurFont = font;
  d.CurMjs = 0;
  d.CurMjsW = 2.5;
  d.CurMjsH = 3;
  d.CurMjsD = 0.5;
  d.CurMjsC = 4;
  const double hp[5][2] = {{10, 20}, {30, 40}, {50, 60}, {70, 80}, {90, 100}};
  // Points count from 1, and their last field is the marker code. The five points cover codes 0 to
  // 4, one each, so point 3 has code 2.
  for (std::size_t k = 1; k <= 5; ++k)
    d.IPoints[k] = {true, hp[k - 1][0], hp[k - 1][1], static_cast<int32_t>(k - 1)};
  d.IPointN = 5;

  // s is never handed back to d, so the assignments below count only because ReaderState refers to
  // the reader's own fields inside d. With a plain copy they would be lost.
  ReaderState s = Acc::State(d);
  // A flag turns false once the first record of its kind has set the Cur value. All six kinds
  // occur in the fixture.
  s.FlgLGrp = s.FlgLay = s.FlgCol = s.FlgLtp = s.FlgWid = s.FlgMjs = false;
  s.LGrp = 2;
  s.Lay = 3;
  s.Col = 10;
  s.Ltp = 2;
  s.Wid = 5;
  s.Mjs = 3;
  s.MjsW = 2.5;
  s.MjsH = 3;
  s.MjsD = 0.5;
  s.MjsC = 4;
  s.Mbs = 4;
  s.Font = font;
  s.CrvNo = 1;
  s.PtCol = 6;
  s.SlCol = 255;

  // Entities are added in the order in which the records stand in the text. Keep that order when
  // the fixture changes, since the expected model is built step by step like the one read.
  auto& circ = Acc::Add(d, d.EntCirc, d.EntCircN, kEntCirc);
  // Only this entity has a point number (7) and an attribute (5, which is 1 + 4, as z1 and z3 add
  // up). Those after it expect 0 for both, so neither value may carry over to the next entity.
  circ = {Att(7, 3, 5), 100, 50, 20};
  auto& arc = Acc::Add(d, d.EntArc, d.EntArcN, kEntArc);
  arc = {Att(0, 3, 0), 0, 0, 10, 0, 90, 0.5, 30};
  // The number after the attribute is the text code: 0 for ch, 1 for cv and 2 for cs, in the order
  // that TextKeyword gives.
  auto& ch = Acc::Add(d, d.EntText, d.EntTextN, kEntText);
  ch = {Att(0, 4, 0), 0, 4, 0, 2.5, 3, 0.5, 1, 2, 1, 0, font, U16("円弧 a=b \"x\"")};
  auto& cv = Acc::Add(d, d.EntText, d.EntTextN, kEntText);
  cv = {Att(0, 13, 0), 1, 4, 3, 3, 3.5, 0.5, 5, 6, 0, 1, font, U16("ｶﾀｶﾅ")};
  auto& pt = Acc::Add(d, d.EntPnt, d.EntPntN, kEntPnt);
  pt = {Att(0, 6, 0), 1, 2};
  auto& mark = Acc::Add(d, d.EntMark, d.EntMarkN, kEntMark);
  mark = {Att(0, 6, 0), 3, 4, 2, 45, 7};
  auto& blk = Acc::Add(d, d.EntBlk, d.EntBlkN, kEntBlk);
  blk = {Att(0, 3, 0), 5, 5, U16("ブロック1")};
  auto& s2 = Acc::Add(d, d.EntSld2, d.EntSld2N, kEntSld2);
  s2 = {Att(0, 3, 0), 0, 0, 0, 1, 1};
  auto& s3 = Acc::Add(d, d.EntSld3, d.EntSld3N, kEntSld3);
  s3 = {Att(0, 3, 0), 0, 0, 0, 1, 0, 1, 1};
  auto& s4 = Acc::Add(d, d.EntSld4, d.EntSld4N, kEntSld4);
  s4 = {Att(0, 3, 0), 0, 0, 0, 1, 0, 1, 1, 0, 1};
  auto& sc = Acc::Add(d, d.EntSldC, d.EntSldCN, kEntSldC);
  // The 255 after the attribute is the solid colour, the same value that stays in s.SlCol. The
  // four curved solids each carry it because their colour is 10.
  sc = {Att(0, 10, 0), 255, 1, 2, 3, 0.5, 10, 20, 30, 1};
  auto& se = Acc::Add(d, d.EntSldE, d.EntSldEN, kEntSldE);
  se = {Att(0, 10, 0), 255, 4, 5, 6, 1, 0, 0, 360, 2};
  auto& so = Acc::Add(d, d.EntSldO, d.EntSldON, kEntSldO);
  so = {Att(0, 10, 0), 255, 1, 1, 5, 1, 0, 0, 180, 2.5};
  auto& sg = Acc::Add(d, d.EntSldG, d.EntSldGN, kEntSldG);
  sg = {Att(0, 10, 0), 255, 2, 2, 6, 1, 0, 90, 270, 3};
  auto& l1 = Acc::Add(d, d.EntLine, d.EntLineN, kEntLine);
  // The first two lines have curve number 1 and the third has 0: a line outside a run belongs to
  // no curve, though s.CrvNo stays at 1.
  l1 = {Att(0, 10, 0), 1, 0, 0, 10, 0};
  auto& l2 = Acc::Add(d, d.EntLine, d.EntLineN, kEntLine);
  l2 = {Att(0, 10, 0), 1, 10, 0, 10, 10};
  auto& l3 = Acc::Add(d, d.EntLine, d.EntLineN, kEntLine);
  l3 = {Att(0, 10, 0), 0, 5, 5, 6, 6};
  // The sun line is a single member and not a list, so it is assigned directly, without Acc::Add.
  d.EntSunLine = {Att(0, 10, 0), 0, 0, 0, 100, 0};
  auto& dim = Acc::Add(d, d.EntDim, d.EntDimN, kEntDim);
  dim.att = Att(0, 10, 0);
  // A dimension holds its own line and text. Its line here has the same attribute and coordinates
  // as the sun line, so that value is reused.
  dim.lin = d.EntSunLine;
  dim.txt = {Att(0, 13, 0), 2, 4, 3, 3, 3.5, 0.5, 50, 5, 1, 0, font, u"100"};
  // A cs record can end up as a plain text or as the text of a dimension. This one belongs to no
  // dimension, so it becomes the third entry of EntText, after ch and cv.
  auto& cs = Acc::Add(d, d.EntText, d.EntTextN, kEntText);
  cs = {Att(0, 13, 0), 2, 4, 3, 3, 3.5, 0.5, 7, 8, 1, 0, font, u"free"};
  return m;
}

// Writes the byte order mark, then each 16-bit unit as two bytes. The letter A (0x0041) becomes 41
// 00 in little endian and 00 41 in big endian. Surrogate pairs need no special care, since their
// two units are written in turn.
std::string Utf16Bytes(const std::u16string& text, bool bigEndian) {
  std::string b = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
  for (const char16_t c : text) {
    const char hi = static_cast<char>(c >> 8);
    const char lo = static_cast<char>(c & 0xFF);
    b += bigEndian ? hi : lo;
    b += bigEndian ? lo : hi;
  }
  return b;
}

// The UTF-8 fixture's text, without its mark.
std::u16string AllRecordsText() {
  // The test file must hold at least the three bytes of its mark: substr(3) throws on anything
  // shorter, so a fixture that was read as empty ends the test with an exception.
  const std::string b =
      testutil::ReadBytes(testutil::FixturePath(u"reader/all_records_utf8bom.txt"));
  return U16(b.substr(3));
}

TEST(ReaderFile, EveryRecordKindInEveryEncoding) {
  testutil::TempDir dir;
  const std::u16string le = dir.Path(u"le.txt");
  const std::u16string be = dir.Path(u"be.txt");
  // Both UTF-16 files are made from the UTF-8 fixture, so the text has one source and a change to
  // it reaches these cases by itself.
  testutil::WriteBytes(le, Utf16Bytes(AllRecordsText(), false));
  testutil::WriteBytes(be, Utf16Bytes(AllRecordsText(), true));
  const struct {
    std::u16string path;
    bool utf8;
  } cases[] = {
      {testutil::FixturePath(u"reader/all_records_cp932.txt"), false},
      {testutil::FixturePath(u"reader/all_records_utf8bom.txt"), true},
      {le, true},  // Unicode either way: the result goes back in UTF-8
      {be, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testutil::U8(c.path));
    // Each case gets a new model, so nothing read from one encoding can hide a loss in the next.
    TJGdata d;
    EXPECT_TRUE(d.OpenTempFile(c.path));
    EXPECT_EQ(Dump(d), Dump(*AllRecordsModel(c.utf8)));
  }
}

TEST(ReaderFile, TextInMemoryReadsAsTheFileDoes) {
  // The encoding is the file's business: text handed over in memory leaves MojiCode alone.
  for (const bool utf8 : {false, true}) {
    TJGdata d;
    // Set before parsing and tried with both values: with false alone, a parser that resets the
    // flag would pass unnoticed.
    d.MojiCode = utf8;
    d.ParseTempText(AllRecordsText());
    EXPECT_EQ(Dump(d), Dump(*AllRecordsModel(utf8)));
  }
}

TEST(ReaderFile, RefusedFilesLeaveTheModelEmpty) {
  testutil::TempDir dir;
  const std::u16string folder = dir.Path(u"JWC_TEMP.TXT");
  // A folder under the file's name exists but cannot be read as a file, which is a different
  // failure from the missing path below.
  testutil::MakeDir(folder);
  const std::u16string cases[] = {
      testutil::FixturePath(u"reader/invalid_utf8_after_bom.txt"),
      testutil::FixturePath(u"reader/invalid_cp932.txt"),
      testutil::FixturePath(u"reader/odd_length_utf16le.txt"),
      folder,
      dir.Path(u"missing.txt"),
      u"",
  };
  for (const auto& path : cases) {
    SCOPED_TRACE(testutil::U8(path));
    TJGdata d;
    EXPECT_FALSE(d.OpenTempFile(path));
    // A false result is not enough: the dump shows that no record from before the bad bytes was
    // kept.
    EXPECT_EQ(Dump(d), FreshDump());
  }
}

// A NUL is never text the host wrote: a file of NULs is what a crash leaves. Wherever it
// stands and in whatever encoding, the file reads as one that cannot be decoded, so that OK
// writes nothing (a model read from it would give "hd" and delete the host's selection).
TEST(ReaderFile, ANulCharacterRefusesTheFile) {
  testutil::TempDir dir;
  const std::u16string path = dir.Path(u"JWC_TEMP.TXT");
  const std::string line = "ci 100 50 20\r\n";
  // Built by count because a literal "\0" turned into a std::string ends at its first NUL and
  // would give an empty string.
  const std::string nul(1, '\0');
  // Good lines around the NUL show that it counts at the start, inside a line and at the very end,
  // and that the records before it are not kept either.
  const std::string lines = line + line + line;
  const std::string cases[] = {
      std::string(4096, '\0'),
      "\xEF\xBB\xBF" + std::string(4096, '\0'),
      nul + lines,
      lines + "ci 100 " + nul + "50 20\r\n",
      lines + nul,
      "\xEF\xBB\xBF" + lines + "ch 0 0 1 0 \"a" + nul + "b\r\n",
      // Through the converter: UTF-16, and CP932 text that the quick tables do not cover.
      Utf16Bytes(u"ci 100 50 20\r\n" + std::u16string(1, u'\0'), false),
      Utf16Bytes(std::u16string(1, u'\0') + u"ci 100 50 20\r\n", true),
      lines + "ch 0 0 1 0 \"\x87\x40" + nul + "\r\n",
  };
  for (const std::string& bytes : cases) {
    // The bytes can hold NULs and broken characters, so they are printed in escaped form, and only
    // the first 40 because some cases are 4096 bytes long.
    SCOPED_TRACE(testing::PrintToString(bytes.substr(0, 40)));
    testutil::WriteBytes(path, bytes);
    TJGdata d;
    EXPECT_FALSE(d.OpenTempFile(path));
    EXPECT_EQ(Dump(d), FreshDump());
  }
  // Large enough to be checked in parts side by side: a NUL in the last part.
  std::string large;
  while (large.size() < (std::size_t{8} << 20)) large += line;
  // At 14 bytes a line, the loop stops at 599187 lines or 8388618 bytes, the first whole line at
  // or past 8 MiB. The NUL is then the very last byte.
  testutil::WriteBytes(path, large + nul);
  TJGdata d;
  EXPECT_FALSE(d.OpenTempFile(path));
  // The same text without the NUL must be accepted, which shows that its size was not the reason
  // for the refusal. It is read into the same model, so a refused file does not block a later one.
  testutil::WriteBytes(path, large);
  EXPECT_TRUE(d.OpenTempFile(path));
}

TEST(ReaderFile, EmptyFilesAreReadAndTheMarkIsNoted) {
  testutil::TempDir dir;
  const struct {
    std::string bytes;
    bool utf8;
  } cases[] = {{"", false}, {"\xEF\xBB\xBF", true}, {"\xFF\xFE", true}, {"\r\n\r\n", false}};
  // An empty file is a success, unlike an unreadable one. Only the mark makes a difference: either
  // Unicode mark sets MojiCode even when no text follows, while bare line ends leave it false.
  for (const auto& c : cases) {
    const std::u16string path = dir.Path(u"JWC_TEMP.TXT");
    testutil::WriteBytes(path, c.bytes);
    TJGdata d;
    EXPECT_TRUE(d.OpenTempFile(path));
    TJGdata fresh;
    fresh.MojiCode = c.utf8;
    EXPECT_EQ(Dump(d), Dump(fresh));
  }
}

TEST(ReaderFile, CharactersOutsideTheBasicPlaneStayWhole) {
  testutil::TempDir dir;
  // 𠮷 (U+20BB7) is the surrogate pair D842 DFB7 in UTF-16 and four bytes in UTF-8. Code that
  // handled one unit at a time could split it. It stands here in a quoted text and as a plain last
  // word.
  const std::u16string text = U16("ch 0 0 1 0 \"𠮷野家 ｱｲ 😀\r\nBL 1 2 𠮷\r\n");
  const std::u16string path = dir.Path(u"JWC_TEMP.TXT");
  for (int enc = 0; enc < 2; ++enc) {
    testutil::WriteBytes(path, enc == 0 ? "\xEF\xBB\xBF" + testutil::U8(text)
                                        : Utf16Bytes(text, false));
    TJGdata d;
    ASSERT_TRUE(d.OpenTempFile(path));
    // ASSERT rather than EXPECT, because the next line reads element 0 and must not run on an
    // empty list.
    ASSERT_EQ(d.EntTextN, 1);
    EXPECT_EQ(d.EntText[0].st, U16("𠮷野家 ｱｲ 😀"));
    ASSERT_EQ(d.EntBlkN, 1);
    EXPECT_EQ(d.EntBlk[0].nam, U16("𠮷"));
  }
}

// ---- the words of a line

TEST(ReaderWords, SplittingRules) {
  // Runs of blanks and tabs separate words, and other control characters vanish. The first quote
  // is dropped and makes the rest one word; an equals sign does the same but stays. In such a rest
  // blanks are kept and tabs dropped, so "a\tb  \x01 " after the quote reads as "ab" and three
  // blanks. Trailing blanks give one empty last word, and a blank line counts as one empty word.
  const struct {
    const char* line;
    std::vector<const char*> words;
  } cases[] = {
      // A long line first, so that a word left over from it would show in the later cases.
      {"a b c d e f g h i j", {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j"}},
      {"ch 1 2 3 4 \"a b=c \"d\"", {"ch", "1", "2", "3", "4", "a b=c \"d\""}},
      {"ch 1 2 3 4 \"a\tb  \x01 ", {"ch", "1", "2", "3", "4", "ab   "}},
      {"cn\"$ＭＳ 明朝", {"cn$ＭＳ 明朝"}},
      {"file=C:\\my files\\a b.kdw", {"file=C:\\my files\\a b.kdw"}},
      {"x y=1 \"2\t3", {"x", "y=1 \"23"}},
      {"   ci  10\t20 \t 5", {"ci", "10", "20", "5"}},
      {"ci 10 20 5 ", {"ci", "10", "20", "5", ""}},
      {"ci 10 20 5\t\t", {"ci", "10", "20", "5", ""}},
      {"c\x01i\x1F 1", {"ci", "1"}},
      {"\"  a b", {"  a b"}},
      {"ch 1 2 3 4 \"", {"ch", "1", "2", "3", "4", ""}},
      {"BL 1 2 𠮷ｱｲ", {"BL", "1", "2", "𠮷ｱｲ"}},
      {"", {""}},
      {" \t \t ", {""}},
  };
  // One model serves all the cases, so the word table is reused from line to line, as it is when a
  // file is read.
  TJGdata d;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    const std::size_t n = Acc::Split(d, U16(c.line));
    ASSERT_EQ(n, c.words.size());
    const auto& w = Acc::Words(d);
    ASSERT_EQ(w.size(), 400u);
    for (std::size_t k = 0; k < n; ++k) EXPECT_EQ(testutil::U8(w[k]), c.words[k]) << "word " << k;
    // The slots past the count must be empty, not just uncounted. ASSERT stops at the first stale
    // slot instead of reporting up to 400 of them.
    for (std::size_t k = n; k < w.size(); ++k) ASSERT_TRUE(w[k].empty()) << "word " << k;
  }
}

TEST(ReaderWords, WordsBeyondTheFourHundredthAreDropped) {
  TJGdata d;
  std::string line;
  // Even words end in a blank and odd ones in a tab, so both separators are met beyond the limit.
  // The quoted tail would be word 451 and is dropped too.
  for (int k = 0; k < 450; ++k) line += "w" + std::to_string(k) + (k % 2 ? "\t" : " ");
  line += "\"tail";
  EXPECT_EQ(Acc::Split(d, U16(line)), 400u);
  // w refers to the model's own table, so the checks after the later splits see the new words
  // without fetching it again.
  const auto& w = Acc::Words(d);
  EXPECT_EQ(w[0], u"w0");
  EXPECT_EQ(w[399], u"w399");
  // 399 words and a trailing blank: the last, empty word is the 400th.
  line.clear();
  for (int k = 0; k < 399; ++k) line += "v ";
  EXPECT_EQ(Acc::Split(d, U16(line)), 400u);
  EXPECT_EQ(w[398], u"v");
  EXPECT_TRUE(w[399].empty());
  // After a full table, a short line must clear what the long one left: slot 4 held a "v" a moment
  // ago.
  EXPECT_EQ(Acc::Split(d, u"ci 1 2 3"), 4u);
  EXPECT_TRUE(w[4].empty());
}

// A rule that reads a word its record's row does not name would read 0 from the tape (only the
// named words are read there): it stops the program instead.
TEST(ReaderRecordTable, AWordTheTableDoesNotNameStopsTheProgram) {
  using As = Acc::As;
  TJGdata d;
  // What the rows name reads.
  Acc::AskWord(d, "ci 1 2 3", 3, As::kNumber);
  // The third argument is the position of the word, with the keyword at 0. The same word can be
  // named for one reading only: word 5 of pt is an integer here and refused as a number below.
  Acc::AskWord(d, "pt 1 2 3 4 5", 5, As::kInteger);
  Acc::AskWord(d, "ch 1 2 3 4 \"a", 5, As::kText);
  const char* why = "does not name";
  // EXPECT_DEATH runs the call in a child process and looks for the text in its error output, so
  // the program under test can stop without ending this test, and d stays usable.
  EXPECT_DEATH(Acc::AskWord(d, "ci 1 2 3", 3, As::kInteger), why);
  EXPECT_DEATH(Acc::AskWord(d, "ci 1 2 3", 4, As::kNumber), why);
  EXPECT_DEATH(Acc::AskWord(d, "pt 1 2 3 4 5", 5, As::kNumber), why);
  EXPECT_DEATH(Acc::AskWord(d, "ch 1 2 3 4 \"a", 1, As::kText), why);
  EXPECT_DEATH(Acc::AskWord(d, "ci 1 2 3", 12, As::kNumber), why);
}

// The rows in the order of the table, the first whose test and word count hold: what the index
// of the table must find for every first word.
const jww::Record* ByTheTable(std::string_view w0, std::size_t n) {
  // A blank line splits into one empty word and has no row, so it is turned away before any row is
  // tried.
  if (n == 1 && w0.empty()) return nullptr;
  for (const jww::Record& r : jww::Records()) {
    const std::string_view key(r.key);
    // The last branch is for rows that accept any first word. With those, the word count alone
    // decides.
    const bool holds = r.test == jww::KeyTest::kContains ? w0.find(key) != w0.npos
                       : r.test == jww::KeyTest::kIs     ? w0 == key
                       : r.test == jww::KeyTest::kBegins ? w0.starts_with(key)
                                                         : true;
    // Both bounds are inclusive and count the keyword itself. A row whose key fits but whose count
    // does not is passed over, so a later row can still take the line.
    if (holds && n >= r.minWords && n <= r.maxWords) return &r;
  }
  return nullptr;
}

TEST(ReaderRecordTable, EveryLineHasTheRowTheOrderOfTheTableGives) {
  std::vector<std::string> words = {"", "1", "-2.5e3", "x", "xyz", "#", "##", "z", "z0", "z6",
                                    "z1x", "Bl", "ci ", "c", "hhp", "hpfile=a", "lgfile=x",
                                    "a=file=b", "file", "12file=", "\xe3\x81\x82" "file=x"};
  // Each key is also tried with something added and with its last letter cut off, since a wrong
  // index is likeliest to slip at near misses. Keys come from the table, so a new row is covered
  // without a change here.
  for (const jww::Record& r : jww::Records()) {
    const std::string key(r.key);
    EXPECT_NE(r.rule, nullptr) << "the row of \"" << key << "\" has no rule";
    words.push_back(key);
    for (const char* more : {"1", "A", "$x", "n", "p3ln", "\xe3\x81\x82"})
      words.push_back(key + more);
    if (key.size() > 1) words.push_back(key.substr(0, key.size() - 1));
  }
  for (const std::string& w : words) {
    // The counts lie on and around the limits of the rows: ten numbers with their keyword make 11
    // words, and sixteen make 17.
    for (const std::size_t n : {1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u, 9u, 10u, 11u, 16u, 17u, 40u}) {
      SCOPED_TRACE(w + " " + std::to_string(n));
      // Pointers are compared, so it has to be the very same row and not one that looks alike.
      // Both sides are null when no row fits.
      EXPECT_EQ(jww::Classify(w, n, platform::ByteForm::Utf8), ByTheTable(w, n));
    }
  }
}

TEST(ReaderRecordTable, KeywordsAndWordCounts) {
  const auto row = [](const char* w0, std::size_t n) {
    return jww::Classify(w0, n, platform::ByteForm::Utf8);
  };
  // Counts include the keyword: a circle with three numbers is 4 words, an arc with seven is 8.
  // The counts between them fit no row.
  EXPECT_EQ(row("ci", 4)->kinds, jww::KindBits({kEntCirc}));
  EXPECT_EQ(row("ci", 8)->kinds, jww::KindBits({kEntArc}));
  EXPECT_EQ(row("ci", 5), nullptr);
  EXPECT_EQ(row("ci", 7), nullptr);
  EXPECT_EQ(row("ch", 4), &jww::LineRecord());
  EXPECT_EQ(row("sl", 4), &jww::LineRecord());
  EXPECT_EQ(row("hs", 4), &jww::LineRecord());  // too few numbers: a line of four
  EXPECT_EQ(row("sl", 6), nullptr);
  EXPECT_EQ(row("xy", 5), nullptr);
  EXPECT_EQ(row("lgn", 1)->rule, row("lgnx", 1)->rule);
  EXPECT_NE(row("lgn", 1)->rule, row("lg", 1)->rule);
  EXPECT_NE(row("cn$", 1)->rule, row("cn", 1)->rule);
  EXPECT_EQ(row("hp3", 2), nullptr);  // "hp" from three words
  EXPECT_EQ(row("hcwfile=", 11), row("file=", 1));  // "file=" before every other row
  // In CP932 a letter can be the second byte of a character: "ヂile=" holds no "file=".
  const jww::Record* file = row("file=", 1);
  EXPECT_EQ(jww::Classify("\x83\x66ile=x", 1, platform::ByteForm::Ansi), nullptr);
  // The literal is split after \x66 because the f that follows is a hex digit and would be taken
  // into the escape.
  EXPECT_EQ(jww::Classify("\x83\x66" "file=x", 1, platform::ByteForm::Ansi), file);
  // The same bytes as in the first of these three checks: read as UTF-8, 0x66 is simply the letter
  // f, so "file=" is found.
  EXPECT_EQ(jww::Classify("\x83\x66ile=x", 1, platform::ByteForm::Utf8), file);
  for (const char* k : {"ci", "pt", "sl", "ch", "cv", "cs", "cr", "co", "cp", "ct", "ck", "cz",
                        "c2", "BL", "sc", "se", "so", "sg"})
    EXPECT_NE(jww::KindsOfKeyword(k), 0) << k;
  for (const char* k : {"c", "cn", "cc", "lg", "pl", "hk", "Bl", "ci "})
    EXPECT_EQ(jww::KindsOfKeyword(k), 0) << k;
  EXPECT_EQ(jww::KindsOfKeyword("cs"), jww::KindBits({kEntText, kEntDim}));
  // The position in this list is the code stored in a text entity, so the order matters as much as
  // the spelling.
  const char16_t* keys[] = {u"ch", u"cv", u"cs", u"cr", u"co", u"cp", u"ct", u"ck", u"cz", u"c2"};
  for (int32_t code = 0; code < 10; ++code)
    EXPECT_EQ(std::u16string(jww::TextKeyword(code)), keys[code]);
}

TEST(ReaderWords, BlankLinesAndUnknownRecordsChangeNothing) {
  // No line here has exactly four words, because an unknown first word with three more would be
  // read as a line. "ci 1 2 3 " fails through its trailing blank, which adds an empty fifth word.
  const auto d = Read({"", "   ", "\t \t", "\"", "xyz", "xyz 1 2", "ci 1 2 3 ", "ci 1 2 3 4",
                       "ci 1 2 3 4 5 6", "hp3 1", "sl 1 2 3 4 5", "sl 1 2 3 4 5 6 7",
                       "ch 1 2 3 4", "pt 1 2 3 4", "BL 1 2", "sc 1 2 3 4 5 6 7",
                       "se 1 2 3 4 5 6 7", "so 1 2 3 4 5 6 7", "sg 1 2 3 4 5 6 7", "a b c d e"});
  EXPECT_EQ(Dump(*d), FreshDump());
}

// ---- settings, names, attribute, structure and indicated-point records

TEST(ReaderRecords, SettingsNeedTheirWordCount) {
  // Numbers takes the first value and how many follow, so each record is tried at its exact count,
  // one short and, for some, beyond it. The strings are locals because the cases below hold only
  // pointers into them.
  const std::string hs16 = "hs" + Numbers(1, 16), hs15 = "hs" + Numbers(1, 15),
                    hs17 = "hs" + Numbers(1, 17);
  const std::string rgb8 = "hrgb" + Numbers(1, 8), rgb7 = "hrgb" + Numbers(1, 7),
                    rgb399 = "hrgb" + Numbers(1, 399);
  // The four style records start at 1, 11, 21 and 31, so that a value stored in the wrong field
  // shows at once.
  const std::string hcw = "hcw" + Numbers(1, 10), hch = "hch" + Numbers(11, 10),
                    hcd = "hcd" + Numbers(21, 10), hcc = "hcc" + Numbers(31, 10),
                    hcw9 = "hcw" + Numbers(1, 9);
  // The expected line when no attribute record came before: colour and line type 1, all else 0.
  // "hn 1 2 3" has too few numbers for its own row and falls to the four-word line, where the
  // unreadable "hn" counts as 0: (0, 1) to (2, 3).
  const auto line = [](TJGdata& e, double x1, double y1, double x2, double y2) {
    auto& l = Acc::Add(e, e.EntLine, e.EntLineN, kEntLine);
    l = {TJwwEntAttr{0, 0, 0, 1, 1, 0, 0}, 0, x1, y1, x2, y2};
  };
  RunCases({
      {"file name with blanks", {"file=C:\\a b\\c  d.kdw"},
       [](TJGdata& e, ReaderState&) { e.ZumenFile = u"C:\\a b\\c  d.kdw"; }},
      {"hk", {"hk 30.5"}, [](TJGdata& e, ReaderState&) { e.Jikukaku = 30.5; }},
      {"hk alone", {"hk"}, [](TJGdata&, ReaderState&) {}},
      {"hs 16", {hs16.c_str()},
       [](TJGdata& e, ReaderState&) {
         for (std::size_t g = 0; g < 16; ++g) e.LGrpScale[g] = static_cast<double>(g + 1);
       }},
      {"hs 17", {hs17.c_str()},
       [](TJGdata& e, ReaderState&) {
         // The seventeenth number has no group to go to and is dropped, while the first sixteen
         // are stored as usual.
         for (std::size_t g = 0; g < 16; ++g) e.LGrpScale[g] = static_cast<double>(g + 1);
       }},
      {"hs 15", {hs15.c_str()}, [](TJGdata&, ReaderState&) {}},
      {"hzs", {"hzs 420 297"},
       [](TJGdata& e, ReaderState&) {
         e.ZumenXsize = 420;
         e.ZumenYsize = 297;
       }},
      {"hzs one", {"hzs 420"}, [](TJGdata&, ReaderState&) {}},
      {"text styles", {hcw.c_str(), hch.c_str(), hcd.c_str(), hcc.c_str()},
       [](TJGdata& e, ReaderState&) {
         for (std::size_t s = 1; s <= 10; ++s) {
           const int v = static_cast<int>(s);
           e.Mojisyu[s] = {v + 0.0, v + 10.0, v + 20.0, v + 30};
         }
       }},
      {"hcw 9", {hcw9.c_str()}, [](TJGdata&, ReaderState&) {}},
      {"hcc reads integers", {"hcc 1.5 $10 x 4 5 6 7 8 9 10"},
       [](TJGdata& e, ReaderState&) {
         // Integer reading has its own rules: 1.5 is no integer and gives 0, $10 is hexadecimal
         // and gives 16, and x gives 0.
         const int32_t mc[] = {0, 16, 0, 4, 5, 6, 7, 8, 9, 10};
         for (std::size_t s = 1; s <= 10; ++s) e.Mojisyu[s].mc = mc[s - 1];
       }},
      {"bz", {"bz 1 2"}, [](TJGdata& e, ReaderState&) { e.Zusun = true; }},
      {"hn", {"hn 1 2 3 4"},
       [](TJGdata& e, ReaderState&) {
         e.AreaX1 = 1;
         e.AreaY1 = 2;
         e.AreaX2 = 3;
         e.AreaY2 = 4;
       }},
      {"hn with three numbers is a line", {"hn 1 2 3"},
       [&](TJGdata& e, ReaderState&) { line(e, 0, 1, 2, 3); }},
      {"hrgb 8", {rgb8.c_str()},
       [](TJGdata& e, ReaderState&) {
         for (std::size_t k = 1; k <= 8; ++k) e.RGB[k] = static_cast<int32_t>(k);
       }},
      {"hrgb 7", {rgb7.c_str()}, [](TJGdata&, ReaderState&) {}},
      {"hrgb past the table", {rgb399.c_str()},
       [](TJGdata& e, ReaderState&) {
         // 399 numbers and the keyword fill all 400 words of a line, but only 356 colours have a
         // slot. The rest are ignored and not written past the table.
         for (std::size_t k = 1; k <= 356; ++k) e.RGB[k] = static_cast<int32_t>(k);
       }},
      {"bad numbers read as 0", {"hzs 1,5 x", "hk 1e400"},
       [](TJGdata& e, ReaderState&) {
         // 1,5 and x are not numbers, and 1e400 is beyond the range of a double. The sizes are
         // written as 0 and do not keep their old values.
         e.ZumenXsize = 0;
         e.ZumenYsize = 0;
       }},
  });
}

TEST(ReaderRecords, LayerNames) {
  RunCases({
      {"lgn joins its words with one blank", {"lg2", "lgn基礎  階 2 "},
       [](TJGdata& e, ReaderState& s) {
         // The name is put together again from the split words. Two blanks shrink to one, and the
         // blank at the end survives because it produced an empty last word to join.
         e.CurLGrp = 2;
         s.FlgLGrp = false;
         s.LGrp = 2;
         e.LGrpName[2] = U16("基礎 階 2 ");
       }},
      {"names before any lg and ly go to 0", {"lgnG", "lynL x"},
       [](TJGdata& e, ReaderState&) {
         e.LGrpName[0] = u"G";
         e.LayName[0] = u"L x";
       }},
      {"lyn names the layer of the current group", {"lgA 1", "ly5 2", "lyn壁", "lynB=C D"},
       [](TJGdata& e, ReaderState& s) {
         // lgA is group 10, so layer 5 is slot 10 * 16 + 5 = 165. The second lyn replaces the name
         // given by the first, and its equals sign keeps "B=C D" as one word.
         e.CurLGrp = 10;
         e.CurLay = 5;
         s.FlgLGrp = s.FlgLay = false;
         s.LGrp = 10;
         s.Lay = 5;
         e.LGrpStat[10] = 1;
         e.LayStat[165] = 2;
         e.LayName[165] = u"B=C D";
       }},
  });
}

TEST(ReaderRecords, AttributeRecords) {
  // Cases further down have no room for a note of their own. z1, z3 and z5 set bits 1 + 4 + 16 =
  // 21 and z6 adds nothing; z2 given twice stays 2. cc takes only the first digit, so cc45 is 4,
  // and pn$A is hexadecimal 10.
  RunCases({
      {"lg with a hex digit and a state", {"lgA 1"},
       [](TJGdata& e, ReaderState& s) {
         e.CurLGrp = s.LGrp = 10;
         s.FlgLGrp = false;
         e.LGrpStat[10] = 1;
       }},
      {"lg digit forms", {"lgf", "lg12", "lgZ 3"},
       [](TJGdata& e, ReaderState& s) {
         // The current group stays at 15 from lgf, while the state follows the last record. Z is
         // no hex digit, so lgZ means group 0 and its state 3 goes there.
         e.CurLGrp = 15;
         s.FlgLGrp = false;
         s.LGrp = 0;
         e.LGrpStat[0] = 3;
       }},
      {"lg alone", {"lgB", "lg"},
       [](TJGdata& e, ReaderState& s) {
         e.CurLGrp = 11;
         s.FlgLGrp = false;
         s.LGrp = 0;
       }},
      {"ly state goes to the current group", {"lg3", "ly4 7", "ly 5"},
       [](TJGdata& e, ReaderState& s) {
         // "ly 5" has no layer digit, so it means layer 0 and the 5 is its state. In group 3 that
         // is slot 48, next to slot 52 for layer 4.
         e.CurLGrp = s.LGrp = 3;
         e.CurLay = 4;
         s.Lay = 0;
         s.FlgLGrp = s.FlgLay = false;
         e.LayStat[3 * 16 + 4] = 7;
         e.LayStat[3 * 16 + 0] = 5;
       }},
      {"lc and the solid colour", {"lc3", "lc10 255", "lc10", "lc7 9", "lc5"},
       [](TJGdata& e, ReaderState& s) {
         // Only colour 10 takes a second number as the solid colour. The 9 after lc7 is ignored,
         // and lc10 alone leaves the 255 in place.
         e.CurCol = 3;
         s.FlgCol = false;
         s.Col = 5;
         s.SlCol = 255;
       }},
      {"lt", {"lt4", "lt9"},
       [](TJGdata& e, ReaderState& s) {
         e.CurLtp = 4;
         s.FlgLtp = false;
         s.Ltp = 9;
       }},
      {"lw", {"lw-2", "lw6"},
       [](TJGdata& e, ReaderState& s) {
         e.CurWid = -2;
         e.WidF = true;
         s.FlgWid = false;
         s.Wid = 6;
       }},
      {"fonts", {"cn\"$", "cn\"$ＭＳ 明朝", "cn\"$Arial"},
       [](TJGdata& e, ReaderState& s) {
         // A record with an empty font name does not count as the first one, so the current font
         // comes from the second line.
         e.CurFont = U16("ＭＳ 明朝");
         s.Font = u"Arial";
       }},
      {"free style first", {"cn0 1.5 2.5 0.5 7", "cn0 3 4 5 6", "cn0 9 9 9"},
       [](TJGdata& e, ReaderState& s) {
         // The last record has one number too few and changes nothing, so the sizes of the second
         // stay.
         e.CurMjs = 0;
         e.CurMjsW = 1.5;
         e.CurMjsH = 2.5;
         e.CurMjsD = 0.5;
         e.CurMjsC = 7;
         s.FlgMjs = false;
         s.Mjs = 0;
         s.MjsW = 3;
         s.MjsH = 4;
         s.MjsD = 5;
         s.MjsC = 6;
       }},
      {"numbered style first", {"cn5 1 2 3 4", "cn0 1 2 3 4", "cn12"},
       [](TJGdata& e, ReaderState& s) {
         // The sizes after a numbered style are not taken, so the CurMjs sizes keep their starting
         // values. Those from cn0 go to the state and stay there when cn12 selects another style.
         e.CurMjs = 5;
         s.FlgMjs = false;
         s.Mjs = 12;
         s.MjsW = 1;
         s.MjsH = 2;
         s.MjsD = 3;
         s.MjsC = 4;
       }},
      {"cc digits", {"cc45"}, [](TJGdata&, ReaderState& s) { s.Mbs = 4; }},
      {"cc 9 is 0", {"cc4", "cc9"}, [](TJGdata&, ReaderState& s) { s.Mbs = 0; }},
      {"cc without digit", {"cc8", "ccx"}, [](TJGdata&, ReaderState& s) { s.Mbs = 0; }},
      {"z twice", {"z2", "z2"}, [](TJGdata&, ReaderState& s) { s.Attr = 2; }},
      {"z bits add up", {"z1", "z3", "z5 1 2 3", "z6"},
       [](TJGdata&, ReaderState& s) { s.Attr = 21; }},
      {"pn", {"pn7", "pn$A"}, [](TJGdata&, ReaderState& s) { s.PtCol = 10; }},
  });
}

TEST(ReaderRecords, FirstRecordOfEachKindSetsTheHostsCurrentValues) {
  // Each kind comes twice with different values, so the first and the last can be told apart.
  const auto d = Read({"lg1", "lg2", "ly3", "ly4", "lc5", "lc6", "lt7", "lt8", "lw9", "lw10",
                       "cn0 1 2 3 4", "cn0 5 6 7 8", "cn\"$F1", "cn\"$F2"});
  EXPECT_EQ(d->CurLGrp, 1);
  EXPECT_EQ(d->CurLay, 3);
  EXPECT_EQ(d->CurCol, 5);
  EXPECT_EQ(d->CurLtp, 7);
  EXPECT_EQ(d->CurWid, 9);
  EXPECT_EQ(d->CurMjs, 0);
  EXPECT_EQ(d->CurMjsW, 1);
  EXPECT_EQ(d->CurMjsH, 2);
  EXPECT_EQ(d->CurMjsD, 3);
  EXPECT_EQ(d->CurMjsC, 4);
  EXPECT_EQ(d->CurFont, u"F1");
  const ReaderState s = Acc::State(*d);
  EXPECT_EQ(s.LGrp, 2);
  EXPECT_EQ(s.Lay, 4);
  EXPECT_EQ(s.Col, 6);
  EXPECT_EQ(s.Ltp, 8);
  EXPECT_EQ(s.Wid, 10);
  EXPECT_EQ(s.MjsW, 5);
  EXPECT_EQ(s.MjsC, 8);
  EXPECT_EQ(s.Font, u"F2");
  EXPECT_FALSE(s.FlgLGrp || s.FlgLay || s.FlgCol || s.FlgLtp || s.FlgWid || s.FlgMjs);
  // The output flags have no first-seen meaning while reading.
  EXPECT_TRUE(s.FlgMbs && s.FlgFont && s.FlgPCol && s.FlgSCol);
}

TEST(ReaderRecords, DispatchOrderDecides) {
  // In the case "lg5file=x", five characters, the length of "file=", are cut from the front of the
  // word wherever the key was found. That leaves "le=x" as the name.
  RunCases({
      // Names come before the layer records that share their first letters.
      {"lgn is not lg", {"lgnX"}, [](TJGdata& e, ReaderState&) { e.LGrpName[0] = u"X"; }},
      {"lyn is not ly", {"lynX"}, [](TJGdata& e, ReaderState&) { e.LayName[0] = u"X"; }},
      {"cn$ is not cn", {"cn\"$5"},
       [](TJGdata& e, ReaderState& s) {
         e.CurFont = u"5";
         s.Font = u"5";
       }},
      {"hhp is not hp", {"hhp3 1 2"}, [](TJGdata&, ReaderState& s) { s.IPNo = 3; }},
      {"file= wins over everything", {"lg5file=x"},
       [](TJGdata& e, ReaderState&) { e.ZumenFile = u"le=x"; }},
      {"attribute records take any word count", {"lc4 1 2 3", "z1 2 3 4"},
       [](TJGdata& e, ReaderState& s) {
         // "lc4 1 2 3" has the four words of a line, but the keyword row comes first, so no line
         // is added.
         e.CurCol = s.Col = 4;
         s.FlgCol = false;
         s.Attr = 1;
       }},
  });
}

TEST(ReaderRecords, StructureRecords) {
  // CrvNo counts the pl records and is not set back by msg or #, so each run has its own number.
  // At most one of the two flags is set at a time: pl and msg clear each other's, and # clears
  // both.
  RunCases({
      {"pl", {"pl", "pl"},
       [](TJGdata&, ReaderState& s) {
         s.CrvNo = 2;
         s.CrvFl = true;
       }},
      {"msg ends a run", {"pl", "msg"},
       [](TJGdata&, ReaderState& s) {
         s.CrvNo = 1;
         s.DimFl = true;
       }},
      {"pl ends a dimension", {"msg", "pl"},
       [](TJGdata&, ReaderState& s) {
         s.CrvNo = 1;
         s.CrvFl = true;
       }},
      {"# ends both", {"pl", "msg", "#", "pl", "#"}, [](TJGdata&, ReaderState& s) { s.CrvNo = 2; }},
  });
}

TEST(ReaderRecords, IndicatedPoints) {
  RunCases({
      {"markers", {"hp1 1 2", "hp2- 3 4", "hp3ln 10 20", "hp4ci 5 6", "hp12ch 7 8"},
       [](TJGdata& e, ReaderState&) {
         // The marker after the number gives the last field: none is 0, a minus sign 1, ln 2, ci 3
         // and ch 4.
         e.IPoints[1] = {true, 1, 2, 0};
         e.IPoints[2] = {true, 3, 4, 1};
         e.IPoints[3] = {true, 10, 20, 2};
         e.IPoints[4] = {true, 5, 6, 3};
         e.IPoints[12] = {true, 7, 8, 4};
         e.IPointN = 5;
       }},
      {"a point given twice counts twice", {"hp99 1 2", "hp99 3 4 5"},
       [](TJGdata& e, ReaderState&) {
         // The second record replaces the point but still adds to the count, so IPointN is the
         // number of records read and not of different points. The third number, 5, is ignored.
         e.IPoints[99] = {true, 3, 4, 0};
         e.IPointN = 2;
       }},
      {"numbers outside 1..99", {"hp0 1 2", "hp100 1 2", "hp-1 1 2", "hp 1 2", "hpx 1 2"},
       [](TJGdata&, ReaderState&) {}},
      {"one number is not enough", {"hp3 1"}, [](TJGdata&, ReaderState&) {}},
      {"hhp markers", {"hhp12ci"}, [](TJGdata&, ReaderState& s) { s.IPNo = 12; }},
      {"hhp plain", {"hhp5"}, [](TJGdata&, ReaderState& s) { s.IPNo = 5; }},
      {"hhp ln ch", {"hhp8ln", "hhp9ch"}, [](TJGdata&, ReaderState& s) { s.IPNo = 9; }},
      {"hhp without number", {"hhp5", "hhp"}, [](TJGdata&, ReaderState& s) { s.IPNo = 0; }},
  });
}

// Layer group and layer numbers that the appenders may have set must not reach outside the
// name and state tables.
TEST(ReaderRecords, LayerIndicesOutsideTheTablesAreIgnored) {
  // Both numbers have to be checked on their own. Group 0 with layer 16 gives slot 16, which lies
  // inside the flat table but belongs to group 1. With 1 << 30 the product by 16 does not even fit
  // an int32_t.
  const std::pair<int32_t, int32_t> cases[] = {
      {16, 0}, {-1, 0}, {0, 16}, {0, -1}, {1 << 30, 1 << 30}};
  for (const auto& [lgrp, lay] : cases) {
    TJGdata d;
    ReaderState s = Acc::State(d);
    s.LGrp = lgrp;
    s.Lay = lay;
      const std::string before = Dump(d);
    Acc::Parse(d, u"lynX");
    // Tried only with a bad group: with a good one, lgnX rightly stores the name and the dump
    // would differ.
    if (lgrp < 0 || lgrp > 15) Acc::Parse(d, u"lgnX");
    EXPECT_EQ(Dump(d), before) << lgrp << " " << lay;
    if (lgrp < 0 || lgrp > 15) {
      Acc::Parse(d, u"ly3 7");  // the layer's state is not stored, but the layer is selected
      for (int32_t v : d.LayStat) EXPECT_EQ(v, 0);
      EXPECT_EQ(Acc::State(d).Lay, 3);
    }
  }
}

}  // namespace

// ---- large texts read ahead on other threads

namespace {

// A text of every kind of line a reader meets, in a random order: entities of numbers (also
// with the wrong word count, odd spellings, blanks, tabs and control characters), texts and
// blocks, attribute, structure and settings records, and line ends of each form.
std::string MixedText(uint32_t seed, bool utf8, int lines) {
  // Some literals are split after a \x escape because a following digit or letter from a to f
  // would be read as part of it. The list mixes valid lines with near misses on purpose.
  static const char* const kLines[] = {
      "1 2 3 4", "-1.5 2e3 .5 +4", "1 2 3", "1 2 3 4 5", "  7 8\t9 10", "1\x01" "2 3 4 5",
      "ci 10 20 5", "ci 0 0 10 0.5 1.5 1 0", "ci 1 2 3 4 5", "ci 1 2", " ci\t3 4 5",
      "pt 1 2", "pt 1 2 3 4 7.5", "pt 1 2 3 4 5 6 7", "pt 1 2 3", "sl 1 2 3 4", "sl 1 2 3",
      "sl 0 0 1 0 1 1", "sl 0 0 0 0 1 1 2 2", "sl 0 0 1 0 1 1 0 1", "sc 1 2 3 1 0 0 6.28 x",
      "se 1 2 3 0.5 0 0 3 1", "so 1 2 3 1 0 0 6 0.5", "sg 1 2 3 1 0 0 6 0.25 9", "sc 1 2",
      "ch 0 0 1 0 \"文字 \"の\" 列", "cs 1 1 2 2 \"12.5", "cv 0 0 1 1 \"x=y", "BL 1 2 部品",
      "msg", "pl", "#", "z1", "z3", "lg2", "ly5 1", "lgA 2", "lc3", "lc10 255", "lt2", "lw3",
      "cn2", "cn0 3 4 0.5 2", "cn$ＭＳ 明朝", "cc3", "pn4", "hp1ci 5 6", "hhp2ln",
      "hs 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16", "hcw 1 2 3 4 5 6 7 8 9 10", "bz",
      "lgn 図 面", "lyn 壁", "file=C:\\図面\\a.kdw", "hrgb 1 2 3 4 5 6 7 8", "", "   ",
      "\"quoted 1 2 3", "12\"34 5 6 7", "unknown 1 2 3 4", "c\x01i 1 2 3",
      "ch 0 0 1 0 \"a\x02" "b\x03" "c", "l\x04" "c3", "BL 1 2 a\x05" "b", "lyn \x06x\x07y"};
  // The usual line end is listed three times, so it is drawn in three of seven cases. "\n\n" adds
  // an empty line.
  static const char* const kEnds[] = {"\r\n", "\r\n", "\r\n", "\n", "\r", "\r\r\n", "\n\n"};
  // The same seed gives the same text within a build, so a failure can be repeated from the seed
  // in its trace.
  std::mt19937 rng(seed);
  const auto pick = [&rng](std::size_t n) {
    // The distribution includes both ends, hence n - 1. n must not be 0.
    return std::uniform_int_distribution<std::size_t>(0, n - 1)(rng);
  };
  std::string text = utf8 ? "\xEF\xBB\xBF" : "";
  std::string bytes;
  for (int i = 0; i < lines; ++i) {
    bytes.clear();
    const std::u16string line = U16(kLines[pick(std::size(kLines))]);
    if (utf8) {
      platform::detail::EncodeUtf8(line, bytes);
    } else {
      platform::detail::EncodeAnsi(line, bytes);
    }
    text += bytes;
    // Every line but the last gets an end, and the last one gets it about half the time, so texts
    // that stop without a line end are covered as well.
    if (i + 1 < lines || pick(2) == 0) text += kEnds[pick(std::size(kEnds))];
  }
  return text;
}

}  // namespace

TEST(ReaderFile, ReadAheadReadsWhatOneThreadReads) {
  testutil::TempDir dir;
  const std::u16string path = dir.Path(u"JWC_TEMP.TXT");
  // A block of 1 cuts the text at the most places, where a lost or doubled line would show. The
  // odd sizes put the cuts at different places in the lines.
  const struct {
    std::size_t block;
    unsigned workers;
  } ways[] = {{1, 1}, {7, 3}, {64, 2}, {1000, 3}, {100000, 1}};
  for (uint32_t seed = 1; seed <= 12; ++seed) {
    // Odd seeds give CP932 and even ones UTF-8, six texts of each.
    const bool utf8 = seed % 2 == 0;
    testutil::WriteBytes(path, MixedText(seed, utf8, 3000));
    TJGdata one;
    // The largest possible size as the limit keeps this reader on one thread. Its result is the
    // yardstick for the others, which use a limit of 0.
    engines::ReadAhead(one, static_cast<std::size_t>(-1), 0, 0);
    ASSERT_TRUE(one.OpenTempFile(path));
    // Makes sure that the text really yielded entities. Two nearly empty models would be equal and
    // prove nothing.
    ASSERT_GT(one.EntN, 500);
    const std::string want = Dump(one);
    // Blocks read by whichever thread comes first, and by the workers alone.
    for (const auto& w : ways) {
      for (const bool helps : {true, false}) {
        SCOPED_TRACE("seed " + std::to_string(seed) + " block " + std::to_string(w.block) +
                     (helps ? "" : ", the workers alone"));
        TJGdata ahead;
        // The settings belong to the model and have to be in place before the file is opened,
        // because that call does the whole reading.
        engines::ReadAhead(ahead, 0, w.block, w.workers, helps);
        ASSERT_TRUE(ahead.OpenTempFile(path));
        // The dump has to be equal down to the order of the entities and the final state, since
        // attributes and runs in one block depend on records in the blocks before it.
        EXPECT_EQ(Dump(ahead), want);
      }
    }
  }
}
