// The global operator new and delete of a test program that fails or holds allocations: new
// goes through the program's own Allocate(std::size_t), defined before this is included (in one
// file of the program), and delete gives the memory back to malloc's free.
#pragma once

#include <cstdlib>
#include <new>

void* operator new(std::size_t n) { return Allocate(n); }
void* operator new[](std::size_t n) { return Allocate(n); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
