// Where the lines of the command buffer live.
//
// A large drawing's result is a million and more short lines, made one after another and freed
// all together when the buffer is emptied: what an arena is for. Each thread that makes lines
// (the walk's, and each worker that formats lines of numbers) takes them from an arena of its
// own, so making a line is a few instructions and takes no lock, and emptying the buffer gives
// the arenas back whole. Every other text of the model stays on the system's heap.
//
// Builds with the sanitizers (KELVO_LINES_ON_HEAP) take every line from the default resource
// instead, so that they still see each one.
#pragma once

#include <memory>
#include <memory_resource>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace jww {

using Line = std::pmr::u16string;

// Makes slot hold s, its characters taken from arena. A line's resource comes with it when it is
// constructed, never when it is assigned, so the slot is made anew.
inline void PlaceLine(Line& slot, std::u16string_view s, std::pmr::memory_resource* arena) {
  std::destroy_at(&slot);
  std::construct_at(&slot, s, arena);
}
// Makes slot hold line, which keeps the arena it was made in.
inline void PlaceLine(Line& slot, Line&& line) {
  std::destroy_at(&slot);
  std::construct_at(&slot, std::move(line));
}

// The arenas of the lines of one command buffer. Each arena serves one thread at a time; the
// buffer's owner gives them all back (Release) once no line of theirs is left.
class LineArenas {
 public:
  // The arena of the buffer's own thread (the one that calls the commands).
  std::pmr::memory_resource* Own() {
    if (own_ == nullptr) own_ = New();
    return own_;
  }
  // One more arena, for one more thread.
  std::pmr::memory_resource* New() {
#ifdef KELVO_LINES_ON_HEAP
    return std::pmr::new_delete_resource();
#else
    // The first block holds some thousand lines; each next one is larger, so a million lines
    // take a few dozen blocks.
    arenas_.push_back(std::make_unique<std::pmr::monotonic_buffer_resource>(std::size_t{64} << 10));
    return arenas_.back().get();
#endif
  }
  // Every line of every arena is gone.
  void Release() {
    own_ = nullptr;
    arenas_.clear();
  }

 private:
  std::pmr::memory_resource* own_ = nullptr;
  std::vector<std::unique_ptr<std::pmr::monotonic_buffer_resource>> arenas_;
};

}  // namespace jww
