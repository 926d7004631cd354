#pragma once
// The game's scenes; a scene's name is the name of its enumerator.

#include <array>
#include <optional>
#include <string_view>

namespace mergeduel {

// FriendBattleGameScene: the duel between two people on one screen.
enum class mScene {
  LobbyScene = 0,
  NormalGameScene = 1,
  CpuBattleGameScene = 2,
  StreamingScene = 3,
  FriendBattleGameScene = 4
};

inline constexpr std::array<std::string_view, 5> kSceneNames = {"LobbyScene", "NormalGameScene", "CpuBattleGameScene",
                                                                "StreamingScene", "FriendBattleGameScene"};

constexpr std::string_view SceneName(mScene s) { return kSceneNames[static_cast<int>(s)]; }

inline std::optional<mScene> SceneFromName(std::string_view name) {
  for (std::size_t i = 0; i < kSceneNames.size(); ++i) {
    if (kSceneNames[i] == name) return static_cast<mScene>(i);
  }
  return std::nullopt;
}

}  // namespace mergeduel
