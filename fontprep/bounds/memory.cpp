/*
 * Gives FreeType an allocator that counts the bytes it holds against a budget. FreeType hands back
 * the FT_Memory record, whose `user` leads to the Memory object, so that object must outlive the
 * blocks. The count excludes each block's prefix.
 */
#include "memory.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace fontprep {
namespace {

// Each block starts with its size, since FreeType frees without giving it.
constexpr std::size_t prefix = alignof(std::max_align_t);

std::size_t& size_of(void* block) {
  return *reinterpret_cast<std::size_t*>(static_cast<char*>(block) - prefix);
}

}  // namespace

Memory::Memory(std::size_t budget)
    : record_{.user = this, .alloc = allocate, .free = release, .realloc = reallocate},
      budget_(budget) {}

Memory& Memory::of(FT_Memory memory) { return *static_cast<Memory*>(memory->user); }

bool Memory::take(long size) {
  // used_ never passes budget_, so the subtraction cannot wrap: with 60 of 100 used, 41 is refused
  // and 40 taken.
  if (size < 0 || static_cast<std::size_t>(size) > budget_ - used_) return false;
  used_ += static_cast<std::size_t>(size);
  return true;
}

void* Memory::allocate(FT_Memory memory, long size) {
  if (!of(memory).take(size)) return nullptr;
  char* start = static_cast<char*>(std::malloc(prefix + static_cast<std::size_t>(size)));
  if (start == nullptr) {
    of(memory).used_ -= static_cast<std::size_t>(size);
    return nullptr;
  }
  *reinterpret_cast<std::size_t*>(start) = static_cast<std::size_t>(size);
  return start + prefix;
}

void Memory::release(FT_Memory memory, void* block) {
  if (block == nullptr) return;
  of(memory).used_ -= size_of(block);
  std::free(static_cast<char*>(block) - prefix);
}

void* Memory::reallocate(FT_Memory memory, long, long new_size, void* block) {
  if (block == nullptr) return allocate(memory, new_size);
  // Old and new block both count until the copy is done, and on failure the old one stays valid
  // and counted.
  void* moved = allocate(memory, new_size);
  if (moved == nullptr) return nullptr;
  std::memcpy(moved, block, std::min(size_of(block), static_cast<std::size_t>(new_size)));
  release(memory, block);
  return moved;
}

}  // namespace fontprep
