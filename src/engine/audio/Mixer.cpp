/*
 * Turns the playing sounds and music into interleaved stereo, one frame at a time. Play and
 * PlayMusic only fill slots with a buffer pointer and a position; Mix does the reading, moves the
 * positions on and clears what has ended. A null buffer pointer marks a slot as free throughout.
 */
#include "engine/audio/Mixer.hpp"

#include <algorithm>

namespace eng {

void Mixer::Play(const SoundBuffer* buffer, float volume) {
  if (!buffer || buffer->frames() == 0) return;
  Voice* slot = nullptr;
  for (Voice& v : voices_) {
    if (!v.buffer) {
      slot = &v;
      break;
    }
  }
  if (!slot) {
    // Order numbers rise with each Play, so the smallest one belongs to the voice that started
    // first.
    slot = &*std::min_element(voices_.begin(), voices_.end(),
                              [](const Voice& a, const Voice& b) { return a.order < b.order; });
  }
  // NaN and negative volumes play silently rather than poisoning the mix.
  *slot = Voice{buffer, 0, Unit(volume), nextOrder_++};
}

void Mixer::PlayMusic(const SoundBuffer* buffer) {
  // Whatever was already fading out is cut; the track that was playing takes its place.
  if (music_.buffer) fading_ = music_;
  music_ = Track{};
  if (buffer && buffer->frames() > 0) music_ = Track{buffer, 0, 0.0f};
}

int Mixer::activeVoices() const {
  return static_cast<int>(std::count_if(voices_.begin(), voices_.end(), [](const Voice& v) { return v.buffer; }));
}

void Mixer::Clear() {
  voices_ = {};
  music_ = Track{};
  fading_ = Track{};
}

void Mixer::Read(const SoundBuffer& b, std::size_t frame, float& l, float& r) {
  if (b.channels == 2) {
    l = b.samples[frame * 2];
    r = b.samples[frame * 2 + 1];
  } else {
    l = r = b.samples[frame * static_cast<std::size_t>(b.channels)];
  }
}

void Mixer::Mix(std::span<float> out) {
  const std::size_t frames = out.size() / 2;
  // 0.25 s at 48000 frames per second is 12000 frames, so a full fade moves the gain by 1/12000
  // per frame.
  constexpr float kFadeStep = 1.0f / (kFadeSeconds * kAudioRate);
  for (std::size_t i = 0; i < frames; ++i) {
    float l = 0.0f, r = 0.0f, sl = 0.0f, sr = 0.0f;
    for (Voice& v : voices_) {
      if (!v.buffer) continue;
      Read(*v.buffer, v.pos, sl, sr);
      l += sl * v.volume;
      r += sr * v.volume;
      // Freeing the slot on its last frame keeps pos below frames() for the next Read, which does
      // no bounds check. Play turns empty buffers away for the same reason.
      if (++v.pos >= v.buffer->frames()) v = Voice{};
    }
    l *= effectsVolume_;
    r *= effectsVolume_;
    for (Track* t : {&music_, &fading_}) {
      if (!t->buffer) continue;
      if (t == &music_) {
        t->gain = std::min(1.0f, t->gain + kFadeStep);
      } else {
        t->gain -= kFadeStep;
        // The fade starts from the gain the track had reached: one replaced at 0.5 is gone after
        // about 6000 frames.
        if (t->gain <= 0.0f) {
          *t = Track{};
          continue;
        }
      }
      Read(*t->buffer, t->pos, sl, sr);
      const float g = t->gain * musicVolume_;
      l += sl * g;
      r += sr * g;
      if (++t->pos >= t->buffer->frames()) t->pos = 0;
    }
    if (muted_) l = r = 0.0f;
    out[2 * i] = std::clamp(l, -1.0f, 1.0f);
    out[2 * i + 1] = std::clamp(r, -1.0f, 1.0f);
  }
  if (out.size() % 2) out.back() = 0.0f;
}

}  // namespace eng
