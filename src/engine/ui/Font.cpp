#include "engine/ui/Font.hpp"

#include <SDL_ttf.h>
#ifndef __EMSCRIPTEN__
#include <fontconfig/fontconfig.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <tuple>

#include "engine/core/Log.hpp"

namespace eng::text {

namespace {

void DecodeUtf8(std::string_view s, std::u32string& out) {
  out.clear();
  for (std::size_t i = 0; i < s.size();) {
    const auto c = static_cast<unsigned char>(s[i]);
    char32_t cp = 0xFFFD;
    std::size_t len = 1;
    if (c < 0x80) {
      cp = c;
    } else if ((c >> 5) == 0x6 && i + 1 < s.size()) {
      cp = ((c & 0x1Fu) << 6) | (static_cast<unsigned char>(s[i + 1]) & 0x3Fu);
      len = 2;
    } else if ((c >> 4) == 0xE && i + 2 < s.size()) {
      cp = ((c & 0x0Fu) << 12) | ((static_cast<unsigned char>(s[i + 1]) & 0x3Fu) << 6) |
           (static_cast<unsigned char>(s[i + 2]) & 0x3Fu);
      len = 3;
    } else if ((c >> 3) == 0x1E && i + 3 < s.size()) {
      cp = ((c & 0x07u) << 18) | ((static_cast<unsigned char>(s[i + 1]) & 0x3Fu) << 12) |
           ((static_cast<unsigned char>(s[i + 2]) & 0x3Fu) << 6) | (static_cast<unsigned char>(s[i + 3]) & 0x3Fu);
      len = 4;
    }
    out.push_back(cp);
    i += len;
  }
}

void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

#ifdef __EMSCRIPTEN__
// The browser build has no fontconfig: the page ships its fonts in /fonts, a family's file named after it
// without spaces ("DejaVu Sans" is /fonts/DejaVuSans.ttf, its bold /fonts/DejaVuSans-Bold.ttf).
std::string BundledFontFile(std::string_view family, bool bold) {
  std::string file = "/fonts/";
  for (char c : family) {
    if (c != ' ') file.push_back(c);
  }
  return file + (bold ? "-Bold.ttf" : ".ttf");
}
#else
std::string MatchFile(FcPattern* pattern) {
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  std::string file;
  if (match) {
    FcChar8* path = nullptr;
    if (FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch && path) file = reinterpret_cast<char*>(path);
    FcPatternDestroy(match);
  }
  return file;
}
#endif

// SDL_ttf's start and stop and the opening and closing of fonts share one FreeType library, which two threads
// must not use at once; and fontconfig's answers are kept in lists of the process's.
// (Never destroyed: worker threads close their fonts as the process ends.)
std::mutex& SharedFontState() {
  static auto* m = new std::mutex;
  return *m;
}

// A font file's bytes, read once for the process (under SharedFontState): a font is opened at many sizes
// while text is fitted, and from memory each opening reads nothing from the disk. Null when unreadable.
const std::vector<char>* FileBytes(const std::string& file) {
  static auto* files = new std::map<std::string, std::vector<char>, std::less<>>;
  if (auto it = files->find(file); it != files->end()) return it->second.empty() ? nullptr : &it->second;
  std::vector<char> bytes;
  if (std::FILE* in = std::fopen(file.c_str(), "rb")) {
    char buffer[1 << 16];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, in)) > 0;)
      bytes.insert(bytes.end(), buffer, buffer + n);
    std::fclose(in);
  }
  const auto& kept = files->emplace(file, std::move(bytes)).first->second;
  return kept.empty() ? nullptr : &kept;
}

// `file` at `px` from its kept bytes, hinted and outlined as text is drawn; null when it cannot be opened.
// Called under SharedFontState: the outline's stroker comes from the shared library.
TTF_Font* OpenFromBytes(const std::string& file, int px, int outline) {
  const std::vector<char>* bytes = FileBytes(file);
  TTF_Font* f =
      bytes ? TTF_OpenFontRW(SDL_RWFromConstMem(bytes->data(), static_cast<int>(bytes->size())), 1, px) : nullptr;
  if (!f) return nullptr;
  TTF_SetFontHinting(f, TTF_HINTING_LIGHT);
  if (outline > 0) TTF_SetFontOutline(f, outline);
  return f;
}

// Open fonts by file, size and outline, one set a thread (a font is used by one thread at a time); SDL_ttf is
// started with the first one and stopped at exit.
class FontLibrary {
 public:
  static FontLibrary& Get() {
    thread_local FontLibrary lib;
    return lib;
  }
  ~FontLibrary() {
    const std::lock_guard lock(SharedFontState());
    for (auto& [k, f] : fonts_) TTF_CloseFont(f);
    fonts_.clear();
    for (Resizable& r : resizable_) TTF_CloseFont(r.font);
    resizable_.clear();
    if (ready_) TTF_Quit();
  }

  TTF_Font* Open(const std::string& file, int px, int outline) {
    if (!ready_ || file.empty() || px <= 0) return nullptr;
    // Looked up by a view of the name: text is laid out again whenever it changes, asking for its fonts
    // many times, and a copy of a path is a heap call each time.
    if (auto it = fonts_.find(FontKeyView{file, px, outline}); it != fonts_.end()) return it->second;
    const FontKey key{file, px, outline};
    const std::lock_guard lock(SharedFontState());
    if (fonts_.size() > 96) {  // many sizes come and go while text is fitted; start afresh
      for (auto& [k, f] : fonts_) TTF_CloseFont(f);
      fonts_.clear();
    }
    TTF_Font* f = OpenFromBytes(file, px, outline);
    if (!f) {
      if (failed_.insert(file).second) Log::Warn("font {}: {}", file, TTF_GetError());
      return nullptr;
    }
    fonts_.emplace(key, f);
    return f;
  }

  // The same font at any size, for measuring: one font a file and outline, resized in place. Text that is
  // fitted is measured at many sizes, and resizing a font takes neither an opening nor the shared lock.
  TTF_Font* Sized(const std::string& file, int px, int outline) {
    if (!ready_ || file.empty() || px <= 0) return nullptr;
    for (Resizable& r : resizable_) {
      if (r.outline != outline || r.file != file) continue;
      if (r.px != px) {
        if (TTF_SetFontSize(r.font, px) != 0) return nullptr;
        r.px = px;
      }
      return r.font;
    }
    TTF_Font* f = nullptr;
    {
      const std::lock_guard lock(SharedFontState());
      f = OpenFromBytes(file, px, outline);
    }
    if (!f) return Open(file, px, outline);  // which says why, once
    resizable_.push_back(Resizable{file, outline, px, f});
    return f;
  }

  // Another installed font that has `cp`, or "".
  const std::string& FallbackFor(char32_t cp, bool bold) {
    const auto key = std::make_pair(cp, bold);
    if (auto it = fallback_.find(key); it != fallback_.end()) return it->second;
    std::string file;
#ifndef __EMSCRIPTEN__  // only the bundled fonts there
    const std::lock_guard lock(SharedFontState());
    if (FcPattern* pattern = FcPatternCreate()) {
      FcCharSet* cs = FcCharSetCreate();
      FcCharSetAddChar(cs, static_cast<FcChar32>(cp));
      FcPatternAddCharSet(pattern, FC_CHARSET, cs);
      FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
      FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
      FcDefaultSubstitute(pattern);
      FcResult result = FcResultNoMatch;
      if (FcPattern* match = FcFontMatch(nullptr, pattern, &result)) {
        FcCharSet* has = nullptr;
        FcChar8* path = nullptr;
        if (FcPatternGetCharSet(match, FC_CHARSET, 0, &has) == FcResultMatch && has &&
            FcCharSetHasChar(has, static_cast<FcChar32>(cp)) &&
            FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch && path) {
          file = reinterpret_cast<char*>(path);
        }
        FcPatternDestroy(match);
      }
      FcCharSetDestroy(cs);
      FcPatternDestroy(pattern);
    }
#endif
    return fallback_.emplace(key, std::move(file)).first->second;
  }

 private:
  FontLibrary() {
    const std::lock_guard lock(SharedFontState());
    ready_ = TTF_Init() == 0;
    if (!ready_) Log::Warn("text: cannot start SDL_ttf: {}", TTF_GetError());
  }
  struct FontKeyView {
    std::string_view file;
    int px;
    int outline;
  };
  struct FontKey {
    std::string file;
    int px;
    int outline;
  };
  struct KeyLess {
    using is_transparent = void;
    static FontKeyView View(const FontKey& k) { return {k.file, k.px, k.outline}; }
    static FontKeyView View(const FontKeyView& k) { return k; }
    template <typename A, typename B>
    bool operator()(const A& a, const B& b) const {
      const FontKeyView x = View(a);
      const FontKeyView y = View(b);
      return std::tie(x.file, x.px, x.outline) < std::tie(y.file, y.px, y.outline);
    }
  };
  struct Resizable {
    std::string file;
    int outline;
    int px;
    TTF_Font* font;
  };
  bool ready_ = false;
  std::map<FontKey, TTF_Font*, KeyLess> fonts_;
  std::vector<Resizable> resizable_;
  std::map<std::pair<char32_t, bool>, std::string> fallback_;
  std::set<std::string> failed_;
};

struct Glyph {
  char32_t cp;
  int font;  // index into the face list
};

// A laid-out line: glyphs [from, to) of the text's glyph list, and its width in pixels.
struct Line {
  std::size_t from = 0;
  std::size_t to = 0;
  int width = 0;
};

// The faces a piece of text uses: the style's own first, then fallbacks as characters need them. The names
// are the font library's own, kept for the program's life.
// `measuring`: only sizes are asked for, so the fonts may be the resizable ones.
class Faces {
 public:
  Faces(const TextStyle& style, std::vector<const std::string*>& files, bool measuring = false)
      : style_(style), files_(files), measuring_(measuring) {
    files_.clear();
    files_.push_back(&FindFontFile(style.family, style.bold));
  }
  bool ok() { return Font(0) != nullptr; }
  TTF_Font* Font(int i, int outline = 0) {
    const std::string& file = *files_[static_cast<std::size_t>(i)];
    FontLibrary& lib = FontLibrary::Get();
    return measuring_ ? lib.Sized(file, style_.pixelSize, outline) : lib.Open(file, style_.pixelSize, outline);
  }
  // -1: no installed font has it.
  int FaceFor(char32_t cp) {
    TTF_Font* primary = Font(0);
    if (cp < 0x20 || (primary && TTF_GlyphIsProvided32(primary, cp))) return 0;
    const std::string& file = FontLibrary::Get().FallbackFor(cp, style_.bold);
    if (file.empty()) return -1;
    for (std::size_t i = 1; i < files_.size(); ++i) {
      if (*files_[i] == file) return static_cast<int>(i);
    }
    files_.push_back(&file);
    TTF_Font* f = Font(static_cast<int>(files_.size()) - 1);
    if (!f || !TTF_GlyphIsProvided32(f, cp)) {
      files_.pop_back();
      return -1;
    }
    return static_cast<int>(files_.size()) - 1;
  }

 private:
  const TextStyle& style_;
  std::vector<const std::string*>& files_;
  bool measuring_;
};

// What laying out and drawing a text works in, kept from one text to the next so that a label whose text
// changes every frame (a clock) is laid out without the heap. Text is laid out on one thread at a time.
struct Scratch {
  std::vector<const std::string*> files;
  std::u32string codepoints;
  std::vector<Glyph> glyphs;
  std::vector<Line> lines;
  std::string run;  // one run's characters, as UTF-8
};

Scratch& KeptScratch() {
  thread_local Scratch scratch;
  return scratch;
}

// Calls `f(font, utf8, x)` for each run of glyphs [from, to) that one face draws, `x` where the run starts,
// and returns the width of them all. Widths are the runs' own, added up.
template <typename F>
int ForEachRun(Faces& faces, const std::vector<Glyph>& glyphs, std::size_t from, std::size_t to, std::string& run,
               F&& f) {
  int x = 0;
  for (std::size_t i = from; i < to;) {
    const int font = glyphs[i].font;
    run.clear();
    for (; i < to && glyphs[i].font == font; ++i) AppendUtf8(run, glyphs[i].cp);
    f(font, run, x);
    int w = 0, h = 0;
    if (TTF_Font* face = faces.Font(font); face && TTF_SizeUTF8(face, run.c_str(), &w, &h) == 0) x += w;
  }
  return x;
}

int WidthOf(Faces& faces, const std::vector<Glyph>& glyphs, std::size_t from, std::size_t to, std::string& run) {
  return ForEachRun(faces, glyphs, from, to, run, [](int, const std::string&, int) {});
}

bool IsSpace(char32_t c) { return c == U' ' || c == U'\t'; }
// Scripts written without spaces may break between any two characters.
bool BreaksAnywhere(char32_t c) { return c >= 0x2E80; }

// Fills `k.glyphs` (every paragraph's, one after another) and `k.lines`.
void Layout(Faces& faces, std::string_view utf8, const TextStyle& style, Scratch& k) {
  k.lines.clear();
  k.glyphs.clear();
  DecodeUtf8(utf8, k.codepoints);
  const int limit = style.wrapWidthPx;
  const std::vector<Glyph>& g = k.glyphs;
  // Lays out the paragraph of glyphs [first, n).
  const auto paragraph = [&](std::size_t first) {
    const std::size_t n = g.size();
    if (limit <= 0 || n == first) {
      k.lines.push_back(Line{first, n, WidthOf(faces, g, first, n, k.run)});
      return;
    }
    std::size_t start = first;
    while (start < n) {
      // Greedy: take break opportunities while the line (without trailing spaces) fits.
      std::size_t end = start, lastFit = start;
      while (end < n) {
        std::size_t next = end;
        if (BreaksAnywhere(g[next].cp)) {
          ++next;
        } else {
          while (next < n && !IsSpace(g[next].cp) && !BreaksAnywhere(g[next].cp)) ++next;
        }
        while (next < n && IsSpace(g[next].cp)) ++next;
        std::size_t visible = next;
        while (visible > start && IsSpace(g[visible - 1].cp)) --visible;
        const int width = WidthOf(faces, g, start, visible, k.run);
        if (width > limit && lastFit > start) break;
        if (width > limit) {
          // One word wider than the line: break it between characters.
          std::size_t cut = start + 1;
          while (cut < visible && WidthOf(faces, g, start, cut + 1, k.run) <= limit) ++cut;
          lastFit = cut;
          break;
        }
        lastFit = next;
        end = next;
      }
      std::size_t visible = lastFit;
      while (visible > start && IsSpace(g[visible - 1].cp)) --visible;
      k.lines.push_back(Line{start, visible, WidthOf(faces, g, start, visible, k.run)});
      start = lastFit;
      while (start < n && IsSpace(g[start].cp)) ++start;
    }
  };
  std::size_t first = 0;
  for (char32_t cp : k.codepoints) {
    if (cp == U'\n') {
      paragraph(first);
      first = k.glyphs.size();
      continue;
    }
    if (cp == U'\r') continue;
    const int face = faces.FaceFor(cp == U'\t' ? U' ' : cp);
    if (face < 0) continue;  // no font has it: leave it out
    k.glyphs.push_back({cp == U'\t' ? U' ' : cp, face});
  }
  paragraph(first);
}

int LineStep(TTF_Font* primary, const TextStyle& style) {
  return std::max(1, static_cast<int>(std::lround(static_cast<float>(TTF_FontLineSkip(primary)) * style.lineSpacing)));
}

void BlitAlpha(SDL_Surface* s, std::vector<std::uint32_t>& dst, int dw, int dh, int ox, int oy) {
  if (!s) return;
  SDL_Surface* conv = s;
  if (s->format->format != SDL_PIXELFORMAT_ARGB8888) conv = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
  if (!conv) return;
  SDL_LockSurface(conv);
  for (int y = 0; y < conv->h; ++y) {
    const int ty = oy + y;
    if (ty < 0 || ty >= dh) continue;
    const auto* row = reinterpret_cast<const std::uint32_t*>(static_cast<const std::uint8_t*>(conv->pixels) +
                                                             static_cast<std::ptrdiff_t>(y) * conv->pitch);
    for (int x = 0; x < conv->w; ++x) {
      const int tx = ox + x;
      if (tx < 0 || tx >= dw) continue;
      const std::uint32_t sa = row[x] >> 24;
      if (sa == 0) continue;
      std::uint32_t& d = dst[static_cast<std::size_t>(ty) * dw + tx];
      const std::uint32_t da = d >> 24;
      const std::uint32_t a = sa + (da * (255 - sa) + 127) / 255;  // "over"
      d = (a << 24) | 0xFFFFFFu;
    }
  }
  SDL_UnlockSurface(conv);
  if (conv != s) SDL_FreeSurface(conv);
}

}  // namespace

const std::string& FindFontFile(std::string_view family, bool bold) {
  // A handful of families and weights ever: a list searched in place, without making a key.
  struct Found {
    std::string family;
    bool bold;
    std::string file;
  };
  static std::vector<std::unique_ptr<Found>> cache;
  const std::lock_guard lock(SharedFontState());
  for (const auto& f : cache) {
    if (f->bold == bold && f->family == family) return f->file;
  }
#ifdef __EMSCRIPTEN__
  std::string file = BundledFontFile(family, bold);
#else
  std::string file;
  if (FcInit()) {
    if (FcPattern* p = FcPatternCreate()) {
      const std::string name(family);
      FcPatternAddString(p, FC_FAMILY, reinterpret_cast<const FcChar8*>(name.c_str()));
      FcPatternAddInteger(p, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
      file = MatchFile(p);
      FcPatternDestroy(p);
    }
  }
#endif
  if (file.empty() || !std::filesystem::exists(file)) {
    Log::Warn("text: no font file found for \"{}\"{}", family, bold ? " (bold)" : "");
    file.clear();
  }
  cache.push_back(std::make_unique<Found>(Found{std::string(family), bold, std::move(file)}));
  return cache.back()->file;
}

void Prepare(std::string_view family) {
  for (const bool bold : {false, true}) {
    const std::string& file = FindFontFile(family, bold);
    const std::lock_guard lock(SharedFontState());
    if (!file.empty()) FileBytes(file);
  }
}

std::optional<std::pair<int, int>> Measure(std::string_view utf8, const TextStyle& style) {
  Scratch& k = KeptScratch();
  Faces faces(style, k.files, /*measuring=*/true);
  if (!faces.ok()) return std::nullopt;
  Layout(faces, utf8, style, k);
  int w = 0;
  for (const Line& l : k.lines) w = std::max(w, l.width);
  TTF_Font* primary = faces.Font(0);
  const int h = static_cast<int>(k.lines.size() - 1) * LineStep(primary, style) + TTF_FontHeight(primary);
  return std::make_pair(w, h);
}

std::optional<TextImage> Render(std::string_view utf8, const TextStyle& style) {
  TextImage img;
  if (!Render(utf8, style, img)) return std::nullopt;
  return img;
}

bool Render(std::string_view utf8, const TextStyle& style, TextImage& img) {
  img.width = img.height = img.pad = 0;
  img.fill.clear();
  img.outline.clear();
  Scratch& k = KeptScratch();
  Faces faces(style, k.files);
  if (!faces.ok() || utf8.empty()) return false;
  Layout(faces, utf8, style, k);
  TTF_Font* primary = faces.Font(0);
  int blockW = 0;
  for (const Line& l : k.lines) blockW = std::max(blockW, l.width);
  if (blockW <= 0) return false;
  const int step = LineStep(primary, style);
  const int blockH = static_cast<int>(k.lines.size() - 1) * step + TTF_FontHeight(primary);
  const int pad = std::max(0, style.outlinePx);

  img.pad = pad;
  img.width = blockW + 2 * pad;
  img.height = blockH + 2 * pad;
  img.fill.assign(static_cast<std::size_t>(img.width) * img.height, 0x00FFFFFFu);  // white even where clear: no fringes
  if (pad > 0) img.outline.assign(img.fill.size(), 0x00FFFFFFu);

  const SDL_Color white{255, 255, 255, 255};
  const int ascent = TTF_FontAscent(primary);
  for (std::size_t i = 0; i < k.lines.size(); ++i) {
    const Line& line = k.lines[i];
    int x0 = 0;
    if (style.align == HAlign::Center) x0 = (blockW - line.width) / 2;
    if (style.align == HAlign::Right) x0 = blockW - line.width;
    const int y0 = static_cast<int>(i) * step;
    ForEachRun(faces, k.glyphs, line.from, line.to, k.run, [&](int font, const std::string& run, int x) {
      TTF_Font* f = faces.Font(font);
      if (!f || run.empty()) return;
      const int baseline = ascent - TTF_FontAscent(f);  // line fallbacks up on the primary's baseline
      SDL_Surface* s = TTF_RenderUTF8_Blended(f, run.c_str(), white);
      BlitAlpha(s, img.fill, img.width, img.height, pad + x0 + x, pad + y0 + baseline);
      if (s) SDL_FreeSurface(s);
      if (pad > 0) {
        if (TTF_Font* fo = faces.Font(font, pad)) {
          SDL_Surface* so = TTF_RenderUTF8_Blended(fo, run.c_str(), white);
          BlitAlpha(so, img.outline, img.width, img.height, x0 + x, y0 + baseline);
          if (so) SDL_FreeSurface(so);
        }
      }
    });
  }
  return true;
}

}  // namespace eng::text
