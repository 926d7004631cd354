#pragma once
// A burst of soft round dots, simulated on the CPU in world space. Play() emits `count` particles at once
// from the object's position; sizes, speeds and the emission radius follow the object's scale, so a spawner
// that scales the object up gets a bigger burst. Draws come from their own generator, seeded from the
// engine's seed: the same seed gives the same bursts, and effects never shift the game's own draws.

#include <algorithm>
#include <cstdint>
#include <vector>

#include "engine/render/Drawable.hpp"

namespace eng {

class ParticleSystem : public WorldDrawable {
 public:
  int count = 24;
  float lifetimeMin = 0.45f, lifetimeMax = 0.8f;    // seconds
  float speedMin = 1.5f, speedMax = 4.0f;           // world units per second
  float startSizeMin = 0.12f, startSizeMax = 0.3f;  // world units (diameter)
  float endSizeFactor = 0.2f;                       // size at death relative to the start size
  float emitRadius = 0.1f;                          // spawn within this distance of the centre
  float directionDegrees = 0.0f;                    // centre of the emission cone (0 = +x, 90 = +y, down)
  float spreadDegrees = 360.0f;                     // width of the cone
  Vec2 gravity{0.0f, 4.0f};                         // world units/s², +y is down
  float damping = 2.0f;                             // velocity loss per second, for a snappy pop
  Color startColor = Color::White();
  Color endColor = Color::White().WithAlpha(0.0f);
  bool additive = false;
  bool unscaledTime = false;
  bool playOnEnable = false;

  void Play();
  // Stops emitting; live particles fade out on their own.
  void Stop();
  void Clear();
  // Makes room for `particles` live particles ahead, so that playing needs no heap.
  void Reserve(int particles) { particles_.reserve(static_cast<std::size_t>(std::max(0, particles))); }
  bool isPlaying() const { return playing_; }
  int particleCount() const { return static_cast<int>(particles_.size()); }

  void OnEnable() override;
  void OnDisable() override;
  void Update() override;
  void DrawWorld(Renderer& renderer, const Camera& camera) override;

  struct Particle {
    Vec2 position;
    Vec2 velocity;
    float age = 0.0f;
    float lifetime = 1.0f;
    float size = 0.2f;
  };
  const std::vector<Particle>& particles() const { return particles_; }

 private:
  std::vector<Particle> particles_;
  bool playing_ = false;
};

}  // namespace eng
