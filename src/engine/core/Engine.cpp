/*
 * Owns the scene and the systems and drives both through one frame at a time. Scene changes come
 * together in DoLoad, either at once through LoadSceneNow or near the end of Frame for a name that
 * LoadScene has stored. The Time functions reach the same clock through the current-engine
 * pointer, so they throw when no engine exists.
 */
#include "engine/core/Engine.hpp"

#include <random>
#include <stdexcept>

#include "engine/core/Log.hpp"
#include "engine/core/Random.hpp"

namespace eng {

namespace {
Engine* g_current = nullptr;
}

Engine::Engine(EngineOptions options) : options_(options) {
  // A seed of 0 counts as given, since the optional is tested and not its value. Otherwise two
  // random draws fill the high and low halves.
  seed_ = options_.seed ? *options_.seed
                        : (static_cast<std::uint64_t>(std::random_device{}()) << 32) ^ std::random_device{}();
  Random::Generator().Seed(seed_);
  // Engines stack: a second one hides the first and its destructor puts the first back, so they
  // must be destroyed in reverse order.
  previous_ = g_current;
  g_current = this;
}

Engine::~Engine() {
  if (scene_) {
    // The scene goes while the systems still exist, because each of them is told about it first.
    for (auto& e : systems_) e.system->OnSceneUnloading(*scene_);
    scene_.reset();
  }
  // Systems go in reverse order of creation.
  while (!systems_.empty()) systems_.pop_back();
  // Restored last, so Engine::Get still finds this engine while the scene and the systems are
  // being destroyed.
  g_current = previous_;
}

Engine& Engine::Get() {
  if (!g_current) throw std::logic_error("no engine is running");
  return *g_current;
}

Engine* Engine::TryGet() { return g_current; }

// Registering a name again replaces its builder.
void Engine::RegisterScene(std::string name, SceneBuilder builder) { builders_[std::move(name)] = std::move(builder); }

bool Engine::HasScene(std::string_view name) const { return builders_.find(name) != builders_.end(); }

std::vector<std::string> Engine::SceneNames() const {
  std::vector<std::string> out;
  for (const auto& [n, b] : builders_) out.push_back(n);
  return out;
}

void Engine::LoadScene(std::string_view name) {
  if (!HasScene(name)) {
    Log::Error("unknown scene \"{}\"", name);
    return;
  }
  // Only the last valid request of a frame counts. An unknown name returns above and leaves an
  // earlier request standing.
  pendingLoad_ = std::string(name);
}

void Engine::LoadSceneNow(std::string_view name) {
  if (!HasScene(name)) throw std::invalid_argument("unknown scene \"" + std::string(name) + "\"");
  // A request left over from before would otherwise replace this scene at the end of the next
  // frame.
  pendingLoad_.reset();
  DoLoad(std::string(name));
}

int Engine::AddSceneListener(SceneListener listener) {
  const int id = nextListener_++;
  sceneListeners_.emplace(id, std::move(listener));
  return id;
}

void Engine::RemoveSceneListener(int id) { sceneListeners_.erase(id); }

void Engine::DoLoad(const std::string& name) {
  if (scene_) {
    for (auto& e : systems_) e.system->OnSceneUnloading(*scene_);
    scene_.reset();  // the old scene goes whole, its objects' destruction steps included
  }
  scene_ = std::make_unique<Scene>(name, *this);
  // Listeners hear the name when the new scene exists but is still empty. Ids count up and the map
  // is sorted by them, so listeners run in the order they were added.
  for (auto& [id, fn] : sceneListeners_) fn(name);
  {
    // Build with lifecycle calls held; closing the scope runs every creation step.
    auto guard = scene_->Defer();
    builders_.at(name)(*scene_);
  }
  for (auto& e : systems_) e.system->OnSceneLoaded(*scene_);
  scene_->RunStarts();
}

void Engine::Frame(float dt) {
  time_.unscaledDeltaTime = dt;
  // A time scale of 0 stops the scaled clock, while unscaled time and the frame count go on.
  time_.deltaTime = dt * time_.timeScale;
  time_.time += time_.deltaTime;
  time_.unscaledTime += dt;
  ++time_.frameCount;

  auto runPhase = [this](Phase phase) {
    // Indexing keeps the loop valid if a system adds another during its Frame: the vector may move
    // its entries, which would break an iterator.
    for (std::size_t i = 0; i < systems_.size(); ++i) {
      if (systems_[i].phase == phase) systems_[i].system->Frame(*this);
    }
  };

  runPhase(Phase::Input);
  runPhase(Phase::Physics);
  if (scene_) {
    scene_->RunStarts();
    scene_->RunUpdates();
  }
  runPhase(Phase::Late);
  if (scene_) scene_->FlushDestroyed();
  if (pendingLoad_) {
    // The request is taken out before the load, so a LoadScene call made while the new scene is
    // built or started survives for the next frame.
    std::string name = std::move(*pendingLoad_);
    pendingLoad_.reset();
    DoLoad(name);
  }
  runPhase(Phase::Render);
}

// ---- Time ----

namespace Time {
namespace {
TimeState& T() { return Engine::Get().time(); }
}  // namespace
// Code shared between fixed steps and frames gets the step that fits where it is called.
float deltaTime() { return T().inFixedStep ? T().fixedDeltaTime : T().deltaTime; }
float unscaledDeltaTime() { return T().unscaledDeltaTime; }
float time() { return T().time; }
float unscaledTime() { return T().unscaledTime; }
float timeScale() { return T().timeScale; }
void SetTimeScale(float scale) { T().timeScale = scale < 0.0f ? 0.0f : scale; }
float fixedDeltaTime() { return T().fixedDeltaTime; }
int targetFrameRate() { return T().targetFrameRate; }
void SetTargetFrameRate(int fps) { T().targetFrameRate = fps; }
bool runInBackground() { return T().runInBackground; }
void SetRunInBackground(bool on) { T().runInBackground = on; }
std::uint64_t frameCount() { return T().frameCount; }
}  // namespace Time

}  // namespace eng
