/*
 * Builds the game's one-shot sounds and its two looping themes as sample buffers and hands them
 * out by name. Small helpers fill in notes, filters and envelopes; a maker mixes such notes into
 * one buffer, applies effects where it has them, and normalises last. One-shots start from an
 * empty buffer that takes its length from the notes, while a theme starts from a buffer of the
 * exact loop length and wraps what runs past its end. A table ties each sound name to its maker,
 * and the bank is filled by walking the name lists and looking each name up. There is no shared
 * mutable state and no caching, so asking for a name again synthesizes it again.
 */
#include "game/sound/GameSounds.hpp"

#include <array>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace mergeduel {

// Each maker builds a short buffer from a few notes on the engine's synthesizer; levels are set by
// normalising. Everything is seeded, so the same build always makes the same samples.

namespace {
using namespace eng::synth;
using eng::kAudioRate;
using eng::SoundBuffer;

// These names must match the comparisons in SynthesizePlaylist: a name added here without a branch
// there would still enter the bank, but with an empty buffer.
constexpr std::array<std::string_view, 2> kPlaylists = {"Shop", "ST"};

// Fields are set by name, so the call sites can stay on one line without depending on the order in
// which Envelope declares its members.
Envelope Env(float a, float d, float s, float r) {
  Envelope e;
  e.attack = a;
  e.decay = d;
  e.sustain = s;
  e.release = r;
  return e;
}

// Start and hold are in seconds; the songs convert from beats before calling. Duty, filter, pan,
// seed, pitch glide and vibrato keep the defaults of Note, and a maker changes them on the
// returned copy before passing it to AddNote, since a change made afterwards would not be heard.
Note Tone(Wave wave, float start, float hold, float freq, float gain, Envelope env) {
  Note n;
  n.wave = wave;
  n.start = start;
  n.hold = hold;
  n.freq = freq;
  n.gain = gain;
  n.env = env;
  return n;
}

// A cutoffEnd of 0 is what callers pass when the cutoff should stay put; any other value is where
// it travels to, as in the last note of Lost, which closes from 1300 to 600 Hz.
Filter Filt(FilterType type, float cutoff, float cutoffEnd = 0.0f, float q = 0.707f) {
  Filter f;
  f.type = type;
  f.cutoff = cutoff;
  f.cutoffEnd = cutoffEnd;
  f.q = q;
  return f;
}

// Two short pulses seven semitones apart. The second starts at 0.032 s, 4 ms after the first one's
// hold ends, so it overlaps that note's 15 ms release and the pair is heard as one click.
SoundBuffer Click() {
  SoundBuffer b = SoundBuffer::Silence(1, 0);
  Note a = Tone(Wave::Square, 0.0f, 0.028f, MidiToHz(83), 0.5f, Env(0.001f, 0.02f, 0.6f, 0.015f));
  a.duty = 0.25f;
  AddNote(b, a);
  Note c = Tone(Wave::Square, 0.032f, 0.04f, MidiToHz(90), 0.45f, Env(0.001f, 0.03f, 0.5f, 0.03f));
  c.duty = 0.25f;
  AddNote(b, c);
  Normalize(b, 0.6f);
  return b;
}

// A soft chime: a sine with two quieter overtones that fade sooner.
void Chime(SoundBuffer& b, float start, float freq, float gain, float decay) {
  const float partials[][2] = {{1.0f, 1.0f}, {2.0f, 0.28f}, {3.0f, 0.08f}};
  for (const auto& p : partials) {
    // Dividing by the frequency ratio is what makes the overtones fade sooner: a decay of 0.32 s
    // becomes 0.16 s for the second partial and about 0.107 s for the third. The same value is
    // used as the hold, and the sustain is 0, so the tone has died away by the time it is
    // released.
    const float d = decay / p[0];
    AddNote(b, Tone(Wave::Sine, start, d, freq * p[0], gain * p[1], Env(0.004f, d, 0.0f, 0.12f)));
  }
}

SoundBuffer Drop() {
  SoundBuffer b = SoundBuffer::Silence(1, 0);
  Chime(b, 0.0f, MidiToHz(76), 0.5f, 0.32f);
  Chime(b, 0.09f, MidiToHz(83), 0.45f, 0.38f);
  // The extra 0.2 s must be added before the echo, so that the repeats have room to ring out after
  // the last chime. Normalising comes after both, because the echo changes the peak level.
  Pad(b, 0.2f);
  Echo(b, 0.11f, 0.3f, 0.22f);
  Normalize(b, 0.65f);
  return b;
}

// Four notes fall by semitones at 0.2 s intervals. The first three hold for 0.17 s and release
// over 0.09 s, so each runs slightly into the next and the line sounds connected.
SoundBuffer Lost() {
  SoundBuffer b = SoundBuffer::Silence(1, 0);
  const float notes[] = {67, 66, 65, 64};
  for (int i = 0; i < 4; ++i) {
    const bool last = i == 3;
    const float start = 0.2f * static_cast<float>(i);
    const float hold = last ? 0.45f : 0.17f;
    const float f = MidiToHz(notes[i]);
    Note brass = Tone(Wave::Saw, start, hold, f, 0.35f, Env(0.03f, 0.1f, 0.8f, 0.09f));
    brass.filter = Filt(FilterType::LowPass, 1300.0f, last ? 600.0f : 0.0f);
    Note body = Tone(Wave::Sine, start, hold, f, 0.4f, Env(0.03f, 0.1f, 0.8f, 0.09f));
    if (last) {
      // Both layers get the same bend and vibrato. If only one moved, the two would drift apart in
      // pitch and beat against each other. The bend ends 0.6 of a semitone down, which works
      // because MidiToHz takes fractional notes.
      for (Note* n : {&brass, &body}) {
        n->freqEnd = MidiToHz(notes[i] - 0.6f);
        n->vibratoHz = 5.5f;
        n->vibratoSemitones = 0.3f;
      }
    }
    AddNote(b, brass);
    AddNote(b, body);
  }
  Normalize(b, 0.7f);
  return b;
}

SoundBuffer Pop() {
  SoundBuffer b = SoundBuffer::Silence(1, 0);
  Note main = Tone(Wave::Sine, 0.0f, 0.03f, 380.0f, 0.8f, Env(0.001f, 0.05f, 0.0f, 0.04f));
  main.freqEnd = 1100.0f;
  main.sweep = 0.035f;
  AddNote(b, main);
  // The second blip enters at 0.035 s, the same figure as the first one's sweep, and rises from a
  // lower pitch than the first has reached, so two separate bubbles are heard instead of one long
  // glide.
  Note bubble = Tone(Wave::Sine, 0.035f, 0.02f, 620.0f, 0.4f, Env(0.001f, 0.03f, 0.0f, 0.03f));
  bubble.freqEnd = 1500.0f;
  AddNote(b, bubble);
  Note click = Tone(Wave::Noise, 0.0f, 0.004f, 0.0f, 0.3f, Env(0.0005f, 0.004f, 0.5f, 0.008f));
  click.filter = Filt(FilterType::BandPass, 2500.0f, 0.0f, 1.5f);
  AddNote(b, click);
  Normalize(b, 0.75f);
  return b;
}

SoundBuffer Powerup() {
  SoundBuffer b = SoundBuffer::Silence(1, 0);
  // A major arpeggio climbing through two octaves. The array, the loop bound of 6 and the test for
  // index 5 belong together; changing the number of notes means changing all three.
  const float notes[] = {72, 76, 79, 84, 88, 91};
  for (int i = 0; i < 6; ++i) {
    const bool last = i == 5;
    const float start = 0.055f * static_cast<float>(i);
    const float hold = last ? 0.25f : 0.05f;
    const float f = MidiToHz(notes[i]);
    Note sq = Tone(Wave::Square, start, hold, f, 0.3f, Env(0.002f, 0.06f, 0.6f, 0.06f));
    sq.duty = 0.25f;
    Note tri = Tone(Wave::Triangle, start, hold, f, 0.3f, Env(0.002f, 0.06f, 0.6f, 0.06f));
    if (last) {
      sq.vibratoHz = tri.vibratoHz = 7.0f;
      sq.vibratoSemitones = tri.vibratoSemitones = 0.25f;
    }
    AddNote(b, sq);
    AddNote(b, tri);
  }
  Pad(b, 0.2f);
  Echo(b, 0.075f, 0.25f, 0.3f);
  Normalize(b, 0.6f);
  return b;
}

SoundBuffer Beep() {
  SoundBuffer b = SoundBuffer::Silence(1, 0);
  // Two pulses: the first holds until 0.07 s and releases for 12 ms, which leaves about 38 ms of
  // silence before the second at 0.12 s.
  for (float start : {0.0f, 0.12f}) {
    AddNote(b, Tone(Wave::Sine, start, 0.07f, MidiToHz(93), 0.6f, Env(0.002f, 0.02f, 0.9f, 0.012f)));
    Note edge = Tone(Wave::Square, start, 0.07f, MidiToHz(93), 0.15f, Env(0.002f, 0.02f, 0.9f, 0.012f));
    // MIDI 93 is 1760 Hz, so a 3000 Hz low-pass keeps the fundamental and weakens the square's
    // next harmonic at 5280 Hz. The layer adds a little edge without turning harsh.
    edge.filter = Filt(FilterType::LowPass, 3000.0f);
    AddNote(b, edge);
  }
  Pad(b, 0.02f);
  Normalize(b, 0.6f);
  return b;
}

// Four layers start together: a falling sine for the weight, a lower triangle under it, a
// darkening noise thud and a very short high click for the contact. The two noise layers have
// different seeds so that they are not the same noise filtered twice.
SoundBuffer Hammer() {
  SoundBuffer b = SoundBuffer::Silence(1, 0);
  Note body = Tone(Wave::Sine, 0.0f, 0.35f, 140.0f, 0.9f, Env(0.001f, 0.45f, 0.0f, 0.2f));
  body.freqEnd = 42.0f;
  body.sweep = 0.3f;
  AddNote(b, body);
  Note sub = Tone(Wave::Triangle, 0.0f, 0.35f, 70.0f, 0.4f, Env(0.001f, 0.45f, 0.0f, 0.2f));
  sub.freqEnd = 38.0f;
  sub.sweep = 0.3f;
  AddNote(b, sub);
  Note thud = Tone(Wave::Noise, 0.0f, 0.06f, 0.0f, 0.6f, Env(0.001f, 0.08f, 0.0f, 0.1f));
  thud.filter = Filt(FilterType::LowPass, 1200.0f, 150.0f);
  thud.seed = 7;
  AddNote(b, thud);
  Note click = Tone(Wave::Noise, 0.0f, 0.003f, 0.0f, 0.25f, Env(0.0005f, 0.003f, 0.5f, 0.01f));
  click.filter = Filt(FilterType::HighPass, 3000.0f);
  click.seed = 11;
  AddNote(b, click);
  // Saturation bends the finished mix, so it also binds the layers together, and it changes the
  // level; normalising has to follow it for the 0.85 to hold.
  Saturate(b, 1.5f);
  Normalize(b, 0.85f);
  return b;
}

SoundBuffer Crunch() {
  SoundBuffer b = SoundBuffer::Silence(1, 0);
  // Noise held at a few kHz sounds bit-crushed, which reads as breaking.
  Note grit = Tone(Wave::Noise, 0.0f, 0.25f, 6000.0f, 0.6f, Env(0.001f, 0.2f, 0.2f, 0.2f));
  grit.filter = Filt(FilterType::BandPass, 2500.0f, 500.0f, 0.9f);
  grit.seed = 3;
  AddNote(b, grit);
  Note body = Tone(Wave::Square, 0.0f, 0.2f, 110.0f, 0.5f, Env(0.001f, 0.2f, 0.1f, 0.15f));
  body.freqEnd = 45.0f;
  body.duty = 0.4f;
  body.filter = Filt(FilterType::LowPass, 900.0f);
  AddNote(b, body);
  Xorshift rng(2024);
  for (int k = 0; k < 7; ++k) {
    // Each pass draws twice from the same generator, first for the start time and then for the
    // filter cutoff. Swapping the draws, or adding one between them, changes this crack and all
    // that follow.
    const float start = 0.03f + 0.045f * static_cast<float>(k) + 0.015f * rng.Next();
    // The gain falls in equal steps, from 0.4 for the first crack to 0.4 * (1 - 6/8) = 0.1 for the
    // seventh, so the debris thins out without reaching silence.
    Note crack = Tone(Wave::Noise, start, 0.01f, 0.0f, 0.4f * (1.0f - static_cast<float>(k) / 8.0f),
                      Env(0.0005f, 0.01f, 0.5f, 0.03f));
    crack.filter = Filt(FilterType::BandPass, 3250.0f + 1750.0f * rng.Next(), 0.0f, 2.0f);
    crack.seed = 100u + static_cast<std::uint32_t>(k);
    AddNote(b, crack);
  }
  Saturate(b, 3.0f);
  Normalize(b, 0.85f);
  return b;
}

// A small bell: inharmonic partials, the higher ones dying first.
void Bell(SoundBuffer& b, float start, float freq, float gain) {
  // Each row is frequency ratio, gain and decay in seconds. The top ratio limits how high a bell
  // may be: at MIDI 100 (about 2637 Hz) it lands near 23.5 kHz, just under half of the 48000 Hz
  // rate, and one semitone more would cross that limit and risk aliasing.
  const float partials[][3] = {{1.0f, 0.5f, 0.9f}, {2.76f, 0.25f, 0.5f}, {5.4f, 0.12f, 0.3f}, {8.93f, 0.06f, 0.2f}};
  for (const auto& p : partials) {
    Note n = Tone(Wave::Sine, start, p[2], freq * p[0], gain * p[1], Env(0.001f, p[2], 0.0f, 0.2f));
    n.vibratoHz = 5.0f;
    n.vibratoSemitones = 0.05f;
    AddNote(b, n);
  }
}

// Three dry mechanical hits fill the first moments, and the bells enter only at 0.09 s and 0.16 s,
// so the ring stands clear of the clatter. The second bell is four semitones higher and quieter.
SoundBuffer Register() {
  SoundBuffer b = SoundBuffer::Silence(1, 0);
  Note ka = Tone(Wave::Noise, 0.0f, 0.015f, 0.0f, 0.5f, Env(0.0005f, 0.01f, 0.6f, 0.02f));
  ka.filter = Filt(FilterType::HighPass, 2500.0f);
  ka.seed = 5;
  AddNote(b, ka);
  Note lever = Tone(Wave::Square, 0.0f, 0.02f, 260.0f, 0.25f, Env(0.0005f, 0.02f, 0.5f, 0.02f));
  lever.freqEnd = 180.0f;
  lever.duty = 0.3f;
  AddNote(b, lever);
  Note drawer = Tone(Wave::Noise, 0.05f, 0.02f, 0.0f, 0.4f, Env(0.0005f, 0.02f, 0.5f, 0.04f));
  drawer.filter = Filt(FilterType::BandPass, 1200.0f, 0.0f, 1.2f);
  drawer.seed = 9;
  AddNote(b, drawer);
  Bell(b, 0.09f, MidiToHz(96), 1.0f);
  Bell(b, 0.16f, MidiToHz(100), 0.7f);
  Normalize(b, 0.7f);
  return b;
}

SoundBuffer Refuse() {
  SoundBuffer b = SoundBuffer::Silence(2, 0);
  const struct { float start, hold, midi; } notes[] = {{0.0f, 0.12f, 52.0f}, {0.16f, 0.16f, 47.0f}};
  for (const auto& nt : notes) {
    // The step of 2 visits only -1 and +1, and the sign sets both detune and pan. The offset of
    // 0.06 semitones each way puts the two squares 12 cents apart.
    for (int side = -1; side <= 1; side += 2) {
      // Two voices a few cents apart, one per side, make it wide.
      const float f = MidiToHz(nt.midi + 0.06f * static_cast<float>(side));
      Note sq = Tone(Wave::Square, nt.start, nt.hold, f, 0.4f, Env(0.004f, 0.08f, 0.7f, 0.06f));
      sq.filter = Filt(FilterType::LowPass, 1400.0f);
      sq.pan = 0.6f * static_cast<float>(side);
      // Ending at 97% of the starting frequency lowers the note by roughly half a semitone, which
      // adds to the sagging feel of the five-semitone drop between the two notes.
      sq.freqEnd = f * 0.97f;
      // The saw sounds an octave below the square and sits on the opposite side, closer to the
      // centre, so the low end stays less spread than the buzz above it.
      Note saw = Tone(Wave::Saw, nt.start, nt.hold, f * 0.5f, 0.25f, Env(0.004f, 0.08f, 0.7f, 0.06f));
      saw.filter = Filt(FilterType::LowPass, 900.0f);
      saw.pan = -0.3f * static_cast<float>(side);
      AddNote(b, sq);
      AddNote(b, saw);
    }
  }
  Normalize(b, 0.7f);
  return b;
}

// A whoosh of band-passed noise with a sine riding along; `up` sweeps from low to high.
SoundBuffer Zoom(bool up) {
  SoundBuffer b = SoundBuffer::Silence(2, 0);
  const float lo = 400.0f, hi = 5000.0f;
  const Envelope env = up ? Env(0.12f, 0.1f, 0.8f, 0.12f) : Env(0.03f, 0.15f, 0.7f, 0.2f);
  for (int side = -1; side <= 1; side += 2) {
    // One side sweeps 12% higher, for instance 448 to 5600 Hz against 400 to 5000 Hz. Together
    // with the separate seeds below, this keeps the two channels from carrying the same noise,
    // which would collapse to the centre.
    const float spread = side > 0 ? 1.12f : 1.0f;
    Note air = Tone(Wave::Noise, 0.0f, 0.3f, 0.0f, 0.5f, env);
    air.filter = up ? Filt(FilterType::BandPass, lo * spread, hi * spread, 2.5f)
                    : Filt(FilterType::BandPass, hi * spread, lo * spread, 2.5f);
    air.pan = 0.5f * static_cast<float>(side);
    air.seed = side > 0 ? 21u : 22u;
    AddNote(b, air);
  }
  Note tone = Tone(Wave::Sine, 0.0f, 0.3f, up ? 300.0f : 1400.0f, 0.25f, env);
  tone.freqEnd = up ? 1400.0f : 250.0f;
  tone.sweep = 0.4f;
  AddNote(b, tone);
  Pad(b, 0.2f);
  Echo(b, 0.07f, 0.3f, 0.3f, true);
  Normalize(b, 0.7f);
  return b;
}

// ---------------------------------------------------------------------------------------------------------
// The two loops. Notes are written in beats; everything is added with wrap so the tails of the last bar
// sound at the start of the loop, as they would when it repeats.

struct Song {
  // Stereo, and already at full loop length before any note is added.
  SoundBuffer buf;
  float beat;  // seconds
  // Turns a position or a length in beats into the seconds that Tone expects; at 90 bpm, At(3.6)
  // is 2.4 s.
  float At(float beats) const { return beats * beat; }
};

// At 90 bpm a beat is 32000 frames, so 16 beats give 512000; at 128 bpm it is 22500, so 32 beats
// give 720000, exactly 15 s. The division truncates, so at a tempo such as 110 the buffer would
// come out slightly shorter than the beat positions computed from the float. The tempo must not be
// 0.
Song MakeSong(int bpm, int beats) {
  // 48000 * 60 / bpm is a whole number of frames for the tempi used here, so the loop has an exact length.
  const std::size_t beatFrames = static_cast<std::size_t>(kAudioRate) * 60u / static_cast<std::size_t>(bpm);
  return Song{SoundBuffer::Silence(2, beatFrames * static_cast<std::size_t>(beats)), 60.0f / static_cast<float>(bpm)};
}

// The beat may lie anywhere in the loop. The final true passed to AddNote is what wraps a tail
// past the end back to the front.
void Kick(Song& s, float beat, float gain) {
  Note n = Tone(Wave::Sine, s.At(beat), 0.05f, 120.0f, gain, Env(0.001f, 0.15f, 0.0f, 0.08f));
  n.freqEnd = 45.0f;
  n.sweep = 0.1f;
  AddNote(s.buf, n, true);
}

// The length is used as the release time while the hold stays fixed at 10 ms, so a larger value
// gives a more open hat. Callers pass a new seed for each hit, because identical noise repeated at
// this rate would sound mechanical.
void Hat(Song& s, float beat, float gain, float pan, float length, std::uint32_t seed) {
  Note n = Tone(Wave::Noise, s.At(beat), 0.01f, 0.0f, gain, Env(0.002f, 0.02f, 0.3f, length));
  n.filter = Filt(FilterType::HighPass, 6000.0f);
  n.pan = pan;
  n.seed = seed;
  AddNote(s.buf, n, true);
}

// The seed affects only the noise; the short pitched body is the same on each hit and follows the
// gain at 60%.
void Snare(Song& s, float beat, float gain, std::uint32_t seed) {
  Note n = Tone(Wave::Noise, s.At(beat), 0.03f, 0.0f, gain, Env(0.001f, 0.05f, 0.3f, 0.1f));
  n.filter = Filt(FilterType::BandPass, 1800.0f, 0.0f, 0.7f);
  n.seed = seed;
  AddNote(s.buf, n, true);
  Note body = Tone(Wave::Triangle, s.At(beat), 0.02f, 190.0f, gain * 0.6f, Env(0.001f, 0.04f, 0.0f, 0.05f));
  body.freqEnd = 160.0f;
  AddNote(s.buf, body, true);
}

// Beat and length count in beats, with beat measured from the start of the loop rather than from
// the bar.
struct Mel {
  float beat, length, midi;
};

// Four bars of four beats, matching the 16 beats asked of MakeSong. The tables for roots, fifths
// and chords are indexed by bar and need one entry for each; every fifth is its root plus 7
// semitones.
SoundBuffer CalmTheme() {
  Song s = MakeSong(90, 16);
  const float roots[] = {48, 45, 41, 43};
  const float fifths[] = {55, 52, 48, 50};
  const float chords[][4] = {{60, 64, 67, 71}, {57, 60, 64, 67}, {53, 57, 60, 64}, {59, 62, 64, 67}};
  for (int bar = 0; bar < 4; ++bar) {
    const float b0 = 4.0f * static_cast<float>(bar);
    for (int k = 0; k < 4; ++k) {
      // A slow pad under everything; alternate sides for width.
      Note pad =
          Tone(Wave::Triangle, s.At(b0), s.At(3.6f), MidiToHz(chords[bar][k]), 0.05f, Env(0.4f, 0.6f, 0.75f, 0.8f));
      // The pad holds 2.4 s and releases over 0.8 s, while a bar lasts about 2.67 s, so each chord
      // fades under the next and the last one under the first bar.
      pad.pan = (k % 2 == 0) ? -0.4f : 0.4f;
      AddNote(s.buf, pad, true);
    }
    const float bassNotes[][2] = {{0.0f, roots[bar]}, {2.0f, fifths[bar]}};
    for (const auto& bn : bassNotes) {
      const float f = MidiToHz(bn[1]);
      AddNote(s.buf, Tone(Wave::Triangle, s.At(b0 + bn[0]), s.At(1.7f), f, 0.22f, Env(0.01f, 0.3f, 0.6f, 0.15f)), true);
      AddNote(s.buf, Tone(Wave::Sine, s.At(b0 + bn[0]), s.At(1.7f), f, 0.14f, Env(0.01f, 0.3f, 0.6f, 0.15f)), true);
    }
    Kick(s, b0, 0.35f);
    Kick(s, b0 + 2.0f, 0.25f);
    for (int e = 0; e < 8; ++e) {
      const bool off = e % 2 == 1;
      // The seeds run from 1 to 32, one for each hat in the loop. Off-beats are twice as loud and
      // sit on the other side.
      Hat(s, b0 + 0.5f * static_cast<float>(e), off ? 0.05f : 0.025f, off ? 0.3f : -0.3f, 0.05f,
          static_cast<std::uint32_t>(bar * 8 + e + 1));
    }
  }
  // The notes follow each other without gaps and end exactly at beat 16, so the melody flows
  // straight into its own beginning.
  const Mel melody[] = {
      {0, 1, 76},       {1, 0.5f, 79}, {1.5f, 0.5f, 76}, {2, 1, 74},        {3, 1, 72},    {4, 1.5f, 69},
      {5.5f, 0.5f, 72}, {6, 1, 76},    {7, 1, 74},       {8, 1, 72},        {9, 0.5f, 69}, {9.5f, 0.5f, 72},
      {10, 1, 77},      {11, 1, 76},   {12, 1.5f, 74},   {13.5f, 0.5f, 76}, {14, 1, 79},   {15, 1, 74},
  };
  for (const Mel& m : melody) {
    // A soft electric piano: a sine with a quicker overtone and a faint tine.
    const float f = MidiToHz(m.midi);
    const float hold = s.At(m.length);
    AddNote(s.buf, Tone(Wave::Sine, s.At(m.beat), hold, f, 0.34f, Env(0.005f, 1.2f, 0.2f, 0.3f)), true);
    AddNote(s.buf, Tone(Wave::Sine, s.At(m.beat), hold, 2.0f * f, 0.08f, Env(0.005f, 0.4f, 0.0f, 0.2f)), true);
    // The tine is held for a fixed 0.08 s whatever the note's length, as it stands for the strike
    // and not for the sustained tone.
    AddNote(s.buf, Tone(Wave::Sine, s.At(m.beat), 0.08f, 4.0f * f, 0.03f, Env(0.002f, 0.08f, 0.0f, 0.05f)), true);
  }
  Normalize(s.buf, 0.8f);
  // The buffer is a member of a local, which the language does not move on return by itself;
  // without std::move the whole loop would be copied.
  return std::move(s.buf);
}

// Eight bars of four beats, matching the 32 beats asked of MakeSong. Roots and chords need one
// entry per bar. The last chord is C, E and B flat over C, a dominant seventh that pulls back to
// the F chord at the start of the loop.
SoundBuffer ShopTheme() {
  Song s = MakeSong(128, 32);
  const float roots[] = {41, 38, 46, 48, 41, 38, 43, 48};
  const float chords[][3] = {{65, 69, 72}, {62, 65, 69}, {58, 62, 65}, {60, 64, 67},
                             {65, 69, 72}, {62, 65, 69}, {58, 62, 67}, {60, 64, 70}};
  for (int bar = 0; bar < 8; ++bar) {
    const float b0 = 4.0f * static_cast<float>(bar);
    for (int beat = 0; beat < 4; ++beat) {
      // Bouncy bass: the root on the beat, its octave on the off-beat.
      for (int half = 0; half < 2; ++half) {
        Note n = Tone(Wave::Square, s.At(b0 + static_cast<float>(beat) + 0.5f * static_cast<float>(half)), s.At(0.3f),
                      MidiToHz(roots[bar] + 12.0f * static_cast<float>(half)), 0.16f, Env(0.003f, 0.08f, 0.5f, 0.05f));
        n.filter = Filt(FilterType::LowPass, 800.0f);
        AddNote(s.buf, n, true);
      }
      const float bt = b0 + static_cast<float>(beat);
      // Kicks fall on the first and third beats; the second and fourth take the snare together
      // with the chord stab, whose three notes spread left, centre and right.
      if (beat % 2 == 0) {
        Kick(s, bt, 0.4f);
      } else {
        Snare(s, bt, 0.2f, static_cast<std::uint32_t>(bar * 4 + beat + 40));
        for (int k = 0; k < 3; ++k) {
          Note stab = Tone(Wave::Triangle, s.At(bt), s.At(0.2f), MidiToHz(chords[bar][k]), 0.08f,
                           Env(0.003f, 0.1f, 0.4f, 0.06f));
          stab.pan = 0.3f * static_cast<float>(k - 1);
          AddNote(s.buf, stab, true);
        }
      }
      Hat(s, bt, 0.03f, -0.25f, 0.03f, static_cast<std::uint32_t>(bar * 8 + beat * 2 + 1));
      Hat(s, bt + 0.5f, 0.05f, 0.25f, 0.06f, static_cast<std::uint32_t>(bar * 8 + beat * 2 + 2));
    }
  }
  // The phrases carry beats counted from the start of the loop: A fills 0 to 8, B 8 to 16 and C 24
  // to 32. The gap from 16 to 24 is filled below by a second copy of A, moved by 16 beats.
  const Mel phraseA[] = {{0, 0.5f, 72},    {0.5f, 0.5f, 77}, {1, 0.5f, 81},    {1.5f, 0.5f, 77}, {2, 0.5f, 79},
                         {2.5f, 0.5f, 81}, {3, 1, 84},       {4, 0.5f, 81},    {4.5f, 0.5f, 77}, {5, 0.5f, 74},
                         {5.5f, 0.5f, 77}, {6, 0.5f, 76},    {6.5f, 0.5f, 77}, {7, 1, 81}};
  const Mel phraseB[] = {{8, 0.5f, 82},     {8.5f, 0.5f, 81}, {9, 0.5f, 79},     {9.5f, 0.5f, 77},  {10, 0.5f, 74},
                         {10.5f, 0.5f, 77}, {11, 1, 79},      {12, 0.5f, 72},    {12.5f, 0.5f, 76}, {13, 0.5f, 79},
                         {13.5f, 0.5f, 84}, {14, 0.5f, 82},   {14.5f, 0.5f, 81}, {15, 1, 79}};
  const Mel phraseC[] = {{24, 0.5f, 82},    {24.5f, 0.5f, 79}, {25, 0.5f, 74},    {25.5f, 0.5f, 79}, {26, 0.5f, 82},
                         {26.5f, 0.5f, 84}, {27, 1, 86},       {28, 0.5f, 84},    {28.5f, 0.5f, 82}, {29, 0.5f, 81},
                         {29.5f, 0.5f, 79}, {30, 0.5f, 76},    {30.5f, 0.5f, 79}, {31, 0.5f, 76},    {31.5f, 0.5f, 79}};
  std::vector<Mel> lead(std::begin(phraseA), std::end(phraseA));
  lead.insert(lead.end(), std::begin(phraseB), std::end(phraseB));
  for (const Mel& m : phraseA) lead.push_back({m.beat + 16.0f, m.length, m.midi});
  lead.insert(lead.end(), std::begin(phraseC), std::end(phraseC));
  for (const Mel& m : lead) {
    // Staccato square lead, and a quiet echo of it on the other side three eighths later.
    for (int echo = 0; echo < 2; ++echo) {
      // The echo comes 0.75 beat later, about 0.35 s. For the last note, at beat 31.5, that is
      // beat 32.25, beyond the end of the buffer, so the echo relies on the wrap to land at beat
      // 0.25 of the next round.
      Note n = Tone(Wave::Square, s.At(m.beat + 0.75f * static_cast<float>(echo)), s.At(0.7f * m.length),
                    MidiToHz(m.midi), echo ? 0.05f : 0.16f, Env(0.005f, 0.1f, 0.5f, 0.05f));
      n.duty = 0.25f;
      n.filter = Filt(FilterType::LowPass, 3500.0f);
      n.pan = echo ? 0.5f : -0.15f;
      AddNote(s.buf, n, true);
    }
    // A triangle an octave down thickens the lead. It sits outside the echo loop, so only the
    // square is repeated.
    AddNote(s.buf,
            Tone(Wave::Triangle, s.At(m.beat), s.At(0.7f * m.length), MidiToHz(m.midi - 12.0f), 0.08f,
                 Env(0.005f, 0.1f, 0.5f, 0.05f)),
            true);
  }
  Normalize(s.buf, 0.8f);
  return std::move(s.buf);
}

// The table below stores functions without parameters, so each direction of the sweep needs its
// own wrapper.
SoundBuffer ZoomUp() { return Zoom(true); }
SoundBuffer ZoomDown() { return Zoom(false); }

// A view of a literal and a plain function pointer keep the table constexpr, with nothing to build
// or free at run time.
struct Maker {
  std::string_view name;
  SoundBuffer (*make)();
};
// The game's own names for its sounds.
constexpr Maker kMakers[] = {
    {"8 Bit click sound 1", &Click},
    {"Notification sound 16", &Drop},
    {"Lost sound 1", &Lost},
    {"Pop sound 1", &Pop},
    {"Powerup upgrade 27", &Powerup},
    {"alarm_beep_clock_timer_01", &Beep},
    {"Big_Hammer_Impact_01", &Hammer},
    {"Impact_Organ_Destruction_01", &Crunch},
    {"Cash register 2", &Register},
    {"UI_Error_Double_Note_Down_Deep_stereo", &Refuse},
    {"UI_SCI-FI_Zoom_02_stereo", &ZoomUp},    // a panel opens
    {"UI_SCI-FI_Zoom_01_stereo", &ZoomDown},  // and closes
};
// Derived from the table at compile time, so a new row above appears in the name list and in the
// bank without a second edit.
constexpr auto kGroups = [] {
  std::array<std::string_view, std::size(kMakers)> names{};
  for (std::size_t i = 0; i < names.size(); ++i) names[i] = kMakers[i].name;
  return names;
}();

}  // namespace

// Both spans refer to arrays with static storage, so callers may keep them for the life of the
// program.
std::span<const std::string_view> SoundGroupNames() { return kGroups; }
std::span<const std::string_view> PlaylistNames() { return kPlaylists; }

// The match is exact, including case and spaces. The shop plays two of these by literal name,
// "Cash register 2" and the refusal sound, so renaming a row means changing those callers too.
eng::SoundBuffer SynthesizeSound(std::string_view group) {
  for (const Maker& m : kMakers) {
    if (m.name == group) return m.make();
  }
  return {};
}

eng::SoundBuffer SynthesizePlaylist(std::string_view playlist) {
  if (playlist == "Shop") return ShopTheme();
  if (playlist == "ST") return CalmTheme();
  return {};
}

// Names are copied into strings owned by the bank. With samples on, this renders every sound and
// both themes before it returns, so the cost falls on the caller.
eng::SoundBank GameSoundBank(bool withSamples) {
  eng::SoundBank bank;
  for (std::string_view g : kGroups) {
    bank.groups.emplace(std::string(g), withSamples ? SynthesizeSound(g) : eng::SoundBuffer{});
  }
  for (std::string_view p : kPlaylists) {
    bank.playlists.emplace(std::string(p), withSamples ? SynthesizePlaylist(p) : eng::SoundBuffer{});
  }
  return bank;
}

}  // namespace mergeduel
