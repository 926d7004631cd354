/*
 * Turns match settings and pictures into fixed-size byte messages and reads them back, and
 * condenses the running duel into one number for comparison. Decoding checks version and length
 * before reading any field, then checks the values, and hands out a result only when all of them
 * pass. The checksum feeds state into a running hash in a fixed order, so the order of its calls
 * is as much a part of the agreement as the values.
 */
#include "game/versus/NetMatch.hpp"

#include <fmt/format.h>

#include <bit>
#include <cmath>

#include "engine/core/Assert.hpp"
#include "engine/core/Random.hpp"
#include "engine/physics/Rigidbody2D.hpp"
#include "engine/pool/ObjectPool.hpp"
#include "engine/store/Stores.hpp"
#include "game/art/CharacterArt.hpp"
#include "game/match/Circle.hpp"
#include "game/match/LogicManager.hpp"
#include "game/shell/DataManager.hpp"
#include "game/versus/LogicManager_CPU.hpp"

namespace mergeduel {

namespace {
// 1 + 8 + 1 + 16 = 26 bytes. Encode, the offsets in Decode and this sum describe one layout and
// must change together, along with kVersion.
constexpr std::size_t kBytes = 1 + 8 + 1 + 4 * 4;
constexpr std::size_t kPictureBytes = 3;

// Shifting the bit pattern fixes the byte order whatever the machine: 1.0 is 0x3F800000 and goes
// out as 00 00 80 3F.
void PutFloat(std::vector<std::uint8_t>& out, float v) {
  const auto bits = std::bit_cast<std::uint32_t>(v);
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(bits >> (8 * i)));
}

// Reads four bytes from `at` without a bounds check; the caller must have checked the length
// first.
float GetFloat(std::span<const std::uint8_t> bytes, std::size_t at) {
  std::uint32_t bits = 0;
  for (std::size_t i = 0; i < 4; ++i) bits |= static_cast<std::uint32_t>(bytes[at + i]) << (8 * i);
  return std::bit_cast<float>(bits);
}

// Each byte is mixed in by xor and then multiplication, so the same values in another order give
// another number.
class Fnv {
 public:
  void Bytes(const void* data, std::size_t n) {
    const auto* p = static_cast<const std::uint8_t*>(data);
    for (std::size_t i = 0; i < n; ++i) {
      hash_ ^= p[i];
      hash_ *= 0x100000001B3ull;
    }
  }
  // Every integer, flags included, is widened to eight bytes and hashed as it lies in memory, so
  // two machines must share a byte order to agree.
  void Int(std::int64_t v) { Bytes(&v, sizeof v); }
  // Hashes the exact bits with no tolerance: a difference in the last digit shows, and 0.0 and
  // -0.0 count as different.
  void Float(float v) {
    const auto bits = std::bit_cast<std::uint32_t>(v);
    Bytes(&bits, sizeof bits);
  }
  void Vec(eng::Vec2 v) {
    Float(v.x);
    Float(v.y);
  }
  std::uint64_t value() const { return hash_; }

 private:
  std::uint64_t hash_ = 0xCBF29CE484222325ull;
};
}  // namespace

std::vector<std::uint8_t> NetMatch::Encode() const {
  std::vector<std::uint8_t> out;
  out.reserve(kBytes);
  out.push_back(kVersion);
  for (int i = 0; i < 8; ++i) out.push_back(static_cast<std::uint8_t>(seed >> (8 * i)));
  out.push_back(static_cast<std::uint8_t>(rules.merge));
  for (const float v : {rules.friction, rules.bounce, rules.speed, rules.weight}) PutFloat(out, v);
  return out;
}

std::optional<NetMatch> NetMatch::Decode(std::span<const std::uint8_t> bytes, std::string& why) {
  // The version is tested before the length, so a message from another version is reported as such
  // even when its size differs too.
  if (bytes.empty() || bytes[0] != kVersion) {
    why = bytes.empty() ? "no match settings" : fmt::format("match settings of version {}", bytes[0]);
    return std::nullopt;
  }
  if (bytes.size() != kBytes) {
    why = fmt::format("match settings of {} bytes (this game reads {})", bytes.size(), kBytes);
    return std::nullopt;
  }
  NetMatch m;
  for (std::size_t i = 0; i < 8; ++i) m.seed |= static_cast<std::uint64_t>(bytes[1 + i]) << (8 * i);
  m.rules.merge = bytes[9];
  m.rules.friction = GetFloat(bytes, 10);
  m.rules.bounce = GetFloat(bytes, 14);
  m.rules.speed = GetFloat(bytes, 18);
  m.rules.weight = GetFloat(bytes, 22);
  if (m.rules.merge < GameSettings::kMergeMin || m.rules.merge > GameSettings::kMergeMax) {
    why = fmt::format("merge rule {}", m.rules.merge);
    return std::nullopt;
  }
  for (const float v : {m.rules.friction, m.rules.bounce, m.rules.speed, m.rules.weight}) {
    // Written as a negated range test so that NaN, for which both comparisons are false, is
    // refused as well.
    if (!(v >= 0.0f && v <= 1.0f)) {
      why = fmt::format("a slider at {}", v);
      return std::nullopt;
    }
  }
  return m;
}

NetPicture NetPicture::Stored() {
  const NetPicture p{eng::Stores::Save().GetInt("ProfileImageName", 0),
                     eng::Stores::Save().GetInt("ProfileImageNb", 0)};
  // A save from elsewhere may name anything; the plain first picture stands in for one the game lacks.
  const bool drawn = p.character >= 0 && p.character < kCharacterCount && p.variant >= 0 && p.variant < kVariantCount;
  return drawn ? p : NetPicture{};
}

std::vector<std::uint8_t> NetPicture::Encode() const {
  // The range check also guards the casts below, which would otherwise cut a negative or large
  // number down to some other byte.
  MD_ASSERT(character >= 0 && character < kCharacterCount && variant >= 0 && variant < kVariantCount,
            "a picture sent is one the game draws");
  return {kVersion, static_cast<std::uint8_t>(character), static_cast<std::uint8_t>(variant)};
}

std::optional<NetPicture> NetPicture::Decode(std::span<const std::uint8_t> bytes, std::string& why) {
  if (bytes.size() != kPictureBytes || bytes[0] != kVersion) {
    why = bytes.empty() ? "no picture" : fmt::format("a picture of {} bytes, version {}", bytes.size(), bytes[0]);
    return std::nullopt;
  }
  // The bytes are unsigned, so the upper bounds are enough here.
  if (bytes[1] >= kCharacterCount || bytes[2] >= kVariantCount) {
    why = fmt::format("picture {} variant {}, which this game does not draw", bytes[1], bytes[2]);
    return std::nullopt;
  }
  return NetPicture{bytes[1], bytes[2]};
}

// Reads state without changing it, so taking a checksum does not disturb the match. Both machines
// must take it at the same step, since the clocks and random state move on as play continues.
std::uint64_t MatchChecksum() {
  Fnv sum;
  for (const std::uint32_t word : eng::Random::Generator().state()) sum.Int(word);
  if (const DataManager* data = DataManager::Instance()) sum.Int(data->seed);
  LogicManager* lm = LogicManager::Instance();
  // Without a match controller the number covers just the random state and, if there is a data
  // manager, its seed.
  if (!lm) return sum.value();
  sum.Int(lm->IsEndGame);
  sum.Int(lm->IsPause);
  sum.Int(lm->LastPieceId());
  for (const bool isPlayer : {true, false}) {
    const BoardSide& side = lm->boardSide(isPlayer);
    sum.Int(side.level.SizeDownUpgrade);
    sum.Int(side.level.LvExpansion);
    sum.Int(side.level.HighCircle);
    sum.Int(side.interaction);
    sum.Float(side.aimX);
  }
  if (lm->circlePool) {
    // Pieces are hashed in the order the pool visits them, so equal boards whose pools are ordered
    // differently give different numbers.
    lm->circlePool->ForEachActive("Circle", [&](eng::GameObject& g) {
      const Circle* c = g.GetComponent<Circle>();
      if (!c) return;
      sum.Int(c->Isplayer);
      sum.Int(c->GetLv());
      sum.Float(c->size);
      sum.Float(c->overTime);
      sum.Vec(g.transform().position());
      sum.Vec(g.transform().localScale());
      if (c->rb) {
        sum.Vec(c->rb->velocity());
        sum.Float(c->rb->angularVelocity());
        sum.Float(c->rb->rotation());
      }
    });
  }
  if (const LogicManager_CPU* cpu = LogicManager_CPU::Instance()) {
    for (const bool isPlayer : {true, false}) {
      const Side& side = cpu->sideOf(isPlayer);
      sum.Int(side.penalty.Ceiling);
      sum.Int(side.penalty.Size);
      sum.Float(side.attack);
      sum.Float(side.defence);
      sum.Int(side.atk);
      sum.Int(side.def);
      sum.Float(side.combo.Combo);
      sum.Float(side.combo.ComboTime);
      sum.Float(side.ceilingLerp);
    }
    sum.Float(cpu->countdown());
    sum.Float(cpu->expansionCountdown());
  }
  return sum.value();
}

}  // namespace mergeduel
