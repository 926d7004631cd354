#pragma once
// Pictures of the duel, drawn with Cairo once per process: item and currency icons, the seven effect
// pictures, the result emblems and the ceiling bar.

#include <memory>

#include "engine/render/Sprite.hpp"

namespace mergeduel::versusart {

// Item icons by item number: 0 ceiling attack, 1 ceiling defence, 2 size attack, 3 size defence.
std::shared_ptr<eng::Sprite> ItemIcon(int item);
// What an item is paid with: 0 ATK (a sword), 1 DEF (a shield).
std::shared_ptr<eng::Sprite> CurrencyIcon(int currency);
// Effect pictures 0 to 6: attack, held defence, the four items (2 to 5), critical attack.
std::shared_ptr<eng::Sprite> EffectPicture(int index);
// The result emblems: a crown for the winner, a rain cloud for the loser.
std::shared_ptr<eng::Sprite> ResultEmblem(bool win);
// The ceiling: a bar with teeth pointing down, 1 unit long.
std::shared_ptr<eng::Sprite> CeilingBar();

}  // namespace mergeduel::versusart
