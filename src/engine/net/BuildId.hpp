#pragma once
// The build id a session compares: the program's version line and a hash of the program's own file, so
// that two copies agree only when they are the very same binary (lockstep needs every step computed alike,
// and two builds of one commit with other compilers or flags may differ).

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace eng::net {

// 64-bit FNV-1a of a file's bytes; nullopt when it cannot be read.
std::optional<std::uint64_t> HashFile(const std::filesystem::path& file);

// "`version` #<hash of the running program, 16 hex digits>", or `version` alone when the program's file
// cannot be read. At most kMaxBuildBytes for a version line of up to 230 bytes.
std::string ProgramBuildId(std::string_view version);

}  // namespace eng::net
