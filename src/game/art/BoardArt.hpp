#pragma once
// Pictures of the play field, drawn with Cairo once per process: the backdrop, the container, the drop line,
// the aiming line and plain interface shapes.

#include <functional>
#include <memory>

#include "engine/render/Sprite.hpp"

typedef struct _cairo cairo_t;

namespace mergeduel::board {

// A picture of w × h pixels painted by `paint` on a transparent surface when it is first shown, `ppu` pixels
// per world unit.
std::shared_ptr<eng::Sprite> DrawSprite(const char* name, int w, int h, float ppu,
                                        const std::function<void(cairo_t*)>& paint);

// A tall backdrop with a soft vertical gradient and a few faint bubbles.
std::shared_ptr<eng::Sprite> Backdrop();
// The inside of the container: a rounded, lightly tinted glass panel, 1 unit wide at scale 1.
std::shared_ptr<eng::Sprite> ContainerGlass();
// A wall or floor bar with rounded ends.
std::shared_ptr<eng::Sprite> Bar();
// A horizontal dashed line, 1 unit long.
std::shared_ptr<eng::Sprite> DashedLine();
// A vertical column of dots, 1 unit tall.
std::shared_ptr<eng::Sprite> DottedColumn();
// A small right-pointing arrow for level chains.
std::shared_ptr<eng::Sprite> Arrow();
// A gold coin.
std::shared_ptr<eng::Sprite> Coin();
// A loudspeaker with sound waves (`on`) or with a cross beside it (muted), white, for the mute control.
std::shared_ptr<eng::Sprite> Speaker(bool on);
// The lobby's backdrop: a soft diagonal gradient with scattered dots.
std::shared_ptr<eng::Sprite> LobbyBackdrop();

}  // namespace mergeduel::board
