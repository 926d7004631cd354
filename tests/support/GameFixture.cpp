/*
 * Helpers for tests that run the game headless or start it as a separate program: reading files
 * and command output, waiting on a condition, scratch directories, log recording and a fixture
 * that drives the engine. StartEngine has to come first, because the scene loaders, Step and Tap
 * all work through the engine it creates. Input is injected between frames, and Step then runs the
 * frames that follow it.
 */
#include "support/GameFixture.hpp"

#include <SDL_keycode.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <thread>

#include "engine/input/Input.hpp"
#include "engine/ui/RectTransform.hpp"
#include "engine/ui/UiSpace.hpp"
#include "game/shell/Systems.hpp"

namespace mergeduel {

namespace test {

// The services' desktop part: none for the game's tests (GameHooks.cpp), the program's own for the
// program's tests (ProgramHooks.cpp); the support library a test program links picks one.
mergeduel::SystemsHooks FixtureHooks();

// A file that cannot be opened reads as "", so a caller can poll for one that is yet to be
// written.
std::string Slurp(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Trailing newlines and spaces are cut, so "123\n" from `echo $!` comes back as "123"; inner
// newlines stay.
std::string Capture(const std::string& cmd) {
  std::string out;
  if (FILE* p = popen(cmd.c_str(), "r")) {
    char buf[512];
    while (std::fgets(buf, sizeof buf, p)) out += buf;
    pclose(p);
  }
  while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
  return out;
}

bool Eventually(const std::function<bool()>& ok, std::chrono::seconds limit) {
  const auto until = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < until) {
    if (ok()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  // One last try, so a condition met during the final sleep still counts.
  return ok();
}

TempDir::TempDir() {
  static std::atomic<int> counter{0};
  std::random_device rd;
  // The counter separates directories within one process, the process id those of parallel runs.
  path_ = std::filesystem::temp_directory_path() / ("mergeduel-test-" + std::to_string(::getpid()) + "-" +
                                                    std::to_string(counter++) + "-" + std::to_string(rd()));
  std::filesystem::create_directories(path_);
}

TempDir::~TempDir() {
  // With an error code the removal reports failure instead of throwing out of the destructor.
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

LogCapture::LogCapture() {
  id_ = eng::Log::AddListener([this](eng::LogLevel, std::string_view t) { lines_.emplace_back(t); });
}
LogCapture::~LogCapture() { eng::Log::RemoveListener(id_); }

int LogCapture::Count(const std::string& text) const {
  int n = 0;
  // Counts whole lines equal to the text, not lines containing it.
  for (const auto& l : lines_) n += (l == text);
  return n;
}

void GameFixture::StartEngine(int width, int height, std::uint64_t seed) {
  // Destroys the old engine before the next is built, so the two never coexist.
  engine.reset();
  engine = std::make_unique<eng::Engine>(eng::EngineOptions{true, seed});
  mergeduel::SystemsOptions options;
  options.headless = true;
  options.dataDir = dataDir.path();
  options.width = width;
  options.height = height;
  std::string error;
  ASSERT_TRUE(mergeduel::InstallSystems(*engine, options, &error, FixtureHooks())) << error;
}

void GameFixture::LoadScene(const std::string& name) { engine->LoadSceneNow(name); }

eng::Scene& GameFixture::LoadScene(std::function<void(eng::Scene&)> build, const std::string& name) {
  engine->RegisterScene(name, std::move(build));
  engine->LoadSceneNow(name);
  return *engine->scene();
}

void GameFixture::Step(int frames) {
  for (int i = 0; i < frames; ++i) engine->Frame(kFrame);
}

void GameFixture::Tap(const char* name) {
  eng::GameObject* g = eng::ui::FindActiveByName(scene(), name);
  ASSERT_NE(g, nullptr) << name;
  const eng::Vec2 at = g->GetComponent<eng::RectTransform>()->ScreenCenter();
  auto& input = eng::InputSystem::Get();
  input.InjectPointerMove(at);
  input.InjectPointerDown(at);
  // Press and release fall in separate frames.
  Step();
  input.InjectPointerUp();
  Step();
}

// The item is pressed in the seventh frame, after two for the close tap and four more, and must
// still be active then or Tap fails.
void GameFixture::CloseShopHastily(int entry) {
  Tap("ShopCloseButton");
  Step(4);
  Tap(("ShopItemButton" + std::to_string(entry)).c_str());
  Step(4);
  auto& input = eng::InputSystem::Get();
  input.InjectKey(SDLK_ESCAPE, true);
  Step();
  input.InjectKey(SDLK_ESCAPE, false);
  Step(30);
}

}  // namespace test

}  // namespace mergeduel
