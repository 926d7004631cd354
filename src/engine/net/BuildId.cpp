/*
 * Hashes a file in 64 KiB pieces and joins the running program's hash to a version text.
 */
#include "engine/net/BuildId.hpp"

#include <fmt/format.h>

#include <array>
#include <cstdio>

#include "engine/platform/Platform.hpp"

namespace eng::net {

std::optional<std::uint64_t> HashFile(const std::filesystem::path& file) {
  std::FILE* f = platform::OpenFile(file, "rb");
  if (f == nullptr) return std::nullopt;
  std::uint64_t hash = 0xcbf29ce484222325ull;
  std::array<unsigned char, 1 << 16> chunk{};
  std::size_t got = 0;
  while ((got = std::fread(chunk.data(), 1, chunk.size(), f)) > 0) {
    for (std::size_t i = 0; i < got; ++i) hash = (hash ^ chunk[i]) * 0x100000001b3ull;
  }
  // fread gives 0 both at the end and on an error, so the stream is asked before fclose ends it.
  const bool failed = std::ferror(f) != 0;
  std::fclose(f);
  if (failed) return std::nullopt;
  return hash;
}

std::string ProgramBuildId(std::string_view version) {
  const auto hash = HashFile(platform::ProgramFile());
  // Two copies with unreadable files compare by version alone.
  if (!hash) return std::string(version);
  return fmt::format("{} #{:016x}", version, *hash);
}

}  // namespace eng::net
