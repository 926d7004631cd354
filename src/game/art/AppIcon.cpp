/*
 * Renders one fixed character and variant as the icon, in memory or on disk. WriteIcon picks the
 * format from the lower-cased extension: ".svg" replays the shapes on an SVG surface, anything
 * else is saved as PNG from IconPicture's pixels. Both routes end in Finish, which turns Cairo's
 * status into the result.
 */
#include "game/art/AppIcon.hpp"

#include <cairo.h>
#if CAIRO_HAS_SVG_SURFACE
#include <cairo-svg.h>
#endif

#include <algorithm>
#include <cctype>

namespace mergeduel {

namespace {
constexpr int kIconCharacter = 0;
constexpr int kIconVariant = 7;  // all smiles, with a twinkle

// Destroys the surface on either outcome. Finishing comes before the status query so that errors
// from the last output are seen; an earlier drawing error takes precedence.
bool Finish(cairo_surface_t* surface, cairo_status_t drawn, std::string& error) {
  cairo_surface_finish(surface);
  cairo_status_t status = drawn != CAIRO_STATUS_SUCCESS ? drawn : cairo_surface_status(surface);
  cairo_surface_destroy(surface);
  if (status == CAIRO_STATUS_SUCCESS) return true;
  error = cairo_status_to_string(status);
  return false;
}
}  // namespace

ArtPicture IconPicture(int sizePx) { return DrawCharacter(kIconCharacter, kIconVariant, sizePx); }

bool WriteIcon(const std::filesystem::path& file, int sizePx, std::string& error) {
  std::string ext = file.extension().string();
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
  if (ext == ".svg") {
#if !CAIRO_HAS_SVG_SURFACE  // the browser build's Cairo draws pictures only
    error = "this build's Cairo writes no SVG";
    return false;
#else
    cairo_surface_t* surface = cairo_svg_surface_create(file.string().c_str(), sizePx, sizePx);
    cairo_t* cr = cairo_create(surface);
    // For sizePx 256 this maps the drawing's [-1, 1] square onto 0 to 256.
    cairo_translate(cr, sizePx / 2.0, sizePx / 2.0);
    cairo_scale(cr, sizePx / 2.0, sizePx / 2.0);
    DrawCharacterOn(cr, kIconCharacter, kIconVariant);
    const cairo_status_t drawn = cairo_status(cr);
    cairo_destroy(cr);
    return Finish(surface, drawn, error);
#endif
  }
  ArtPicture picture = IconPicture(sizePx);
  // The surface borrows picture.argb, so picture must outlive Finish.
  cairo_surface_t* surface =
      cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(picture.argb.data()), CAIRO_FORMAT_ARGB32,
                                          picture.width, picture.height, picture.width * 4);
  const cairo_status_t written = cairo_surface_write_to_png(surface, file.string().c_str());
  return Finish(surface, written, error);
}

}  // namespace mergeduel
