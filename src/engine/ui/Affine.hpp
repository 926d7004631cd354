#pragma once
// A 2D affine map: x' = a x + c y + tx, y' = b x + d y + ty.

#include <cmath>

#include "engine/core/Math.hpp"

namespace eng {

struct Affine {
  float a = 1.0f, b = 0.0f, c = 0.0f, d = 1.0f, tx = 0.0f, ty = 0.0f;

  static Affine Translate(Vec2 t) { return {1.0f, 0.0f, 0.0f, 1.0f, t.x, t.y}; }
  static Affine Scale(Vec2 s) { return {s.x, 0.0f, 0.0f, s.y, 0.0f, 0.0f}; }
  // Counter-clockwise in the map's own axes.
  static Affine Rotate(float degrees) {
    const float r = degrees * kDegToRad;
    const float cs = std::cos(r), sn = std::sin(r);
    return {cs, sn, -sn, cs, 0.0f, 0.0f};
  }

  Vec2 Apply(Vec2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
  Vec2 ApplyVector(Vec2 v) const { return {a * v.x + c * v.y, b * v.x + d * v.y}; }
  // (this * o)(p) = this(o(p))
  Affine operator*(const Affine& o) const {
    return {a * o.a + c * o.b, b * o.a + d * o.b,        a * o.c + c * o.d,
            b * o.c + d * o.d, a * o.tx + c * o.ty + tx, b * o.tx + d * o.ty + ty};
  }
  float Determinant() const { return a * d - b * c; }
  Affine Inverse() const {
    const float det = Determinant();
    if (std::fabs(det) < 1e-12f) return {0, 0, 0, 0, 0, 0};
    const float inv = 1.0f / det;
    const float na = d * inv, nb = -b * inv, nc = -c * inv, nd = a * inv;
    return {na, nb, nc, nd, -(na * tx + nc * ty), -(nb * tx + nd * ty)};
  }
};

}  // namespace eng
