// Shared by the reader's test programs: access to the reader's internals, a complete text dump
// of a model (the oracle: two models read alike exactly when their dumps are equal) and a
// builder for expected models.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "exchange/JwwGaibu.h"
#include "exchange/JwwKinds.h"
#include "exchange/JwwTape.h"
#include "exchange/JwwReadRules.h"
#include "tests/engines.h"
#include "tests/testutil.h"

// The attribute state of a model, read and set through the one test friend.
using ReaderState = TJGdataTestAccess::State;

struct Access {
  using In = TJGdataTestAccess;
  // One line read into d, as the reader reads it in a file.
  static void Parse(TJGdata& d, const std::u16string& line) { d.ParseTempText(line); }
  // The words of the line as the reader splits it.
  static std::size_t Split(TJGdata&, const std::u16string& line) {
    // Kept in a static rather than a local, since the table goes on pointing into it after Split
    // has returned.
    line_ = testutil::U8(line);  // the words are views into it
    const std::size_t n = table_.Split(line_);
    Words(table_);
    return n;
  }
  // The whole table, decoded; the same vector, brought up to date by every Split.
  static const std::vector<std::u16string>& Words(const TJGdata&) { return Words(table_); }
  // Decodes the whole table into one static vector, so a reference got from an earlier call shows
  // the words of the latest line. Copy the words to compare two lines.
  static const std::vector<std::u16string>& Words(const jww::LineWords& table) {
    static std::vector<std::u16string> words;
    // Every slot is emptied first, so that nothing decoded from an earlier line can remain. The
    // length is kMaxWords, however few words the line has.
    words.assign(jww::LineWords::kMaxWords, std::u16string());
    for (std::size_t k = 0; k < words.size(); ++k)
      platform::DecodeBytes(platform::ByteForm::Utf8, table.Word(k), words[k]);
    return words;
  }
  // Inline, so that several source files can include this header and still share one definition.
  static inline std::string line_;
  static inline jww::LineWords table_;

  static ReaderState State(const TJGdata& d) { return In::W(d); }

  // Appends a record to an expected model the way the reader must: index entry first.
  template <class T>
  static T& Add(TJGdata& d, std::vector<T>& a, int32_t& n, int32_t kind) {
    // The entry is made while n is still the place the new record will take: the first circle gets
    // 0. After GrowAppend it would point one too far.
    In::AddEntNo(d, kind, n);
    // The reference points into the vector and is good only until the vector next grows, so fill
    // the record before adding another of its kind.
    return GrowAppend(a, n);
  }

  // Only declared here, because the body needs the readertest helpers, which follow this struct.
  static std::string Dump(const TJGdata& d);

  // Word k of the one record of line, asked by its rule: as a number, an integer or a text.
  enum class As { kNumber, kInteger, kText };
  // Puts one question to a record without storing an entity from it. The answer is dropped, so a
  // caller can look only at what the asking leaves behind.
  static void AskWord(TJGdata& d, const std::string& line, std::size_t k, As as) {
    jww::LineReader& tape = TJGdataEngines::Reader(d);
    tape.Begin(line, platform::ByteForm::Utf8);
    // A failed assertion leaves just this function, not the calling test, which goes on after it.
    ASSERT_TRUE(tape.Next());
    const jww::Reading reading = TJGdataTestAccess::Reading(d);
    std::u16string text;
    if (as == As::kNumber) (void)reading.WordNum(k);
    if (as == As::kInteger) (void)reading.WordInt(k);
    if (as == As::kText) reading.WordText(k, text);
    tape.End();
  }
};

namespace readertest {

// Seventeen significant digits are enough to tell any two different finite doubles apart, so equal
// text means equal values: 0.1 prints as 0.10000000000000001. Fewer digits would hide small
// reading errors. Negative zero prints as -0 and so differs from 0.
inline std::string F(double v) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "%.17g", v);
  return buf;
}

// The quotes make an empty text and blanks at either end visible in a failed comparison. Quotes
// inside the text are not escaped.
inline std::string T(const std::u16string& s) { return "\"" + testutil::U8(s) + "\""; }

// Each field has its label, so a failed comparison shows which attribute differs. Every record's
// dump begins with this part.
inline std::string A(const TJwwEntAttr& a) {
  std::ostringstream o;
  o << "att(ip " << a.IPNo << " lg " << a.LGrp << " ly " << a.Lay << " col " << a.Col
    << " lt " << a.Ltp << " w " << a.Wid << " z " << a.Attr << ")";
  return o.str();
}

// One overload of R per record type lets DumpArray print an array of any of them. A field left out
// of its overload is never compared, so a new field has to be added there too.
inline std::string R(const TJwwEntLine& r) {
  return A(r.att) + " crv " + std::to_string(r.CrvNo) + " " + F(r.x1) + " " + F(r.y1) + " " +
         F(r.x2) + " " + F(r.y2);
}
inline std::string R(const TJwwEntCircle& r) {
  return A(r.att) + " " + F(r.cx) + " " + F(r.cy) + " " + F(r.cr);
}
inline std::string R(const TJwwEntArc& r) {
  return A(r.att) + " " + F(r.cx) + " " + F(r.cy) + " " + F(r.cr) + " sa " + F(r.sa) + " ea " +
         F(r.ea) + " he " + F(r.he) + " ka " + F(r.ka);
}
inline std::string R(const TJwwEntText& r) {
  return A(r.att) + " no " + std::to_string(r.no) + " cc " + std::to_string(r.cc) + " cn " +
         std::to_string(r.cn) + " size " + F(r.mw) + " " + F(r.mh) + " " + F(r.md) + " at " +
         F(r.x1) + " " + F(r.y1) + " " + F(r.x2) + " " + F(r.y2) + " fo " + T(r.fo) + " st " +
         T(r.st);
}
inline std::string R(const TJwwEntPnt& r) { return A(r.att) + " " + F(r.px) + " " + F(r.py); }
inline std::string R(const TJwwEntMark& r) {
  return A(r.att) + " " + F(r.px) + " " + F(r.py) + " bai " + F(r.bai) + " ang " + F(r.ang) +
         " cod " + std::to_string(r.cod);
}
// The line and the text inside a dimension carry attributes of their own, so both are printed in
// full through their own overloads.
inline std::string R(const TJwwEntDim& r) {
  return A(r.att) + "\n    lin " + R(r.lin) + "\n    txt " + R(r.txt);
}
inline std::string R(const TJwwEntBlk& r) {
  return A(r.att) + " " + F(r.px) + " " + F(r.py) + " " + T(r.nam);
}
inline std::string R(const TJwwEntSld2& r) {
  return A(r.att) + " color " + std::to_string(r.Color) + " " + F(r.x1) + " " + F(r.y1) + " " +
         F(r.x2) + " " + F(r.y2);
}
inline std::string R(const TJwwEntSld3& r) {
  return A(r.att) + " color " + std::to_string(r.Color) + " " + F(r.x1) + " " + F(r.y1) + " " +
         F(r.x2) + " " + F(r.y2) + " " + F(r.x3) + " " + F(r.y3);
}
inline std::string R(const TJwwEntSld4& r) {
  return A(r.att) + " color " + std::to_string(r.Color) + " " + F(r.x1) + " " + F(r.y1) + " " +
         F(r.x2) + " " + F(r.y2) + " " + F(r.x3) + " " + F(r.y3) + " " + F(r.x4) + " " + F(r.y4);
}
inline std::string R(const TJwwEntSldC& r) {
  return A(r.att) + " color " + std::to_string(r.Color) + " " + F(r.cx) + " " + F(r.cy) + " " +
         F(r.cr) + " " + F(r.he) + " " + F(r.ka) + " " + F(r.sa) + " " + F(r.da) + " fl " +
         std::to_string(r.fl);
}
inline std::string R(const TJwwEntSldD& r) {
  return A(r.att) + " color " + std::to_string(r.Color) + " " + F(r.cx) + " " + F(r.cy) + " " +
         F(r.cr) + " " + F(r.he) + " " + F(r.ka) + " " + F(r.sa) + " " + F(r.da) + " ri " +
         F(r.ri);
}

// An R for a new record type has to stand above this template. The record types live outside this
// namespace, so a later overload would not be found when the template is used.
template <class V>
void DumpArray(std::ostringstream& o, const char* name, const V& a, int32_t n) {
  // The room is printed beside the count, so two models with the same records but different array
  // sizes do not compare equal. An expected model must therefore grow its arrays as the reader
  // does.
  o << name << " n " << n << " len " << a.size() << "\n";
  // Bounded by the count and the size, so a count larger than its array still gives a dump instead
  // of a read past the end. The heading shows the mismatch.
  for (int32_t i = 0; i < n && static_cast<std::size_t>(i) < a.size(); ++i)
    o << "  " << i << ": " << R(a[static_cast<std::size_t>(i)]) << "\n";
}

// A fresh model after reading the given lines (UTF-8 in the test source).
inline std::unique_ptr<TJGdata> Read(std::initializer_list<const char*> lines) {
  auto d = std::make_unique<TJGdata>();
  // The lines go one after another into the same model, so state set by one reaches the next:
  // "lc2" colours the lines read after it.
  for (const char* l : lines) Access::Parse(*d, testutil::U16(l));
  return d;
}

// A case of lines read into a fresh model, and the changes they must make to a fresh model.
struct RecordCase {
  const char* name;
  // Bare pointers that the case does not own: the strings must live until RunCases has returned.
  std::vector<const char*> lines;
  std::function<void(TJGdata&, ReaderState&)> expect;  // applied to a fresh model
};

inline void RunCases(const std::vector<RecordCase>& cases) {
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto d = std::make_unique<TJGdata>();
    for (const char* l : c.lines) Access::Parse(*d, testutil::U16(l));
    TJGdata e;
    ReaderState s = Access::State(e);
    c.expect(e, s);
    EXPECT_EQ(Access::Dump(*d), Access::Dump(e));
  }
}

// Each number has a blank before it, so the result can follow a keyword directly: "hcw" +
// Numbers(1, 3) gives "hcw 1 2 3". A count of 0 gives an empty string.
inline std::string Numbers(int from, int count) {
  std::string s;
  for (int k = 0; k < count; ++k) s += " " + std::to_string(from + k);
  return s;
}

}  // namespace readertest

// Prints the settings first, then the reader's state, the index and the records of each kind, in a
// fixed order, so that two dumps can be compared as plain strings.
inline std::string Access::Dump(const TJGdata& d) {
  using namespace readertest;
  std::ostringstream o;
  o << "MojiCode " << d.MojiCode << " Jikukaku " << F(d.Jikukaku) << " ZumenFile "
    << T(d.ZumenFile) << " Zusun " << d.Zusun << " WidF " << d.WidF << "\n";
  o << "LGrpScale";
  for (double s : d.LGrpScale) o << " " << F(s);
  o << "\npaper " << F(d.ZumenXsize) << " " << F(d.ZumenYsize) << " area " << F(d.AreaX1) << " "
    << F(d.AreaY1) << " " << F(d.AreaX2) << " " << F(d.AreaY2) << "\n";
  // The index is the style number itself, which starts at 1.
  for (std::size_t s = 1; s <= 10; ++s) {
    const TJwwMojisyu& m = d.Mojisyu[s];
    o << "Mojisyu " << s << ": " << F(m.mw) << " " << F(m.mh) << " " << F(m.md) << " " << m.mc
      << "\n";
  }
  // Zero entries are skipped to keep the dump short. Nothing is lost, since each printed value has
  // its index in front of it.
  for (std::size_t k = 0; k < d.RGB.size(); ++k)
    if (d.RGB[k] != 0) o << "RGB " << k << " " << d.RGB[k] << "\n";
  o << "Cur lg " << d.CurLGrp << " ly " << d.CurLay << " col " << d.CurCol << " lt " << d.CurLtp
    << " w " << d.CurWid << " mjs " << d.CurMjs << " " << F(d.CurMjsW) << " " << F(d.CurMjsH)
    << " " << F(d.CurMjsD) << " " << d.CurMjsC << " font " << T(d.CurFont) << "\n";
  o << "IPoints len " << d.IPoints.size() << " n " << d.IPointN << "\n";
  for (std::size_t k = 0; k < d.IPoints.size(); ++k) {
    const TJwwIndPoint& p = d.IPoints[k];
    // A point is left out only if all four fields are zero or false. A point set at 0,0 still
    // appears because of its flag.
    if (p.flg || p.x != 0 || p.y != 0 || p.sta != 0)
      o << "  " << k << ": " << p.flg << " " << F(p.x) << " " << F(p.y) << " sta " << p.sta
        << "\n";
  }
  o << "LGrp len " << d.LGrpStat.size() << " " << d.LGrpName.size() << "\n";
  // Runs to the end of the longer array and takes 0 or an empty name where the other has stopped.
  // The two lengths in the heading keep such a difference visible.
  for (std::size_t k = 0; k < d.LGrpStat.size() || k < d.LGrpName.size(); ++k) {
    const int32_t st = k < d.LGrpStat.size() ? d.LGrpStat[k] : 0;
    const std::u16string nm = k < d.LGrpName.size() ? d.LGrpName[k] : std::u16string();
    if (st != 0 || !nm.empty()) o << "  " << k << ": " << st << " " << T(nm) << "\n";
  }
  o << "Lay len " << d.LayStat.size() << " " << d.LayName.size() << "\n";
  for (std::size_t k = 0; k < d.LayStat.size() || k < d.LayName.size(); ++k) {
    const int32_t st = k < d.LayStat.size() ? d.LayStat[k] : 0;
    const std::u16string nm = k < d.LayName.size() ? d.LayName[k] : std::u16string();
    if (st != 0 || !nm.empty()) o << "  " << k << ": " << st << " " << T(nm) << "\n";
  }

  const ReaderState s = State(d);
  // The flags stand side by side as one digit each, so their place in the row tells them apart.
  o << "flags " << s.FlgLGrp << s.FlgLay << s.FlgCol << s.FlgLtp << s.FlgWid << s.FlgMjs
    << s.FlgMbs << s.FlgFont << s.FlgPCol << s.FlgSCol << "\n";
  o << "w ip " << s.IPNo << " lg " << s.LGrp << " ly " << s.Lay << " col " << s.Col << " lt "
    << s.Ltp << " w " << s.Wid << " mjs " << s.Mjs << " " << F(s.MjsW) << " " << F(s.MjsH) << " "
    << F(s.MjsD) << " " << s.MjsC << " mbs " << s.Mbs << " font " << T(s.Font) << " z "
    << s.Attr << " crv " << s.CrvNo << " " << s.CrvFl << " dim " << s.DimFl << " pn " << s.PtCol
    << " sl " << s.SlCol << "\n";

  // The index holds the order of the entities across the kinds, which the arrays below cannot
  // show: a circle before a line and a line before a circle differ only here.
  o << "EntN " << d.EntN << " len " << d.EntNo.size() << ":";
  for (int32_t i = 0; i < d.EntN && static_cast<std::size_t>(i) < d.EntNo.size(); ++i)
    o << " (" << d.EntNo[static_cast<std::size_t>(i)].yn << ","
      << d.EntNo[static_cast<std::size_t>(i)].no << ")";
  // Printed even when there is no dimension, as the waiting line is part of the model and carries
  // over to later records.
  o << "\nEntSunLine " << R(d.EntSunLine) << "\n";
  // The kinds come from the shared list, so one added there is dumped without a change here,
  // provided it has an overload of R.
  jww::ForEachKind([&](const auto& k) { DumpArray(o, k.name, k.Array(d), k.Count(d)); });
  return o.str();
}
