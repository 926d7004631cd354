#pragma once
// Portable random numbers: the same seed gives the same draws on every standard library, because both the
// generator (xoshiro128**) and the mapping to ranges are our own.

#include <cstdint>

namespace eng {

class Rng {
 public:
  explicit Rng(std::uint64_t seed = 0x9E3779B97F4A7C15ull) { Seed(seed); }

  void Seed(std::uint64_t seed);
  std::uint32_t NextU32();

  // Uniform integer in [min, maxExclusive); min when the range is empty.
  int Range(int min, int maxExclusive);
  // Uniform real in [min, max], both bounds included.
  float Range(float min, float max);
  // Uniform real in [0, 1].
  float Value01();
  // The generator's whole state, for a checksum of a match that two machines compare.
  const std::uint32_t (&state() const)[4] { return s_; }

 private:
  std::uint32_t s_[4]{};
};

// The engine's shared generator, seeded from --seed (or at random) when the engine starts.
namespace Random {
Rng& Generator();
inline int Range(int min, int maxExclusive) { return Generator().Range(min, maxExclusive); }
inline float Range(float min, float max) { return Generator().Range(min, max); }
inline float Value() { return Generator().Value01(); }
}  // namespace Random

}  // namespace eng
