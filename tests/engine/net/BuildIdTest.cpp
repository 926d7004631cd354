// The build id: the same bytes hash alike, any changed byte does not, and the running program's id names
// its version and the hash of its own file.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/net/BuildId.hpp"
#include "engine/platform/Platform.hpp"

namespace {

std::filesystem::path Write(const std::string& name, const std::string& bytes) {
  const auto path = std::filesystem::temp_directory_path() / name;
  std::ofstream(path, std::ios::binary) << bytes;
  return path;
}

TEST(BuildIdTest, AFileHashesByEveryByte) {
  std::string bytes(200000, 'a');  // over one read's chunk
  const auto a = eng::net::HashFile(Write("mergeduel-buildid-a", bytes));
  bytes[150000] = 'b';
  const auto b = eng::net::HashFile(Write("mergeduel-buildid-b", bytes));
  const auto again = eng::net::HashFile(Write("mergeduel-buildid-c", bytes));
  ASSERT_TRUE(a && b && again);
  EXPECT_NE(*a, *b);
  EXPECT_EQ(*b, *again);
  EXPECT_EQ(eng::net::HashFile(Write("mergeduel-buildid-empty", "")), 0xcbf29ce484222325ull);
  EXPECT_FALSE(eng::net::HashFile("/nonexistent/mergeduel"));
}

TEST(BuildIdTest, TheProgramsIdIsItsVersionAndItsFilesHash) {
  const auto hash = eng::net::HashFile(eng::platform::ProgramFile());
  ASSERT_TRUE(hash);
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(*hash));
  EXPECT_EQ(eng::net::ProgramBuildId("mergeduel 0.1.0 (git abc)"), std::string("mergeduel 0.1.0 (git abc) #") + hex);
}

}  // namespace
