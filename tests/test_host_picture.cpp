// The picture of a run: the one that ships with the user's guide carries Japanese labels alone,
// and the stand-in host's own keeps its English beside them.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "exchange/JwwGaibu.h"
#include "host/drawing.h"
#include "host/picture.h"

namespace {

// The texts of the picture's <text> elements. A drawing without entities has none of its own,
// so these are the picture's labels and its caption.
std::vector<std::string> Texts(const std::string& svg) {
  std::vector<std::string> out;
  const std::regex text("<text[^>]*>([^<]*)</text>");
  for (auto it = std::sregex_iterator(svg.begin(), svg.end(), text); it != std::sregex_iterator();
       ++it) {
    out.push_back((*it)[1].str());
  }
  return out;
}

bool HasMultiByte(const std::string& s) {
  for (const char c : s) {
    if (static_cast<unsigned char>(c) >= 0x80) return true;
  }
  return false;
}

bool HasLatinLetter(const std::string& s) {
  for (const char c : s) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) return true;
  }
  return false;
}

TEST(HostPicture, TheGuidesPictureIsLabelledInJapaneseAloneTheHostsInBoth) {
  const TJGdata empty;
  const host::Rect rect{0, 0, 10, 10};  // its frame has a label of its own
  for (const bool japaneseOnly : {true, false}) {
    SCOPED_TRACE(japaneseOnly ? "Japanese alone" : "Japanese and English");
    host::PictureInput in;
    in.before = &empty;
    in.after = &empty;
    in.rect = &rect;
    in.japaneseOnly = japaneseOnly;
    const std::vector<std::string> texts = Texts(host::SvgPicture(in));
    // Two titles, three legend entries, the frame's label and the (empty) caption.
    ASSERT_EQ(texts.size(), 7u);
    int latin = 0;
    for (const std::string& t : texts) {
      if (HasLatinLetter(t)) ++latin;
      // Every label says it in Japanese, whatever follows.
      if (!t.empty()) {
        EXPECT_TRUE(HasMultiByte(t)) << t;
      }
    }
    EXPECT_EQ(latin, japaneseOnly ? 0 : 6);
  }
}

}  // namespace
