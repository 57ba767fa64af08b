#include "exchange/JwwCommandLines.h"

#include <algorithm>
#include <cstring>

namespace jww {

void CommandLines::NewPiece(std::size_t n) {
  Settle();
  if (!pieces_.empty()) doneBytes_ += pieces_.back().used;
  Piece p;
  p.size = std::max(n, kPiece);
  // Not filled first: a page is touched only when a line is written into it.
  p.data.reset(new char[p.size]);
  pieces_.push_back(std::move(p));
  at_ = pieces_.back().data.get();
  room_ = pieces_.back().size;
}

void CommandLines::Settle() const {
  if (!pieces_.empty()) pieces_.back().used = static_cast<std::size_t>(at_ - pieces_.back().data.get());
}

void CommandLines::CommitMany(std::string_view bytes, std::size_t lines) {
  if (bytes.empty()) return;
  char* to = Room(bytes.size());
  std::memcpy(to, bytes.data(), bytes.size());
  room_ -= bytes.size();
  at_ = to + bytes.size();
  lines_ += lines;
}

void CommandLines::CommitText(std::u16string_view text, std::string_view bytes,
                              platform::Encoding encoding, bool encoded, std::size_t plain) {
  texts_.push_back({lines_, bytes.size(), plain, text_.size(), text.size(), encoding, encoded});
  text_ += text;
  char* to = Room(bytes.size() + 2);
  std::memcpy(to, bytes.data(), bytes.size());
  to += bytes.size();
  *to++ = '\r';
  *to++ = '\n';
  Commit(to);
}

void CommandLines::TakeBack(std::size_t from) {
  if (from >= lines_) return;
  if (from == 0) {
    const std::size_t length = length_;
    Clear();
    length_ = length;
    return;
  }
  // Back from the end, line by line: a line of text has its length; any other line has no LF in
  // it, so it starts after the LF before it. No line crosses the end of a piece.
  std::size_t text = texts_.size();
  while (lines_ > from) {
    const std::size_t line = lines_ - 1;
    char* const base = pieces_.back().data.get();
    if (at_ == base) {
      // The last piece is empty: the line ends in the piece before.
      pieces_.pop_back();
      Piece& p = pieces_.back();
      doneBytes_ -= p.used;
      at_ = p.data.get() + p.used;
      room_ = p.size - p.used;
      continue;
    }
    if (text > 0 && texts_[text - 1].line == line) {
      --text;
      at_ -= texts_[text].bytes + 2;
    } else {
      char* p = at_ - 2;  // its CR LF
      while (p > base && p[-1] != '\n') --p;
      at_ = p;
    }
    room_ = pieces_.back().size - static_cast<std::size_t>(at_ - base);
    --lines_;
  }
  if (text < texts_.size()) text_.resize(texts_[text].at);
  texts_.resize(text);
  if (viewLines_ > from) {
    for (std::size_t k = from; k < viewLines_ && k < view_.size(); ++k) view_[k].clear();
    viewLines_ = from;
    Settle();
    viewPiece_ = pieces_.size() - 1;
    viewAt_ = pieces_.back().used;
    viewText_ = text;
  }
}

void CommandLines::Clear() {
  std::vector<Piece>().swap(pieces_);
  at_ = nullptr;
  room_ = 0;
  doneBytes_ = 0;
  lines_ = 0;
  length_ = 0;
  std::vector<Text>().swap(texts_);
  std::u16string().swap(text_);
  std::vector<std::u16string>().swap(view_);
  viewLines_ = viewPiece_ = viewAt_ = viewText_ = 0;
}

bool CommandLines::BytesAreIn(platform::Encoding encoding) const {
  return std::all_of(texts_.begin(), texts_.end(),
                     [&](const Text& t) { return t.encoded && t.encoding == encoding; });
}

const std::vector<std::u16string>& CommandLines::View() const {
  Settle();
  if (view_.size() != length_) view_.resize(length_);
  while (viewLines_ < lines_ && viewPiece_ < pieces_.size()) {
    const Piece& p = pieces_[viewPiece_];
    if (viewAt_ >= p.used) {
      ++viewPiece_;
      viewAt_ = 0;
      continue;
    }
    const char* const at = p.data.get() + viewAt_;
    std::u16string& line = view_[viewLines_];
    if (viewText_ < texts_.size() && texts_[viewText_].line == viewLines_) {
      const Text& t = texts_[viewText_];
      line.assign(at, at + t.plain);
      line.append(text_, t.at, t.length);
      viewAt_ += t.bytes + 2;
      ++viewText_;
    } else {
      const char* lf = static_cast<const char*>(std::memchr(at, '\n', p.used - viewAt_));
      const std::size_t n = static_cast<std::size_t>(lf - at);  // with the CR
      line.assign(at, at + (n - 1));
      viewAt_ += n + 1;
    }
    ++viewLines_;
  }
  return view_;
}

bool CommandLines::PutAgain(platform::Encoding encoding,
                            const std::function<bool(std::string_view)>& put) const {
  // Some line of text was made in another encoding (or could not be made): the lines of text are
  // made again, everything between them goes as it is.
  std::size_t text = 0;
  std::size_t line = 0;
  std::string bytes;
  for (const Piece& p : pieces_) {
    const char* at = p.data.get();
    const char* const end = at + p.used;
    const char* run = at;
    while (at < end) {
      if (text < texts_.size() && texts_[text].line == line) {
        if (at > run && !put(std::string_view(run, static_cast<std::size_t>(at - run)))) return false;
        const Text& t = texts_[text++];
        bytes.assign(at, t.plain);
        const std::u16string_view rest(text_.data() + t.at, t.length);
        if (encoding == platform::Encoding::Utf8) {
          platform::detail::EncodeUtf8(rest, bytes);
        } else if (!platform::detail::EncodeAnsi(rest, bytes)) {
          return false;
        }
        bytes += "\r\n";
        if (!put(bytes)) return false;
        at += t.bytes + 2;
        run = at;
      } else {
        at = static_cast<const char*>(std::memchr(at, '\n', static_cast<std::size_t>(end - at))) + 1;
      }
      ++line;
    }
    if (at > run && !put(std::string_view(run, static_cast<std::size_t>(at - run)))) return false;
  }
  return true;
}

}  // namespace jww
