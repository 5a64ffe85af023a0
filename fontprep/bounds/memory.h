// FreeType's memory, within a budget: past it FreeType's calls fail as out
// of memory, whatever a hostile font declares.
#ifndef FONTPREP_MEMORY_H
#define FONTPREP_MEMORY_H

#include <ft2build.h>
#include FT_SYSTEM_H

#include <cstddef>

namespace fontprep {

// The most memory FreeType is given to read one source.
inline constexpr std::size_t freetype_memory = std::size_t{256} << 20;

// The allocator FT_New_Library takes: blocks of `budget` bytes in all, at
// most, a block freed giving its bytes back.
class Memory {
 public:
  explicit Memory(std::size_t budget = freetype_memory);
  Memory(const Memory&) = delete;
  Memory& operator=(const Memory&) = delete;
  FT_Memory get() { return &record_; }

 private:
  static Memory& of(FT_Memory memory);
  bool take(long size);
  static void* allocate(FT_Memory memory, long size);
  static void release(FT_Memory memory, void* block);
  static void* reallocate(FT_Memory memory, long, long new_size, void* block);

  FT_MemoryRec_ record_;
  std::size_t budget_;
  std::size_t used_ = 0;
};

}  // namespace fontprep

#endif
