// The growth rule of every array of the model and of the command buffer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Appends one record by the growth rule: the count goes up by one and, when it becomes
// 1, 1001, 2001, …, the array's length becomes count + 999. vector::resize grows the capacity
// geometrically, so appending stays amortised O(1) at any size.
// The growth itself stays out of line, so that the append a million times over is a few
// instructions.
template <class T>
[[gnu::noinline, gnu::cold]] void GrowToBlock(std::vector<T>& a, int32_t n) {
  a.resize(static_cast<std::size_t>(n) + 999);
}
template <class T>
T& GrowAppend(std::vector<T>& a, int32_t& n) {
  ++n;
  if (n % 1000 == 1) [[unlikely]] GrowToBlock(a, n);
  return a[static_cast<std::size_t>(n) - 1];
}
