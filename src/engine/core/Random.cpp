/*
 * Expands a 64-bit seed into four 32-bit words and steps them with xors, shifts and rotations.
 * Integer and real draws alike go through NextU32, so results depend on the order and number of
 * earlier calls. Generator hands out one shared instance without locking.
 */
#include "engine/core/Random.hpp"

namespace eng {
namespace {
std::uint64_t SplitMix64(std::uint64_t& x) {
  std::uint64_t z = (x += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}
// k must be 1 to 31: at 0 the right shift would be by 32, which is undefined.
constexpr std::uint32_t Rotl(std::uint32_t x, int k) { return (x << k) | (x >> (32 - k)); }
}  // namespace

void Rng::Seed(std::uint64_t seed) {
  std::uint64_t x = seed;
  const std::uint64_t a = SplitMix64(x);
  const std::uint64_t b = SplitMix64(x);
  s_[0] = static_cast<std::uint32_t>(a);
  s_[1] = static_cast<std::uint32_t>(a >> 32);
  s_[2] = static_cast<std::uint32_t>(b);
  s_[3] = static_cast<std::uint32_t>(b >> 32);
  // Four zero words step to themselves, so every draw would be 0.
  if ((s_[0] | s_[1] | s_[2] | s_[3]) == 0) s_[0] = 1;
}

std::uint32_t Rng::NextU32() {
  const std::uint32_t result = Rotl(s_[1] * 5, 7) * 9;
  const std::uint32_t t = s_[1] << 9;
  s_[2] ^= s_[0];
  s_[3] ^= s_[1];
  s_[1] ^= s_[2];
  s_[0] ^= s_[3];
  s_[2] ^= t;
  s_[3] = Rotl(s_[3], 11);
  return result;
}

int Rng::Range(int min, int maxExclusive) {
  if (maxExclusive <= min) return min;
  const std::uint32_t span = static_cast<std::uint32_t>(static_cast<std::int64_t>(maxExclusive) - min);
  // Rejection keeps the draw exactly uniform.
  const std::uint32_t limit = UINT32_MAX - (UINT32_MAX % span);
  // With span 10, limit is 4294967290; the few values from there up would favour low remainders.
  std::uint32_t r = NextU32();
  while (r >= limit) r = NextU32();
  return static_cast<int>(static_cast<std::int64_t>(min) + (r % span));
}

float Rng::Value01() {
  // 24 bits over 2^24 - 1 so that both 0 and 1 can come out.
  return static_cast<float>(NextU32() >> 8) / 16777215.0f;
}

float Rng::Range(float min, float max) { return min + (max - min) * Value01(); }

namespace Random {
Rng& Generator() {
  static Rng rng;
  return rng;
}
}  // namespace Random

}  // namespace eng
