/*
 * Provides the icon command and the window's icon. RunIcon checks its words before it calls
 * WriteIcon and turns the outcome into an exit status. The window takes two steps: DrawWindowIcon
 * makes the pixels without SDL, and SetWindowIcon later wraps them in a surface for SDL.
 */
#include "app/Icon.hpp"

#include <SDL.h>
#include <fmt/format.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <limits>

#include "app/Options.hpp"
#include "engine/core/Escape.hpp"
#include "game/art/AppIcon.hpp"
#include "lab/CommandWords.hpp"

namespace mergeduel {

namespace {
constexpr int kLargestIcon = 4096;
constexpr int kWindowIcon = 128;
}  // namespace

int RunIcon(const std::vector<std::string>& args) {
  CLI::App app{"mergeduel icon: write the game's icon, a PNG or an SVG", "mergeduel icon"};
  std::string size = "256", output;
  app.add_option("--size", size, fmt::format("Side in pixels, 8 to {} (default 256)", kLargestIcon))
      ->check(WholeNumber(8))
      ->option_text("N");
  app.add_option("--output", output, "The file to write: FILE.png, or FILE.svg for shapes")
      ->required()
      ->option_text("FILE");
  std::vector<std::string> words(args.rbegin(), args.rend());  // CLI11 takes them last word first
  try {
    app.parse(words);
  } catch (const CLI::CallForHelp&) {
    std::fputs(app.help().c_str(), stdout);
    return 0;
  } catch (const CLI::ParseError& e) {
    std::fprintf(stderr, "mergeduel icon: %s; run with --help for the flags\n",
                 eng::OneLine(FirstLine(e.what())).c_str());
    return 2;
  }
  // Clamped before the cast, so a huge size cannot wrap into a small int: 4294967552 would become
  // 256, but here becomes 4097, which the test below refuses.
  const int side = static_cast<int>(std::min<unsigned long long>(std::stoull(size), kLargestIcon + 1ULL));
  std::string ext = std::filesystem::path(output).extension().string();
  // Lets FILE.PNG pass too; the unsigned char matters because tolower is undefined for negative
  // values.
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
  if (side > kLargestIcon || (ext != ".png" && ext != ".svg")) {
    const std::string why = side > kLargestIcon
                                ? fmt::format("--size: {} is larger than {}", size, kLargestIcon)
                                : fmt::format("--output: {} must end in .png or .svg", eng::Quoted(output));
    std::fprintf(stderr, "mergeduel icon: %s; run with --help for the flags\n", eng::OneLine(why).c_str());
    return 2;
  }
  std::string error;
  if (!WriteIcon(output, side, error)) {
    std::fprintf(stderr, "mergeduel icon: could not write %s (%s)\n", eng::Quoted(output).c_str(),
                 eng::OneLine(error).c_str());
    return 1;
  }
  return 0;
}

WindowIcon DrawWindowIcon() {
  ArtPicture picture = IconPicture(kWindowIcon);
  // Cairo's pixels carry premultiplied alpha; a window icon wants it straight.
  for (std::uint32_t& px : picture.argb) {
    const std::uint32_t a = px >> 24;
    // Zero would divide by zero below, and at 255 both forms are equal.
    if (a == 0 || a == 255) continue;
    // With alpha 128, a stored 64 becomes 64 * 255 / 128 = 127. The cap keeps a colour larger than
    // its alpha from spilling into the neighbouring channel.
    auto channel = [&](int shift) { return std::min<std::uint32_t>(255, ((px >> shift) & 0xFF) * 255 / a) << shift; };
    px = (a << 24) | channel(16) | channel(8) | channel(0);
  }
  return WindowIcon{picture.width, picture.height, std::move(picture.argb)};
}

void SetWindowIcon(SDL_Window* window, WindowIcon& icon) {
  if (!window || icon.argb.empty()) return;
  // The surface borrows icon.argb, which must stay alive and unmoved until the surface is freed.
  // SDL keeps its own copy of the icon.
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(icon.argb.data(), icon.width, icon.height, 32,
                                                            icon.width * 4, SDL_PIXELFORMAT_ARGB8888);
  if (!surface) return;
  SDL_SetWindowIcon(window, surface);
  SDL_FreeSurface(surface);
}

}  // namespace mergeduel
