#pragma once
// The in-match shop's arithmetic, apart from its panel: how an entry's price is drawn and how the player's
// free pieces are counted against the reservations of taken entries.

#include <functional>
#include <map>
#include <utility>
#include <vector>

namespace mergeduel {

// The kinds of entry, in the order their numbers are stored.
enum class ShopItemType { Expansion = 0, SizeDown = 1, Delete = 2 };

const char* ShopItemTypeName(ShopItemType type);

// A price: full level -> number of the player's pieces of that level, in the order the levels were added.
using PriceList = std::vector<std::pair<int, int>>;

// Adds level -> count unless the price already asks for that level (the first entry of a level wins).
void AddPrice(PriceList& price, int level, int count);

// A repeatable draw from `min` to `max` - 1 for the given `add` (the save-data manager's ModifyNumber).
using PriceDraw = std::function<int(int min, int max, int add)>;

// The price of one entry for a player at expansion `e` and size-down `s`; `deleteLv` is the level a Delete
// entry removes. Levels below the player's lowest level (3e) are asked at the lowest level instead.
PriceList DrawPrice(ShopItemType type, int e, int s, int deleteLv, const PriceDraw& d);

// The player's pieces of `level` on the board (`census`) less those reserved by taken entries.
int FreePieces(const std::map<int, int>& census, const std::map<int, int>& reserved, int level);

// Whether the free pieces cover every level of `price`. A level the board has no piece of never does.
bool CanPay(const PriceList& price, const std::map<int, int>& census, const std::map<int, int>& reserved);

// Reserves `price` (sign +1) or gives it back (sign -1).
void Reserve(std::map<int, int>& reserved, const PriceList& price, int sign);

}  // namespace mergeduel
