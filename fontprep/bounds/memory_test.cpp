// Tests of FreeType's memory budget: what it gives, what it refuses, and
// what freeing and moving a block give back.
#include "memory.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// The budget's allocator, called as FreeType calls it.
struct Allocator {
  fontprep::Memory memory;
  explicit Allocator(std::size_t budget) : memory(budget) {}
  void* allocate(long size) { return memory.get()->alloc(memory.get(), size); }
  void release(void* block) { memory.get()->free(memory.get(), block); }
  void* reallocate(void* block, long size) {
    return memory.get()->realloc(memory.get(), 0, size, block);
  }
};

TEST(Memory, GivesItsBudgetToTheByteAndNoMore) {
  Allocator budget(100);
  void* most = budget.allocate(100);
  ASSERT_NE(most, nullptr) << "the whole budget";
  EXPECT_EQ(budget.allocate(1), nullptr) << "a byte past it";
  budget.release(most);
  void* first = budget.allocate(60);
  ASSERT_NE(first, nullptr) << "freed bytes are given again";
  EXPECT_EQ(budget.allocate(41), nullptr);
  void* second = budget.allocate(40);
  EXPECT_NE(second, nullptr);
  EXPECT_EQ(budget.allocate(-1), nullptr) << "a negative size";
  budget.release(first);
  budget.release(second);
  budget.release(nullptr);
  void* again = budget.allocate(100);
  EXPECT_NE(again, nullptr) << "nothing held after all is freed";
  budget.release(again);
}

TEST(Memory, MovingABlockKeepsItsBytesAndCountsOnlyTheNewSize) {
  Allocator budget(100);
  char* block = static_cast<char*>(budget.allocate(10));
  ASSERT_NE(block, nullptr);
  std::memcpy(block, "0123456789", 10);
  // Growing past the budget fails, however the block is moved, and keeps it.
  EXPECT_EQ(budget.reallocate(block, 101), nullptr);
  EXPECT_EQ(std::memcmp(block, "0123456789", 10), 0);
  char* grown = static_cast<char*>(budget.reallocate(block, 90));
  ASSERT_NE(grown, nullptr);
  EXPECT_EQ(std::memcmp(grown, "0123456789", 10), 0);
  EXPECT_EQ(budget.allocate(11), nullptr) << "the old block's bytes were given back";
  char* shrunk = static_cast<char*>(budget.reallocate(grown, 4));
  ASSERT_NE(shrunk, nullptr);
  EXPECT_EQ(std::memcmp(shrunk, "0123", 4), 0);
  void* other = budget.reallocate(nullptr, 96);
  EXPECT_NE(other, nullptr) << "moving no block allocates one";
  budget.release(shrunk);
  budget.release(other);
}

}  // namespace
