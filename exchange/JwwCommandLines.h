// The command buffer's lines (the model's t_Mem), kept as the bytes of the result file.
//
// A large drawing's result is a million and more short lines that are made once, written to the
// file and freed together. They are kept as the bytes the file gets, each line followed by its
// CR LF, in pieces of a megabyte that never move, so that a line is encoded as it is made and the
// save (or the thread that writes the result ahead) hands the pieces to the disk as they are.
// A line of plain ASCII (no CR or LF in it) is its own bytes in every encoding of the result; any
// other line is also kept as its text, with the encoding its bytes were made in, so that it reads
// back exactly and can be made again for another encoding.
//
// To whoever reads t_Mem it is the array of text lines the buffer is: its length follows the
// growth rule (blocks of 1000 lines), the lines past t_MemN are empty, and each line reads as the
// text that was sent. That view is made from the bytes when it is first read, as far as the
// lines go, and kept until the buffer changes there; the walk and the save never need it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/encoding.h"

namespace jww {

class CommandLines {
 public:
  CommandLines() = default;
  CommandLines(const CommandLines&) = delete;
  CommandLines& operator=(const CommandLines&) = delete;

  // ---- the array of text lines, as readers see it
  std::size_t size() const { return length_; }
  bool empty() const { return length_ == 0; }
  // Lines the buffer holds memory for: 0 once it is emptied.
  std::size_t capacity() const { return pieces_.empty() && view_.empty() ? 0 : length_; }
  const std::u16string& operator[](std::size_t i) const { return View()[i]; }
  const std::u16string* data() const { return View().data(); }
  const std::u16string* begin() const { return View().data(); }
  const std::u16string* end() const { return View().data() + View().size(); }

  // ---- the emitter's (exchange/JwwEmitter.h)
  // The longest line that is written straight into the bytes by Room and Commit.
  static constexpr std::size_t kPiece = std::size_t{1} << 20;
  // Room for n bytes at the end, contiguous; the line written there (with its CR LF) is made a
  // line of the buffer by Commit, with its end. n may be more than the line takes.
  char* Room(std::size_t n) {
    if (n > room_) [[unlikely]]
      NewPiece(n);
    return at_;
  }
  void Commit(char* end) {
    room_ -= static_cast<std::size_t>(end - at_);
    at_ = end;
    ++lines_;
  }
  // Bytes already made for several lines at once (a block of a worker's), each with its CR LF;
  // none of them is a line of text kept aside.
  void CommitMany(std::string_view bytes, std::size_t lines);
  // A line that is not plain ASCII: its bytes in encoding (encoded is false when they could not
  // be made: the save then fails), of which the first `plain` are plain ASCII, and the text of
  // the rest.
  void CommitText(std::u16string_view text, std::string_view bytes, platform::Encoding encoding,
                  bool encoded, std::size_t plain = 0);
  // The buffer's length by the growth rule for this many lines (blocks of 1000).
  void SetLength(std::size_t length) { length_ = length; }
  std::size_t Lines() const { return lines_; }
  // The lines from `from` on go; the length is the caller's to set.
  void TakeBack(std::size_t from);
  // Everything goes, memory included.
  void Clear();

  // ---- what the file gets
  // Whether the bytes are the file's in this encoding (every line of text made in it).
  bool BytesAreIn(platform::Encoding encoding) const;
  // Calls put(bytes) for the file's content in this encoding (the byte-order mark not included),
  // in pieces; false as soon as put is false, or a line cannot be made in it.
  template <class Put>
  bool ForEachPiece(platform::Encoding encoding, Put&& put) const;
  // The bytes made so far, from byte `from` of the whole on (the pieces never move while the
  // buffer only grows): put(bytes) for each piece's share. Returns the end.
  template <class Put>
  std::size_t BytesFrom(std::size_t from, Put&& put) const;
  std::size_t ByteCount() const {
    return pieces_.empty() ? 0
                           : doneBytes_ + static_cast<std::size_t>(at_ - pieces_.back().data.get());
  }

 private:
  struct Piece {
    std::unique_ptr<char[]> data;
    std::size_t size = 0;
    mutable std::size_t used = 0;  // up to date for all but the last piece (see Settle)
  };
  // A line kept as its text too: its bytes begin with `plain` bytes of plain ASCII, and the
  // rest is the text at texts_ [at, at + length).
  struct Text {
    std::size_t line;
    std::size_t bytes;  // without the CR LF
    std::size_t plain;
    std::size_t at;
    std::size_t length;
    platform::Encoding encoding;
    bool encoded;
  };

  void NewPiece(std::size_t n);
  // The last piece's used bytes, brought up to date.
  void Settle() const;
  const std::vector<std::u16string>& View() const;
  bool PutAgain(platform::Encoding encoding, const std::function<bool(std::string_view)>& put) const;

  std::vector<Piece> pieces_;
  char* at_ = nullptr;  // the end of the bytes, in the last piece
  std::size_t room_ = 0;
  std::size_t doneBytes_ = 0;  // the bytes of all pieces but the last
  std::size_t lines_ = 0;
  std::size_t length_ = 0;
  std::vector<Text> texts_;  // in line order
  std::u16string text_;      // their texts, one after the other

  // The view: its first viewLines_ lines are made; the next one starts at byte viewAt_ of piece
  // viewPiece_, and the next line of text is texts_[viewText_].
  mutable std::vector<std::u16string> view_;
  mutable std::size_t viewLines_ = 0;
  mutable std::size_t viewPiece_ = 0;
  mutable std::size_t viewAt_ = 0;
  mutable std::size_t viewText_ = 0;
};

template <class Put>
bool CommandLines::ForEachPiece(platform::Encoding encoding, Put&& put) const {
  Settle();
  if (!BytesAreIn(encoding)) return PutAgain(encoding, put);
  for (const Piece& p : pieces_)
    if (p.used > 0 && !put(std::string_view(p.data.get(), p.used))) return false;
  return true;
}

template <class Put>
std::size_t CommandLines::BytesFrom(std::size_t from, Put&& put) const {
  Settle();
  std::size_t start = 0;
  for (const Piece& p : pieces_) {
    const std::size_t end = start + p.used;
    if (end > from) {
      const std::size_t skip = from > start ? from - start : 0;
      put(std::string_view(p.data.get() + skip, p.used - skip));
    }
    start = end;
  }
  return start;
}

}  // namespace jww
