#pragma once
// The picture: an SDL window (resizable, portrait) or an offscreen software target of a fixed size. Each
// rendered frame clears the output to black, lets every active camera (by depth) clear its viewport and draw
// the world's sprites and particles, then draws the canvases over it all in screen space.
// Headless, a frame is drawn only when a screenshot asks for one.

#include <SDL.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/Engine.hpp"
#include "engine/core/Math.hpp"

namespace eng {

class Camera;
class Texture;
class WorldDrawable;
class PictureCache;
class ScreenLayer;

struct RenderOptions {
  bool headless = true;
  int width = 540;
  int height = 1140;
  std::string title = "mergeduel";
  bool resizable = true;
  // Windowed: the window opens hidden, for PlaceWindow to show where it belongs. Otherwise it shows at
  // once, centred and fitted on the first display.
  bool placeLater = false;
};

enum class BlendMode { Alpha, Additive };

class Renderer : public System {
 public:
  // Throws std::runtime_error with a one-line reason when no output can be made (no display, say).
  explicit Renderer(RenderOptions options);
  ~Renderer() override;
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  static Renderer& Get();
  static Renderer* TryGet();

  void Frame(Engine& engine) override;

  bool headless() const { return options_.headless; }
  // Output size in pixels (the window's drawable size, which may exceed its size in screen points).
  int width() const { return width_; }
  int height() const { return height_; }
  // Headless: a new target of that size. Windowed: asks the window to take that size.
  void Resize(int width, int height);
  // Windowed: reads the drawable size again (after a window event).
  void RefreshSize();
  SDL_Window* window() const { return window_; }
  // Windowed: puts the window where it was last time (a rectangle in screen points, moved onto a display
  // that exists and fitted to it; none keeps it centred), covering the screen or not, and shows it.
  void PlaceWindow(std::optional<SDL_Rect> placement, bool fullscreen);
  // Windowed: borderless fullscreen on the window's display, or back to the window as it was. Headless it
  // only remembers the choice.
  void SetFullscreen(bool on);
  bool fullscreen() const { return fullscreen_; }
  // The window's rectangle in screen points when it is not covering the screen (while it does, the one it
  // will go back to), as PlaceWindow takes it. Headless: empty.
  std::optional<SDL_Rect> windowedPlacement() const;
  // For drawing with SDL directly (a clear that is still held is done first).
  SDL_Renderer* sdl() {
    FlushClear();
    return renderer_;
  }
  // Window points to output pixels (they differ on high-density displays).
  Vec2 WindowToOutputScale() const;

  // Written after the next rendered frame (headless: that frame is drawn for it).
  void RequestScreenshot(std::filesystem::path png);
  // Draws a frame now and writes the whole output as PNG. False when the file could not be written whole (the
  // reason in `error`; a partial file is removed). Logs nothing: the caller decides what a failure means.
  bool RenderAndSave(const std::filesystem::path& png, std::string& error);
  // Draws one frame into the output without showing it.
  void RenderNow();
  // A pixel of the last frame drawn (windowed: draws one first); (0,0,0,0) outside the output.
  Color ReadPixel(int x, int y);
  std::uint64_t framesRendered() const { return framesRendered_; }

  // ---- drawing, for cameras' drawables and canvases (screen pixels, origin top left) ----
  // Clears the whole output, whatever viewport or clip is set. The clear is held until the next drawing call,
  // so that a camera whose opaque picture covers the whole output spares it.
  void ClearScreen(Color color);
  void FillRect(const SDL_FRect& rect, Color color, BlendMode blend = BlendMode::Alpha);
  // Draws `texture` into `dst` rotated by `angleDegrees` clockwise on screen about dst's centre; `src` in
  // texture pixels (null: all of it).
  void DrawTexture(Texture& texture, const SDL_FRect& dst, Color tint, float angleDegrees = 0.0f,
                   const SDL_Rect* src = nullptr, SDL_RendererFlip flip = SDL_FLIP_NONE,
                   BlendMode blend = BlendMode::Alpha);
  // DrawTexture for a picture that is drawn every frame at much the same size and angle (a piece): `cache`
  // keeps it scaled to dst's size in whole pixels and turned, so a frame copies it pixel for pixel.
  void DrawPicture(PictureCache& cache, Texture& texture, const SDL_FRect& dst, Color tint, float angleDegrees,
                   SDL_RendererFlip flip);
  // Triangles with positions in screen pixels, texture coordinates 0..1 (texture may be null).
  void DrawTriangles(Texture* texture, std::span<const SDL_Vertex> vertices, std::span<const int> indices,
                     BlendMode blend = BlendMode::Alpha);
  // Clip in screen pixels; null lifts it.
  void SetClip(const SDL_Rect* clip);
  const SDL_Rect* clip() const { return hasClip_ ? &clip_ : nullptr; }
  SDL_Texture* Upload(Texture& texture);

  // On by default: the leading static layers of each camera are drawn once into a picture of its view (see
  // WorldDrawable::staticLayer). Off draws everything every frame, which must give the same picture.
  void SetStaticLayerCache(bool on);
  bool staticLayerCache() const { return staticLayerCache_; }
  // On by default on SDL's software renderer: textures drawn at another size are kept scaled to it (the
  // same pixels SDL's scaled copy makes) and turned pictures kept turned (our own filter). Off draws every
  // copy through SDL as it comes.
  void SetScaledCopies(bool on);
  bool scaledCopies() const { return keepCopies_; }
  // How many times a camera's static layers were drawn (into the cached picture or, with the cache off,
  // onto the screen), for tests and benchmarks.
  std::uint64_t staticLayerDraws() const { return staticLayerDraws_; }

  // A white pixel and a soft round dot, for plain rectangles and particles.
  static std::shared_ptr<Texture> WhiteTexture();
  static std::shared_ptr<Texture> SoftDotTexture();

 private:
  void Construct();
  void CreateOffscreen(int width, int height);
  void DestroyOutput();
  bool Save(const std::filesystem::path& png, std::string& error);
  void DrawCameraPass(Camera& camera);
  SDL_Rect InitialWindowRect() const;
  // Draws the camera's first `count` drawables into its cached picture if they changed, then copies it.
  // False (and the cache switched off) when the renderer cannot draw into a texture.
  bool DrawStaticLayers(Camera& camera, const SDL_Rect& view, std::size_t count);
  void DropCaches();
  // `texture` scaled to w x h as SDL's software copy scales it, kept while it is drawn.
  SDL_Texture* ScaledCopy(Texture& texture, int w, int h);
  void ForgetUnusedCopies();
  static bool StretchLinear(Texture& texture, int w, int h, std::uint32_t* out);
  void FlushClear();
  // About to replace every pixel of `opaque` with opaque ones: a held clear is dropped if that is the whole
  // output, else done now.
  void CoverOrFlush(const SDL_Rect& opaque);

  // The picture of a camera's static layers and what it was drawn from.
  struct StaticPicture {
    Weak<Camera> camera;
    SDL_Texture* texture = nullptr;
    int width = 0;
    int height = 0;
    std::uint64_t key = 0;
  };

  RenderOptions options_;
  Renderer* previous_ = nullptr;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Surface* surface_ = nullptr;     // headless target
  std::shared_ptr<const void> token_;  // lives as long as renderer_: textures check it before freeing
  bool videoInitialised_ = false;
  int width_ = 0;
  int height_ = 0;
  std::vector<std::filesystem::path> pendingShots_;
  std::uint64_t framesRendered_ = 0;
  bool hasClip_ = false;
  SDL_Rect clip_{};
  bool fullscreen_ = false;
  SDL_Rect windowed_{};  // kept while fullscreen
  bool clearPending_ = false;
  Color clearColor_;
  bool staticLayerCache_ = true;
  std::uint64_t staticLayerDraws_ = 0;
  std::vector<StaticPicture> staticPictures_;
  struct ScaledKey {
    std::uint64_t texture;
    int width;
    int height;
    bool operator==(const ScaledKey&) const = default;
  };
  struct ScaledKeyHash {
    std::size_t operator()(const ScaledKey& k) const {
      return std::hash<std::uint64_t>()(k.texture ^ (static_cast<std::uint64_t>(k.width) << 40) ^
                                        (static_cast<std::uint64_t>(k.height) << 20));
    }
  };
  struct ScaledEntry {
    SDL_Texture* texture;
    std::uint64_t lastUsed;
  };
  std::unordered_map<ScaledKey, ScaledEntry, ScaledKeyHash> scaledCopies_;
  bool software_ = false;
  bool keepCopies_ = true;
  bool drawingStatic_ =
      false;  // into a static layers' picture  // SDL's software renderer: copies are cheaper than scaling and turning
  // Reused every frame so that drawing needs no heap.
  std::vector<Camera*> cameras_;
  std::vector<WorldDrawable*> drawables_;
  std::vector<ScreenLayer*> layers_;
};

// False with a one-line reason when the output cannot be made.
bool InstallRenderer(Engine& engine, RenderOptions options, std::string* error);

// The output size in pixels; 0 with no renderer.
namespace Screen {
int width();
int height();
}  // namespace Screen

SDL_Color ToSdl(Color c);

}  // namespace eng
