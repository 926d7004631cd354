#pragma once
// A headless engine with every service the program installs, a fresh data directory per test, and the
// game's real scenes registered. Frames are exactly 1/75 s.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Engine.hpp"
#include "engine/core/Log.hpp"

namespace mergeduel {

namespace test {

// A fresh directory under the system temp dir, removed with the object.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// The whole file, empty if it cannot be read.
std::string Slurp(const std::filesystem::path& file);

// What a shell command prints on standard output, without the trailing line breaks and spaces.
std::string Capture(const std::string& cmd);

// Whether `ok` holds within `limit`, asked every 100 ms. Nothing asserts a time with it: the limit only
// keeps a broken run from hanging the suite.
bool Eventually(const std::function<bool()>& ok, std::chrono::seconds limit = std::chrono::seconds(20));

// Collects log lines while it lives.
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;
  const std::vector<std::string>& lines() const { return lines_; }
  int Count(const std::string& text) const;
  void Clear() { lines_.clear(); }

 private:
  int id_;
  std::vector<std::string> lines_;
};

class GameFixture : public ::testing::Test {
 protected:
  static constexpr float kFrame = 1.0f / 75.0f;

  void SetUp() override { StartEngine(); }
  void TearDown() override { engine.reset(); }

  // (Re)starts the engine on the same data directory: a "restart" of the program.
  void StartEngine(int width = 540, int height = 1140, std::uint64_t seed = 12345);
  void LoadScene(const std::string& name);
  eng::Scene& LoadScene(std::function<void(eng::Scene&)> build, const std::string& name = "Test");
  void Step(int frames = 1);
  // Presses and releases on the first active interface object called `name`, as a player would.
  void Tap(const char* name);
  // Closes the open in-match shop by its button and, while its panel leaves, taps entry `entry` and presses
  // Escape, as a hasty player does; then lets the panel go. The late presses must change nothing more.
  void CloseShopHastily(int entry);
  eng::Scene& scene() { return *engine->scene(); }

  TempDir dataDir;
  std::unique_ptr<eng::Engine> engine;
};

}  // namespace test

}  // namespace mergeduel
