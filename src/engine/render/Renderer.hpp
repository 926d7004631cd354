#pragma once
// The picture: an SDL window (resizable, portrait) or an offscreen software target of a fixed size. Each
// rendered frame clears the output to black, lets every active camera (by depth) clear its viewport and draw
// the world's sprites and particles, then draws the canvases over it all in screen space.
// Headless, a frame is drawn only when a screenshot asks for one.
//
// A frame is first written down as a list of drawing commands and then carried out. On SDL's software
// renderer the picture is kept from one frame to the next, and only the parts of the output where this
// frame's list differs from the last one's are drawn again (every command that touches them, clipped to
// them): a board at rest costs a few copies, not a whole frame of blending.

#include <SDL.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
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
  // For drawing with SDL directly (a clear that is still held is done first); the next frame then draws
  // every pixel again.
  SDL_Renderer* sdl() {
    FlushClear();
    frameKept_ = false;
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
  // The first frame of a scene has most of its labels to lay out: it is walked once with drawables handing
  // that work to Defer (drawing nothing meanwhile), the work runs on every core, and the frame is then drawn
  // with the pictures ready. Frame and RenderAndSave do this; off lays everything out as it is drawn.
  bool deferring() const { return deferring_ && !drawingStatic_; }
  void Defer(std::function<void()> work) { deferred_.push_back(std::move(work)); }
  void SetLayOutAhead(bool on) { layOutAhead_ = on; }
  // Pictures made on every core the last time a frame was laid out ahead, for tests.
  std::size_t madeAhead() const { return madeAhead_; }
  // A pixel of the last frame drawn (windowed: draws one first); (0,0,0,0) outside the output.
  Color ReadPixel(int x, int y);
  std::uint64_t framesRendered() const { return framesRendered_; }
  // Every pixel of the last frame drawn, row by row, as 0xAARRGGBB (windowed: read back from the window).
  void ReadPixels(std::vector<std::uint32_t>& out);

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
  // On by default on SDL's software renderer: only the parts of the output whose drawing changed since the
  // last frame are drawn again. Off draws every pixel every frame, which must give the same picture.
  void SetChangedAreasOnly(bool on);
  bool changedAreasOnly() const { return changedOnly_; }
  // On by default on SDL's software renderer: a frame's list is carried out in horizontal bands of the output
  // at once, one band a core, with SDL's own blitters on each band's view of the pixels. Off carries it out
  // through SDL's renderer on this thread, which must give the same picture.
  void SetDrawInBands(bool on) { inBands_ = on; }
  bool drawInBands() const { return inBands_; }
  // The next frame draws every pixel again (after something drew into the output by hand).
  void RedrawAll() { frameKept_ = false; }
  // What the last frame drew, for tests and benchmarks.
  struct FrameStats {
    std::size_t commands = 0;
    std::size_t areas = 0;          // rectangles drawn again (0 with the whole output)
    std::uint64_t pixelsDrawn = 0;  // their area in pixels
    bool whole = true;              // every pixel was drawn
    std::size_t bands = 0;          // bands drawn at once (0: through SDL's renderer on one thread)
  };
  // What windows were shown, frame by frame since the start, for tests and the frame log: a window on the
  // software renderer is sent only the rectangles that changed, and nothing when nothing did.
  struct PresentStats {
    std::uint64_t whole = 0;    // frames that sent the whole picture
    std::uint64_t partial = 0;  // frames that sent changed rectangles only
    std::uint64_t none = 0;     // frames with nothing to send
    std::uint64_t pixels = 0;   // pixels sent in all
  };
  const PresentStats& presents() const { return presents_; }
  const FrameStats& lastFrame() const { return stats_; }
  // How many times a camera's static layers were drawn (into the cached picture or, with the cache off,
  // onto the screen), for tests and benchmarks.
  std::uint64_t staticLayerDraws() const { return staticLayerDraws_; }

  // A white pixel and a soft round dot, for plain rectangles and particles.
  static std::shared_ptr<Texture> WhiteTexture();
  static std::shared_ptr<Texture> SoftDotTexture();

 private:
  void Construct();
  // LayOutAhead, then RenderNow.
  void RenderLaidOutAhead();
  void LayOutAhead();
  // In the walk ahead: what a drawing of `texture` will need made (its pixels, a scaled copy).
  void NeedAhead(Texture& texture, const SDL_Rect* scaledTo);
  void CreateOffscreen(int width, int height);
  void DestroyOutput();
  bool Save(const std::filesystem::path& png, std::string& error);
  void DrawCameraPass(Camera& camera);
  SDL_Rect InitialWindowRect() const;
  // Draws the camera's first `count` drawables into its cached picture if they changed, then copies it.
  // False (and the cache switched off) when the renderer cannot draw into a texture.
  bool DrawStaticLayers(Camera& camera, const SDL_Rect& view, std::size_t count);
  void DropCaches();
  struct ScaledEntry;
  // `texture` scaled to w x h as SDL's software copy scales it, kept while it is drawn; null when it cannot be.
  const ScaledEntry* ScaledCopy(Texture& texture, int w, int h);
  void ForgetUnusedCopies();
  // A w x h texture on SDL's software renderer whose pixels (`pixels`, w a row) are written and read in
  // place; null when there is none.
  SDL_Texture* StreamingTexture(int w, int h, std::uint32_t*& pixels);
  static bool StretchLinear(Texture& texture, int w, int h, std::uint32_t* out);
  void FlushClear();
  // About to replace every pixel of `opaque` with opaque ones: a held clear is dropped if that is the whole
  // output, else done now.
  void CoverOrFlush(const SDL_Rect& opaque);

  // One drawing call of a frame, with the clip it was made under and the output pixels it can touch.
  struct Command {
    enum class Kind : std::uint8_t { Clear, Fill, Copy, CopyFloat, CopyTurned, Geometry };
    Kind kind = Kind::Fill;
    SDL_BlendMode blend = SDL_BLENDMODE_BLEND;
    SDL_RendererFlip flip = SDL_FLIP_NONE;
    bool hasSrc = false;
    bool hasClip = false;
    // SDL scales this copy after clipping it, so its pixels depend on the clip: it is drawn whole or not at
    // all.
    bool wholeOnly = false;
    SDL_Color color{};
    SDL_Texture* texture = nullptr;
    std::uint64_t content = 0;  // what the texture holds: a texture's id or a kept picture's version
    SDL_Rect src{};
    SDL_Rect clip{};
    SDL_Rect bounds{};
    SDL_Rect dstWhole{};
    SDL_FRect dst{};
    float angle = 0.0f;
    int firstVertex = 0;
    int vertexCount = 0;
    int firstIndex = 0;
    int indexCount = 0;
    // Output pixels it makes wholly opaque, whatever lay there (empty: none): what was drawn before it
    // there does not show.
    std::array<SDL_Rect, 2> solid{};
    // The texture's pixels as SDL holds them (0xAARRGGBB, `pitch` pixels a row), for drawing in bands;
    // null where only SDL can draw it.
    const std::uint32_t* pixels = nullptr;
    int pitch = 0;
    int textureWidth = 0;
    int textureHeight = 0;
  };
  // Whether a band draws `c` just as SDL's software renderer does, and the part of its picture a copy takes
  // as SDL clips it (false when none).
  static bool BandDraws(const Command& c);
  static bool SourceRect(const Command& c, SDL_Rect& src);
  bool immediate() const { return !recording_ || drawingStatic_; }
  // Carries `c` out now, or writes it into the frame's list.
  void Emit(Command& c);
  // Carries `c` out, clipped to `area` as well when there is one.
  void Execute(const Command& c, const SDL_Rect* area, const SDL_Vertex* vertices, const int* indices);
  void ApplySdlClip(const SDL_Rect* clip);
  // Carries out the frame's list: where it differs from the last frame's, or everywhere.
  void Replay();
  bool SameCommand(const Command& a, const Command& b) const;
  bool TouchesChanged(const SDL_Rect& r) const;
  // Marks the tiles of `r` that are not covered; CoverTiles covers those wholly inside `solid`.
  void MarkUncovered(const SDL_Rect& r);
  void CoverTiles(const SDL_Rect& solid);
  void ChangedAreas();
  // Drawing in bands (RendererBands.cpp): the surface SDL's renderer draws the frame into, when its pixels
  // can be reached (null otherwise); whether every command this frame draws can be drawn without SDL's
  // renderer; and the drawing itself, on every core.
  SDL_Surface* OutputSurface();
  bool BandsCanDraw() const;
  void DrawBands();
  struct Band;
  void DrawBand(Band& band);
  // Turns the pictures the frame's list asked for (all at once, on every core) and uploads them.
  void TurnPending();
  struct TurnJob {
    PictureCache* cache;
    int width;
    int height;
    float angle;
    bool flipX;
    bool flipY;
    int side;
  };
  std::vector<TurnJob> pendingTurns_;
  std::uint64_t NextVersion() { return ++versions_; }

  // The picture of a camera's static layers and what it was drawn from.
  struct StaticPicture {
    Weak<Camera> camera;
    SDL_Texture* texture = nullptr;
    int width = 0;
    int height = 0;
    std::uint64_t key = 0;
    std::uint64_t version = 0;
    // Drawing in bands: the texture holds the view alone, and these are its own pixels (null otherwise).
    std::uint32_t* pixels = nullptr;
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
    std::uint64_t version;
    std::uint32_t* pixels;  // the texture's own, for drawing in bands
  };
  std::unordered_map<ScaledKey, ScaledEntry, ScaledKeyHash> scaledCopies_;
  bool software_ = false;
  bool keepCopies_ = true;
  bool drawingStatic_ = false;  // into a static layers' picture: drawn at once, not written down
  // Reused every frame so that drawing needs no heap.
  std::vector<Camera*> cameras_;
  std::vector<WorldDrawable*> drawables_;
  std::vector<ScreenLayer*> layers_;

  // The frame being written down and the last one carried out, with their triangles.
  bool changedOnly_ = true;
  bool recording_ = false;
  bool frameKept_ = false;  // the output holds the last frame's list, drawn whole
  std::vector<Command> commands_;
  std::vector<Command> lastCommands_;
  std::vector<SDL_Vertex> vertices_;
  std::vector<SDL_Vertex> lastVertices_;
  std::vector<int> indices_;
  std::vector<int> lastIndices_;
  int keptWidth_ = 0;
  int keptHeight_ = 0;
  // Changed tiles of the output, and the rectangles they make.
  std::vector<std::uint8_t> tiles_;
  // While matching: which of this frame's commands match the last frame's, and what differs, each with the
  // first of this frame's commands drawn after it (those may hide it).
  struct Mark {
    SDL_Rect rect;
    std::size_t coveredFrom;
  };
  std::vector<std::uint8_t> matched_;
  std::vector<Mark> marks_;
  std::vector<std::uint8_t> covered_;
  SDL_Rect coverArea_{};
  int tilesX_ = 0;
  int tilesY_ = 0;
  std::size_t markedTiles_ = 0;  // tiles marked this frame, and the rows they lie in
  int markedTop_ = 0;
  int markedBottom_ = -1;
  std::vector<SDL_Rect> areas_;
  std::vector<SDL_Rect> openAreas_;
  bool sdlClipOn_ = false;
  SDL_Rect sdlClip_{};
  std::uint64_t versions_ = 0;
  FrameStats stats_;
  // Drawing in bands: one view of the output's pixels per band, and the rows each band draws this frame.
  bool inBands_ = true;
  bool layOutAhead_ = true;
  bool deferring_ = false;
  std::vector<std::function<void()>> deferred_;
  const Scene* aheadScene_ = nullptr;  // the scene the last frame was laid out ahead for
  std::vector<Texture*> toPaint_;
  struct AheadCopy {
    Texture* texture;
    int width;
    int height;
    std::vector<std::uint32_t> pixels;  // empty when it could not be made
  };
  std::vector<AheadCopy> aheadCopies_;
  std::size_t madeAhead_ = 0;
  std::vector<std::unique_ptr<Band>> bands_;
  const void* bandPixels_ = nullptr;  // the output the views were made for
  int bandPitch_ = 0;
  std::vector<std::int64_t> rowWork_;
  // Until the window manager's frame has come, a placed window looks for it once a frame, then puts the
  // picture back where it was asked to be and fits the frame on the display.
  void FitFrame();
  bool fitPending_ = false;
  // The parts drawn again this frame, to be sent to the display; whole when the display's copy of the window
  // cannot be trusted (new, resized, uncovered).
  void Present();
  static int WatchWindow(void* self, SDL_Event* event);
  bool keptWindow_ = false;  // the software renderer draws straight into the window's own pixels
  bool presentWhole_ = true;
  bool windowStale_ = true;
  std::vector<SDL_Rect> presentAreas_;
  PresentStats presents_;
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
