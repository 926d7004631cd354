#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/platform/Platform.hpp"

namespace {
namespace fs = std::filesystem;

// Runs with HOME and XDG_DATA_HOME as given (nullptr: unset), then puts them back.
class Environment {
 public:
  Environment(const char* home, const char* xdg) {
    Keep("HOME", home);
    Keep("XDG_DATA_HOME", xdg);
  }
  ~Environment() {
    for (const auto& [name, old] : kept_) old ? setenv(name, old->c_str(), 1) : unsetenv(name);
  }
  Environment(const Environment&) = delete;
  Environment& operator=(const Environment&) = delete;

 private:
  void Keep(const char* name, const char* value) {
    const char* old = std::getenv(name);
    kept_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
    value ? setenv(name, value, 1) : unsetenv(name);
  }
  std::vector<std::pair<const char*, std::optional<std::string>>> kept_;
};

// Saves made before the data folder came from SDL must still be found: SDL's folder for the game is the one
// the XDG rules give, from XDG_DATA_HOME or else from HOME.
TEST(PlatformTest, SdlsDataFolderIsTheOneSavesHaveAlwaysUsed) {
  const fs::path root = fs::temp_directory_path() / ("mergeduel-platform-" + std::to_string(::getpid()));
  fs::create_directories(root / "home");
  struct Case {
    const char* xdg;
    fs::path expected;
  };
  const std::string xdg = (root / "xdg").string();
  const Case cases[] = {
      {xdg.c_str(), root / "xdg" / "mergeduel"},
      {nullptr, root / "home" / ".local" / "share" / "mergeduel"},
  };
  for (const Case& c : cases) {
    const std::string home = (root / "home").string();
    Environment env(home.c_str(), c.xdg);
    EXPECT_EQ(eng::platform::DataDir(), c.expected);
    const auto sdl = eng::platform::SdlPrefDir();
    ASSERT_TRUE(sdl) << "SDL has no data folder here";
    EXPECT_EQ(*sdl, c.expected);
    EXPECT_TRUE(fs::is_directory(c.expected)) << "SDL makes its folder";
  }
  fs::remove_all(root);
}

TEST(PlatformTest, TheProgramFileIsThisProgram) {
  const fs::path self = fs::canonical(eng::platform::ProgramFile());
  EXPECT_TRUE(fs::is_regular_file(self)) << self;
  EXPECT_EQ(self.filename(), "test_engine_platform");
}

}  // namespace
