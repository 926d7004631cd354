/*
 * Emits, moves and draws bursts of dots. Play appends a whole burst to particles_, Update ages and
 * moves the particles and erases the expired ones, and DrawWorld turns what is left into textured
 * squares. Every system shares one random generator, so the order in which they play affects what
 * each gets.
 */
#include "engine/render/ParticleSystem.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.hpp"
#include "engine/core/Random.hpp"
#include "engine/render/Camera.hpp"
#include "engine/render/Renderer.hpp"

namespace eng {

namespace {

// Effects draw from their own stream so that how many particles a burst has never shifts the game's draws.
Rng& EffectRng() {
  static Rng rng;
  static const Engine* engine = nullptr;
  static std::uint64_t seed = 0;
  static std::uint64_t lastFrame = 0;
  Engine* now = Engine::TryGet();
  const std::uint64_t frame = now ? now->time().frameCount : 0;
  // Reseeds for another engine, a changed seed, or a frame count that went back.
  if (now && (now != engine || now->seed() != seed || frame < lastFrame)) {
    engine = now;
    seed = now->seed();
    rng.Seed(seed ^ 0xD1B54A32D192ED03ull);
  }
  lastFrame = frame;
  return rng;
}

// Averages the axes without their signs, so a mirrored object still gets a positive scale: (2, -4)
// gives 3.
float Scale(const Transform& t) {
  const Vec2 s = t.lossyScale();
  return 0.5f * (std::fabs(s.x) + std::fabs(s.y));
}

}  // namespace

void ParticleSystem::Play() {
  Rng& rng = EffectRng();
  const float s = Scale(transform());
  const Vec2 origin = transform().position();
  particles_.reserve(particles_.size() + static_cast<std::size_t>(std::max(0, count)));
  for (int i = 0; i < count; ++i) {
    Particle p;
    // Direction 90 with spread 60 gives angles from 60 to 120 degrees.
    const float angle = (directionDegrees + rng.Range(-0.5f, 0.5f) * spreadDegrees) * kDegToRad;
    const Vec2 dir{std::cos(angle), std::sin(angle)};
    // The square root spreads starts evenly over the area; without it they would crowd the centre.
    // A draw of 0.25 lands at half the radius, which encloses a quarter of the disc.
    const float r = emitRadius * std::sqrt(rng.Value01()) * s;
    p.position = origin + dir * r;
    p.velocity = dir * (rng.Range(speedMin, speedMax) * s);
    // The lower bound also keeps DrawWorld from dividing by a zero lifetime.
    p.lifetime = std::max(0.01f, rng.Range(lifetimeMin, lifetimeMax));
    p.size = rng.Range(startSizeMin, startSizeMax) * s;
    particles_.push_back(p);
  }
  playing_ = true;
}

void ParticleSystem::Stop() { playing_ = false; }

void ParticleSystem::Clear() { particles_.clear(); }

void ParticleSystem::OnEnable() {
  if (playOnEnable) Play();
}

void ParticleSystem::OnDisable() {
  particles_.clear();
  playing_ = false;
}

void ParticleSystem::Update() {
  const float dt = unscaledTime ? Time::unscaledDeltaTime() : Time::deltaTime();
  // With time stopped, the particles stay frozen and the system still counts as playing.
  if (dt <= 0.0f || particles_.empty()) {
    if (particles_.empty()) playing_ = false;
    return;
  }
  const Vec2 g = gravity * Scale(transform());
  // Clamped so that a long frame stops a particle instead of reversing it: damping 2 reaches zero
  // at a step of 0.5 seconds.
  const float keep = std::max(0.0f, 1.0f - damping * dt);
  for (Particle& p : particles_) {
    p.age += dt;
    p.velocity = p.velocity * keep + g * dt;
    p.position += p.velocity * dt;
  }
  std::erase_if(particles_, [](const Particle& p) { return p.age >= p.lifetime; });
  if (particles_.empty()) playing_ = false;
}

void ParticleSystem::DrawWorld(Renderer& renderer, const Camera& camera) {
  if (particles_.empty()) return;
  auto dot = Renderer::SoftDotTexture();
  const float ppu = camera.pixelsPerUnit();
  const BlendMode blend = additive ? BlendMode::Additive : BlendMode::Alpha;
  for (const Particle& p : particles_) {
    const float t = Clamp01(p.age / p.lifetime);
    const float eased = 1.0f - (1.0f - t) * (1.0f - t);  // shrink fast at first, settle at the end
    // Halfway through life eased is 0.75, so an endSizeFactor of 0.2 leaves 0.4 of the start size.
    // The colour follows the plain t instead.
    const float size = Lerp(p.size, p.size * endSizeFactor, eased) * ppu;
    if (size <= 0.25f) continue;
    const Vec2 c = camera.WorldToScreenPoint(p.position);
    renderer.DrawTexture(*dot, SDL_FRect{c.x - size * 0.5f, c.y - size * 0.5f, size, size},
                         Lerp(startColor, endColor, t), 0.0f, nullptr, SDL_FLIP_NONE, blend);
  }
}

}  // namespace eng
