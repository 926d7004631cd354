/*
 * Walks the object tree below a canvas and hands its active graphics to a visitor, together with
 * their placement, alpha, locks and clip. Canvas::Walk gathers the starting state and the
 * renderer's clip, then Walker::Visit recurses, passing the state down by value so that siblings
 * do not affect each other. DrawScreen walks with a visitor that draws; a walk without a renderer
 * serves hit tests. A nested canvas ends the walk of the layer above it and gets its own turn
 * through ActiveInDrawOrder.
 */
#include "engine/ui/Canvas.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <typeinfo>

#include "engine/render/Renderer.hpp"
#include "engine/ui/Graphic.hpp"
#include "engine/ui/UiSpace.hpp"

namespace eng {

namespace {

// What the ancestors add up to: alphas multiply, a lock set by one group stays on for all below
// it, and clip counts only while clipped is set.
struct WalkState {
  float alpha = 1.0f;
  bool interactable = true;
  bool blocksRaycasts = true;
  bool clipped = false;
  SDL_Rect clip{};
};

// Smallest whole-pixel box around the four mapped corners, so a rotated rectangle clips to its
// upright bounds. Edges round outwards: x from 10.2 to 20.5 gives x 10 and width 11.
SDL_Rect ScreenBounds(const UiPlacement& p) {
  const Affine m = ui::CanvasToScreen() * p.toCanvas;
  const Rect& r = p.rect;
  const Vec2 c[4] = {m.Apply({r.x, r.y}), m.Apply({r.x + r.width, r.y}), m.Apply({r.x, r.y + r.height}),
                     m.Apply({r.x + r.width, r.y + r.height})};
  float x0 = c[0].x, x1 = x0, y0 = c[0].y, y1 = y0;
  for (const Vec2& v : c) {
    x0 = std::min(x0, v.x);
    x1 = std::max(x1, v.x);
    y0 = std::min(y0, v.y);
    y1 = std::max(y1, v.y);
  }
  const int ix0 = static_cast<int>(std::floor(x0)), iy0 = static_cast<int>(std::floor(y0));
  return {ix0, iy0, static_cast<int>(std::ceil(x1)) - ix0, static_cast<int>(std::ceil(y1)) - iy0};
}

// What a component is to a walk. A walk meets every component of every interface object each frame, and
// most are not of these kinds: what a dynamic type is gets worked out once and remembered.
enum class Role : std::uint8_t { Other, Graphic, Rect, Canvas, Group, Mask };

Role RoleOf(Component& comp) {
  struct Known {
    const std::type_info* type;
    Role role;
  };
  // One table per thread, so lookups and additions need no lock.
  static thread_local std::array<Known, 64> known{};
  static thread_local std::size_t count = 0;
  const std::type_info& type = typeid(comp);
  for (std::size_t i = 0; i < count; ++i) {
    if (known[i].type == &type) return known[i].role;  // one record per kind: the address is enough
  }
  Role role = Role::Other;
  // The first match wins, and Visit relies on the answer: the role picks the static_cast it
  // applies to the component.
  if (dynamic_cast<Graphic*>(&comp)) {
    role = Role::Graphic;
  } else if (dynamic_cast<RectTransform*>(&comp)) {
    role = Role::Rect;
  } else if (dynamic_cast<Canvas*>(&comp)) {
    role = Role::Canvas;
  } else if (dynamic_cast<CanvasGroup*>(&comp)) {
    role = Role::Group;
  } else if (dynamic_cast<RectMask2D*>(&comp)) {
    role = Role::Mask;
  }
  if (count < known.size()) known[count++] = Known{&type, role};  // past that many kinds, asked every time
  return role;
}

class Walker {
 public:
  Walker(bool drawing, const std::function<void(const UiNode&)>& visit, Renderer* renderer)
      : drawing_(drawing), visit_(visit), renderer_(renderer) {}

  // Reads the object's components before visiting anything, so a group or mask also covers
  // graphics on its own object, whatever order they were added in. An inactive object drops out
  // with its whole subtree.
  void Visit(GameObject& g, const UiPlacement& parent, WalkState st, bool layerRoot) {
    if (!g.activeSelf()) return;
    RectTransform* rt = nullptr;
    Canvas* canvas = nullptr;
    bool mask = false;
    // Objects carry one graphic, rarely a few; more than four on one object are not drawn.
    std::array<Graphic*, 4> graphics{};
    std::size_t graphicCount = 0;
    for (const auto& c : g.components()) {
      Component* comp = c.get();
      // A disabled component counts as absent. A disabled nested canvas therefore no longer splits
      // off a layer, and its graphics are walked with the layer above.
      if (!comp->enabled()) continue;
      switch (RoleOf(*comp)) {
        case Role::Graphic:
          if (graphicCount < graphics.size()) graphics[graphicCount++] = static_cast<Graphic*>(comp);
          break;
        case Role::Rect:
          rt = static_cast<RectTransform*>(comp);
          break;
        case Role::Canvas:
          canvas = static_cast<Canvas*>(comp);
          break;
        case Role::Group: {
          const auto* grp = static_cast<CanvasGroup*>(comp);
          // Each group is clamped before it multiplies in, so no group can brighten what another
          // has faded: 0.5 inside 0.5 leaves 0.25.
          st.alpha *= Clamp01(grp->alpha);
          st.interactable = st.interactable && grp->interactable;
          st.blocksRaycasts = st.blocksRaycasts && grp->blocksRaycasts;
          break;
        }
        case Role::Mask:
          mask = true;
          break;
        case Role::Other:
          break;
      }
    }
    if (canvas && !layerRoot) return;  // a layer of its own
    // Only drawing skips a fully faded subtree. A hit-test walk still visits it, so alpha 0 alone
    // does not let presses through.
    if (drawing_ && st.alpha <= 0.0f) return;
    UiPlacement here = parent;
    // A root canvas takes the root placement even when it has a RectTransform. An object without a
    // RectTransform keeps its parent's placement.
    if (layerRoot && canvas && canvas->isRootCanvas()) {
      here = RootCanvasPlacement();
    } else if (rt) {
      here = rt->PlaceIn(parent, drawing_);
    }
    const bool hadClip = st.clipped;
    const SDL_Rect oldClip = st.clip;
    if (mask) {
      SDL_Rect bounds = ScreenBounds(here);
      // A mask inside a mask can only narrow the clip, never widen it.
      if (st.clipped) SDL_IntersectRect(&bounds, &st.clip, &bounds);
      st.clipped = true;
      st.clip = bounds;
      if (drawing_ && renderer_) ApplyClip(st);
    }
    for (std::size_t i = 0; i < graphicCount; ++i) {
      visit_(UiNode{graphics[i], here, st.alpha, st.interactable, st.blocksRaycasts, st.clipped, st.clip});
    }
    const auto& children = g.children();
    for (std::size_t i = 0; i < children.size(); ++i) Visit(*children[i], here, st, false);
    // Puts the outer clip back once the subtree is done; otherwise the siblings that follow would
    // be cut by this mask.
    if (mask && drawing_ && renderer_) {
      WalkState back = st;
      back.clipped = hadClip;
      back.clip = oldClip;
      ApplyClip(back);
    }
  }

  void SetBaseClip(const SDL_Rect* base) {
    hasBase_ = base != nullptr;
    if (base) base_ = *base;
  }

 private:
  void ApplyClip(const WalkState& st) {
    if (!st.clipped) {
      renderer_->SetClip(hasBase_ ? &base_ : nullptr);
      return;
    }
    SDL_Rect c = st.clip;
    // The base clip was on the renderer before the walk began, and a mask must not show anything
    // outside it.
    if (hasBase_ && !SDL_IntersectRect(&c, &base_, &c)) c = SDL_Rect{0, 0, 0, 0};
    if (c.w <= 0 || c.h <= 0) c = SDL_Rect{-1, -1, 1, 1};  // nothing visible, but clipping stays on
    renderer_->SetClip(&c);
  }

  bool drawing_;
  // A reference to the caller's function, so a walker must not outlive the call that made it.
  const std::function<void(const UiNode&)>& visit_;
  Renderer* renderer_;
  bool hasBase_ = false;
  SDL_Rect base_{};
};

}  // namespace

bool Canvas::isRootCanvas() const {
  for (const GameObject* g = gameObject().parent(); g; g = g->parent()) {
    for (const auto& c : g->components()) {
      if (dynamic_cast<const Canvas*>(c.get())) return false;
    }
  }
  return true;
}

// The object's own canvas counts, and so does a disabled one.
Canvas* Canvas::Of(const GameObject& object) {
  for (const GameObject* g = &object; g; g = g->parent()) {
    for (const auto& c : g->components()) {
      if (auto* cv = dynamic_cast<Canvas*>(c.get())) return cv;
    }
  }
  return nullptr;
}

void Canvas::Walk(bool forDrawing, const std::function<void(const UiNode&)>& visit, Renderer* renderer) {
  WalkState st;
  UiPlacement start = RootCanvasPlacement();
  if (!isRootCanvas()) {
    // A nested layer still fades and locks with the groups above it.
    for (const GameObject* g = gameObject().parent(); g; g = g->parent()) {
      // The climb starts at the parent because Visit applies the group on the canvas's own object;
      // including it here would apply its alpha twice.
      if (const auto* grp = g->GetComponent<CanvasGroup>(); grp && grp->enabled()) {
        st.alpha *= Clamp01(grp->alpha);
        st.interactable = st.interactable && grp->interactable;
        st.blocksRaycasts = st.blocksRaycasts && grp->blocksRaycasts;
      }
    }
    if (gameObject().parent()) start = PlacementOf(*gameObject().parent(), forDrawing);
  }
  Walker walker(forDrawing, visit, renderer);
  if (renderer) walker.SetBaseClip(renderer->clip());
  const SDL_Rect* base = renderer ? renderer->clip() : nullptr;
  const bool hadBase = base != nullptr;
  // Copied by value, as the walk changes the clip and the pointer may refer to the renderer's own
  // record of it.
  const SDL_Rect baseCopy = hadBase ? *base : SDL_Rect{};
  walker.Visit(gameObject(), start, st, true);
  if (renderer) renderer->SetClip(hadBase ? &baseCopy : nullptr);
}

void Canvas::DrawScreen(Renderer& renderer) {
  const float scale = ui::CanvasScale();
  if (scale <= 0.0f) return;
  const struct {
    Renderer& renderer;
    Affine toScreen;
    float scale;
  } frame{renderer, ui::CanvasToScreen(), scale};
  // One pointer captured: the visitor fits in std::function's own room, so drawing needs no heap.
  const auto* f = &frame;
  // The captured pointer refers to a local, which works because Walk calls the visitor before
  // returning and does not keep it.
  Walk(
      true,
      [f](const UiNode& node) {
        // The product applies right to left: from the graphic's space to the canvas, then to the
        // screen.
        const UiDrawContext ctx{f->renderer, f->toScreen * node.placement.toCanvas, node.placement.rect, node.alpha,
                                f->scale};
        node.graphic->Draw(ctx);
      },
      &renderer);
}

std::vector<Canvas*> Canvas::ActiveInDrawOrder() {
  std::vector<Canvas*> out;
  ActiveInDrawOrder(out);
  return out;
}

void Canvas::ActiveInDrawOrder(std::vector<Canvas*>& out) {
  out.clear();
  for (ScreenLayer* l : ScreenLayer::All()) {
    auto* c = dynamic_cast<Canvas*>(l);
    if (c && c->isActiveAndEnabled()) out.push_back(c);
  }
  // A stable insertion sort: a scene has a handful of canvases, and std::stable_sort takes a heap buffer.
  for (std::size_t i = 1; i < out.size(); ++i) {
    Canvas* c = out[i];
    std::size_t j = i;
    // The strict comparison keeps ties in the order of ScreenLayer::All(): sorting orders 5, 0, 5
    // become 0, 5, 5 with the two fives unswapped.
    for (; j > 0 && c->sortingOrder < out[j - 1]->sortingOrder; --j) out[j] = out[j - 1];
    out[j] = c;
  }
}

}  // namespace eng
