/*
 * Plays a burst for one second and then returns its object to the effect pool, or returns it at
 * once if the match has ended.
 */
#include "game/match/IceP.hpp"

#include "engine/pool/ObjectPool.hpp"
#include "engine/render/ParticleSystem.hpp"
#include "engine/routine/DelayedCalls.hpp"
#include "game/match/LogicManager.hpp"

namespace mergeduel {

void IceP::OnEnable() {
  // A reused object may still carry the scale of its last use.
  transform().SetLocalScale(eng::Vec2{1.0f, 1.0f});
  const LogicManager* lm = LogicManager::Instance();
  if (lm && lm->IsEndGame) {
    despawn();
    return;
  }
  if (particleSystem) particleSystem->Play();
  eng::DelayedCalls::Get().Invoke(this, "despawn", 1.0f, [this] { despawn(); });
}

void IceP::despawn() {
  if (particleSystem) particleSystem->Stop();
  if (LogicManager* lm = LogicManager::Instance(); lm && lm->effectPool) lm->effectPool->Despawn(&gameObject());
}

}  // namespace mergeduel
