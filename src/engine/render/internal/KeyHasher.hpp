#pragma once
// Folds values into one 64-bit key (FNV-1a over their bytes), for telling whether something drawn changed.

#include <bit>
#include <cstdint>

namespace eng {

class KeyHasher {
 public:
  KeyHasher& Add(std::uint64_t v) {
    for (int i = 0; i < 8; ++i) {
      h_ ^= (v >> (8 * i)) & 0xFFu;
      h_ *= 0x100000001B3ull;
    }
    return *this;
  }
  KeyHasher& Add(float v) { return Add(static_cast<std::uint64_t>(std::bit_cast<std::uint32_t>(v))); }
  KeyHasher& Add(int v) { return Add(static_cast<std::uint64_t>(static_cast<std::uint32_t>(v))); }
  KeyHasher& Add(const void* p) { return Add(static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(p))); }
  std::uint64_t value() const { return h_; }

 private:
  std::uint64_t h_ = 0xCBF29CE484222325ull;
};

}  // namespace eng
