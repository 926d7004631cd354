#pragma once
// The versus panel: each level control stores the opponent's level and starts a versus match; the friend
// control starts the duel between two people on one screen.

#include "engine/core/Object.hpp"

namespace mergeduel {

class Main_VS_mode : public eng::Component {
 public:
  void SetVsLv(int lv);
  void PlayFriend();
};

// The solo panel: opened together with the options; its start control is scene data.
class Main_N_mode : public eng::Component {};

}  // namespace mergeduel
