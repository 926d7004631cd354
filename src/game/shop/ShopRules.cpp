#include "game/shop/ShopRules.hpp"

#include <algorithm>

namespace mergeduel {

const char* ShopItemTypeName(ShopItemType type) {
  switch (type) {
    case ShopItemType::Expansion:
      return "Expansion";
    case ShopItemType::SizeDown:
      return "SizeDown";
    case ShopItemType::Delete:
      return "Delete";
  }
  return "?";
}

void AddPrice(PriceList& price, int level, int count) {
  const bool known = std::any_of(price.begin(), price.end(), [level](const auto& e) { return e.first == level; });
  if (!known) price.emplace_back(level, count);
}

namespace {

// Draws a level from 0 to 7 other than `other`, trying the adds in order; the last draw stands even if it
// still equals `other`.
int DrawOther(const PriceDraw& d, int other, std::initializer_list<int> adds) {
  int v = other;
  for (const int add : adds) {
    v = d(0, 8, add);
    if (v != other) break;
  }
  return v;
}

}  // namespace

PriceList DrawPrice(ShopItemType type, int e, int s, int deleteLv, const PriceDraw& d) {
  PriceList drawn;
  switch (type) {
    case ShopItemType::Expansion: {
      AddPrice(drawn, 3 * e + 8, 2);  // two pieces of the side's top level
      const int a = d(0, 8, e + 10001);
      AddPrice(drawn, 3 * e + a, d(1, 3, e + 10001));
      const int b = DrawOther(d, a, {e + 20001, e + 20101, e + 20201, e + 20301});
      AddPrice(drawn, 3 * e + b, d(1, 2, e + 20001));
      break;
    }
    case ShopItemType::SizeDown: {
      const int a = d(0, 8, s + 1001);
      AddPrice(drawn, 3 * s + a, d(1, 3, s + 1001));
      const int b = DrawOther(d, a, {s + 2001, s + 2101, s + 2201, s + 2301});
      AddPrice(drawn, 3 * s + b, d(1, 2, s + 2001));
      // c is drawn again only while it equals both a and b; equal to one of them, its level is already asked.
      int c = d(0, 8, s + 3001);
      for (const int add : {s + 3101, s + 3201, s + 3301, s + 3401, s + 3501}) {
        if (!(a == b && b == c)) break;
        c = d(0, 8, add);
      }
      AddPrice(drawn, 3 * s + c, d(1, 3, s + 3001));
      break;
    }
    case ShopItemType::Delete:
      AddPrice(drawn, deleteLv + 2, 2);
      break;
  }
  // Pieces below the side's lowest level are swept off the board, so such a price is asked at the lowest.
  PriceList raised;
  for (const auto& [level, count] : drawn) AddPrice(raised, std::max(level, 3 * e), count);
  return raised;
}

int FreePieces(const std::map<int, int>& census, const std::map<int, int>& reserved, int level) {
  const auto h = census.find(level);
  const auto r = reserved.find(level);
  return (h == census.end() ? 0 : h->second) - (r == reserved.end() ? 0 : r->second);
}

bool CanPay(const PriceList& price, const std::map<int, int>& census, const std::map<int, int>& reserved) {
  return std::all_of(price.begin(), price.end(), [&](const auto& e) {
    return census.contains(e.first) && FreePieces(census, reserved, e.first) >= e.second;
  });
}

void Reserve(std::map<int, int>& reserved, const PriceList& price, int sign) {
  for (const auto& [level, count] : price) reserved[level] += sign * count;
}

}  // namespace mergeduel
