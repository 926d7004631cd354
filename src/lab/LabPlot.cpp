/*
 * Draws a lab report as one PNG: a heading, a panel of win bars when there are duels, then a panel
 * of match lengths covering the whole configuration list. DrawLabPlot first works out the
 * picture's height from the row counts, and then the panels draw downwards, WinPanel returning the
 * y where the length panel starts. The small helpers share one Cairo context, whose colour and
 * font stay set until changed, so callers choose both before they write text. The figures come
 * ready from the report; this code only turns them into positions.
 */
#include "lab/LabPlot.hpp"

#include <cairo.h>
#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "engine/ui/Font.hpp"
#include "game/art/Palette.hpp"

namespace mergeduel {

namespace {

constexpr double kWidth = 1400;
constexpr double kMargin = 40;
constexpr double kLabelWidth = 260;  // configuration names left of the plots
constexpr double kRow = 44;
constexpr double kBar = 26;
// The plots run from x = 300 to x = 1360, so they are 1060 pixels wide and one percent of wins
// takes 10.6 pixels.
constexpr double kPlotLeft = kMargin + kLabelWidth;
constexpr double kPlotRight = kWidth - kMargin;
constexpr double kPlotWidth = kPlotRight - kPlotLeft;

const Rgba8 kLeftColor = kTierColors[0];   // sky blue
const Rgba8 kRightColor = kTierColors[1];  // vermillion
const Rgba8 kUnfinished = kCircleColors[2];
const Rgba8 kGrid = Rgba8::Hex(0xE6D6C2);

void SetColor(cairo_t* cr, Rgba8 c) { cairo_set_source_rgba(cr, c.r / 255.0, c.g / 255.0, c.b / 255.0, c.a / 255.0); }

// Must come before Text or a cairo_text_extents call, since both measure with whatever font the
// context holds at that moment.
void Font(cairo_t* cr, double size, bool bold) {
  cairo_select_font_face(cr, eng::text::TextStyle{}.family.c_str(), CAIRO_FONT_SLANT_NORMAL,
                         bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr, size);
}

enum class Align { Left, Centre, Right };

// Text with its baseline centred on y.
void Text(cairo_t* cr, const std::string& s, double x, double y, Align align) {
  cairo_text_extents_t e;
  cairo_text_extents(cr, s.c_str(), &e);
  // The advance, not the ink width, decides the shift, so trailing space in the string counts when
  // text is centred or right-aligned.
  const double dx = align == Align::Left ? 0 : align == Align::Centre ? -e.x_advance / 2 : -e.x_advance;
  // y_bearing is the top of the ink relative to the baseline, negative above it. With a bearing of
  // -12 and a height of 12 the baseline lands at y + 6, and the ink spans y - 6 to y + 6.
  cairo_move_to(cr, x + dx, y - e.y_bearing - e.height / 2);
  cairo_show_text(cr, s.c_str());
}

void Rect(cairo_t* cr, double x, double y, double w, double h, Rgba8 c) {
  SetColor(cr, c);
  // cairo_fill also clears the path, so nothing drawn here leaks into the next shape; a caller
  // that wants an outline has to add the rectangle again.
  cairo_rectangle(cr, x, y, w, h);
  cairo_fill(cr);
}

void Line(cairo_t* cr, double x0, double y0, double x1, double y1, Rgba8 c, double width) {
  SetColor(cr, c);
  cairo_set_line_width(cr, width);
  cairo_move_to(cr, x0, y0);
  cairo_line_to(cr, x1, y1);
  cairo_stroke(cr);
}

// An interval's whisker: a line from low to high with end caps.
void Whisker(cairo_t* cr, double x0, double x1, double y) {
  Line(cr, x0, y, x1, y, kTextDark, 2.5);
  Line(cr, x0, y - 8, x0, y + 8, kTextDark, 2.5);
  Line(cr, x1, y - 8, x1, y + 8, kTextDark, 2.5);
}

std::string RowName(const ConfigSummary& s) {
  if (s.config.kind == LabConfig::Kind::Duel) return s.config.name();
  return fmt::format("solo, {}", MergeCaption(s.config.merge));
}

// A round step for axis ticks: 1, 2 or 5 times a power of ten, giving about `ticks` ticks over `span`.
double TickStep(double span, int ticks) {
  // The span must be above zero, or the logarithm has no finite value. For a span of 170 and 8
  // ticks, raw is 21.25 and power is 10; 10 and 20 are too small, so the step is 50.
  const double raw = span / ticks;
  const double power = std::pow(10.0, std::floor(std::log10(raw)));
  for (double m : {1.0, 2.0, 5.0}) {
    if (m * power >= raw) return m * power;
  }
  // Reached when raw lies above 5 times the power: 75 gives 100. The step is thus at least raw,
  // which keeps the axis to at most `ticks` intervals.
  return 10 * power;
}

void Legend(cairo_t* cr, double x, double y, const std::vector<std::pair<Rgba8, std::string>>& entries) {
  Font(cr, 17, false);
  for (const auto& [color, label] : entries) {
    Rect(cr, x, y - 9, 18, 18, color);
    // Rect left the swatch's colour set, so the label needs its own again.
    SetColor(cr, kTextDark);
    Text(cr, label, x + 26, y, Align::Left);
    cairo_text_extents_t e;
    cairo_text_extents(cr, label.c_str(), &e);
    // Moves past the swatch and its gap (26), the label, and 36 pixels of space, so entries never
    // overlap however long their labels are.
    x += 26 + e.x_advance + 36;
  }
}

double WinPanel(cairo_t* cr, const std::vector<const ConfigSummary*>& duels, double top) {
  SetColor(cr, kTextDark);
  Font(cr, 24, true);
  Text(cr, "Wins per pairing (left:right), with 95% Wilson intervals", kMargin, top + 14, Align::Left);
  Legend(cr, kPlotLeft, top + 50,
         {{kLeftColor, "left board wins"}, {kRightColor, "right board wins"}, {kUnfinished, "unfinished"}});
  const double rowsTop = top + 80;
  const double rowsBottom = rowsTop + kRow * static_cast<double>(duels.size());
  // The grid goes down before the bars, which then cover it. The 50% line is darker and thicker
  // because it marks an even split.
  for (int pct = 0; pct <= 100; pct += 25) {
    const double x = kPlotLeft + kPlotWidth * pct / 100.0;
    Line(cr, x, rowsTop, x, rowsBottom, pct == 50 ? kPanelOutline : kGrid, pct == 50 ? 1.5 : 1);
    SetColor(cr, kTextDark);
    Font(cr, 16, false);
    Text(cr, fmt::format("{}%", pct), x, rowsBottom + 16, Align::Centre);
  }
  for (std::size_t i = 0; i < duels.size(); ++i) {
    const ConfigSummary& s = *duels[i];
    const double y = rowsTop + kRow * static_cast<double>(i) + kRow / 2;
    SetColor(cr, kTextDark);
    Font(cr, 19, false);
    Text(cr, RowName(s), kPlotLeft - 16, y, Align::Right);
    const double left = kPlotWidth * s.leftWins.rate, right = kPlotWidth * s.rightWins.rate;
    // The whole track is first filled as unfinished, then the wins are laid over it from both
    // ends. Both rates are shares of the same match count, so the bars cannot overlap. With 30
    // left wins, 15 right wins and 5 unfinished out of 50, they take 636 and 318 pixels and leave
    // 106 showing.
    Rect(cr, kPlotLeft, y - kBar / 2, kPlotWidth, kBar, kUnfinished);
    Rect(cr, kPlotLeft, y - kBar / 2, left, kBar, kLeftColor);
    Rect(cr, kPlotRight - right, y - kBar / 2, right, kBar, kRightColor);
    // Without matches WilsonShare computes no interval, so there is nothing to mark.
    if (s.matches > 0) {
      Whisker(cr, kPlotLeft + kPlotWidth * s.leftWins.low, kPlotLeft + kPlotWidth * s.leftWins.high, y);
      // The right bar grows leftwards, so its interval is mirrored and the high bound becomes the
      // left end: 20% to 40% runs from x = 936 to x = 1148.
      Whisker(cr, kPlotRight - kPlotWidth * s.rightWins.high, kPlotRight - kPlotWidth * s.rightWins.low, y);
    }
    Font(cr, 16, true);
    SetColor(cr, kTextDark);
    Text(cr, fmt::format("{:.1f}%", 100 * s.leftWins.rate), kPlotLeft + 6, y - kBar / 2 - 1, Align::Left);
    Text(cr, fmt::format("{:.1f}%", 100 * s.rightWins.rate), kPlotRight - 6, y - kBar / 2 - 1, Align::Right);
  }
  return rowsBottom + 40;
}

double LengthPanel(cairo_t* cr, const std::vector<ConfigSummary>& configs, double top) {
  SetColor(cr, kTextDark);
  Font(cr, 24, true);
  Text(cr, "Match length in seconds (box: quartiles, bar: median, whiskers: shortest to longest)", kMargin, top + 14,
       Align::Left);
  // Starting at 1 keeps the span positive for TickStep even when no match finished.
  double longest = 1;
  for (const ConfigSummary& s : configs) longest = std::max(longest, s.lengthMax);
  const double step = TickStep(longest, 8);
  // Rounds the axis up to a whole number of steps: a longest match of 170 s with a step of 50
  // gives an axis to 200, shared by every row so that lengths compare directly.
  const double axisMax = std::ceil(longest / step) * step;
  const double rowsTop = top + 50;
  const double rowsBottom = rowsTop + kRow * static_cast<double>(configs.size());
  auto X = [&](double seconds) { return kPlotLeft + kPlotWidth * seconds / axisMax; };
  // The extra half step keeps the last tick when the repeated additions round to slightly more
  // than axisMax.
  for (double t = 0; t <= axisMax + step / 2; t += step) {
    Line(cr, X(t), rowsTop, X(t), rowsBottom, kGrid, 1);
    SetColor(cr, kTextDark);
    Font(cr, 16, false);
    Text(cr, fmt::format("{:g}", t), X(t), rowsBottom + 16, Align::Centre);
  }
  for (std::size_t i = 0; i < configs.size(); ++i) {
    const ConfigSummary& s = configs[i];
    const double y = rowsTop + kRow * static_cast<double>(i) + kRow / 2;
    SetColor(cr, kTextDark);
    Font(cr, 19, false);
    Text(cr, RowName(s), kPlotLeft - 16, y, Align::Right);
    // With no finished match there are no quartiles to draw; the row keeps its name and its place.
    if (s.lengths.empty()) {
      Font(cr, 17, false);
      Text(cr, "no finished match", kPlotLeft + 8, y, Align::Left);
      continue;
    }
    const Rgba8 fill = kTierColors[(s.config.kind == LabConfig::Kind::Duel ? 0 : 3)];
    Line(cr, X(s.lengthMin), y, X(s.lengthQ1), y, kTextDark, 2);
    Line(cr, X(s.lengthQ3), y, X(s.lengthMax), y, kTextDark, 2);
    Line(cr, X(s.lengthMin), y - 7, X(s.lengthMin), y + 7, kTextDark, 2);
    Line(cr, X(s.lengthMax), y - 7, X(s.lengthMax), y + 7, kTextDark, 2);
    // A box has no width when the quartiles coincide, as with a single finished match, so it gets
    // at least one pixel. The outline below must use the same width.
    Rect(cr, X(s.lengthQ1), y - kBar / 2, std::max(1.0, X(s.lengthQ3) - X(s.lengthQ1)), kBar, fill);
    SetColor(cr, kPanelOutline);
    cairo_set_line_width(cr, 1.5);
    cairo_rectangle(cr, X(s.lengthQ1), y - kBar / 2, std::max(1.0, X(s.lengthQ3) - X(s.lengthQ1)), kBar);
    cairo_stroke(cr);
    // Drawn after the box and its outline so that the median stays visible on top of them.
    Line(cr, X(s.lengthMedian), y - kBar / 2 - 3, X(s.lengthMedian), y + kBar / 2 + 3, kPanelOutline, 4);
    Font(cr, 16, true);
    SetColor(cr, kTextDark);
    Text(cr, fmt::format("{:.0f}", s.lengthMedian), X(s.lengthMedian), y - kBar / 2 - 9, Align::Centre);
  }
  return rowsBottom + 40;
}

}  // namespace

bool DrawLabPlot(const LabReport& report, const std::filesystem::path& file, std::string* error) {
  // These point into report.configs, so the report must stay unchanged while the panels draw.
  std::vector<const ConfigSummary*> duels;
  for (const ConfigSummary& s : report.configs) {
    if (s.config.kind == LabConfig::Kind::Duel) duels.push_back(&s);
  }
  // The 80 above the rows and 40 below them repeat WinPanel's own spacing, as 50 and 40 below
  // repeat LengthPanel's. Change them together, or the picture is cut off or left with a gap. Two
  // duels and one solo board give 208 + 222, and 570 in all.
  const double winHeight = duels.empty() ? 0 : 80 + kRow * static_cast<double>(duels.size()) + 40;
  const double lengthHeight = 50 + kRow * static_cast<double>(report.configs.size()) + 40;
  const double height = 110 + winHeight + lengthHeight + 30;

  // Cairo reports a failed creation through an object in an error state rather than a null
  // pointer, so a surface that could not be made shows up in the status of the PNG write.
  std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)> surface(
      cairo_image_surface_create(CAIRO_FORMAT_ARGB32, static_cast<int>(kWidth), static_cast<int>(height)),
      cairo_surface_destroy);
  std::unique_ptr<cairo_t, decltype(&cairo_destroy)> context(cairo_create(surface.get()), cairo_destroy);
  cairo_t* cr = context.get();

  // A new ARGB32 surface is transparent, so the background has to be painted before anything else.
  Rect(cr, 0, 0, kWidth, height, kPanelBackground);
  SetColor(cr, kAccent);
  cairo_rectangle(cr, 0, 0, kWidth, 8);
  cairo_fill(cr);
  SetColor(cr, kTextDark);
  Font(cr, 32, true);
  Text(cr, "mergeduel lab", kMargin, 46, Align::Left);
  Font(cr, 19, false);
  Text(cr,
       fmt::format("{} matches per configuration, seed {}, at most {:.0f} s a match", report.matchesPerConfig,
                   report.seed, static_cast<double>(report.maxFrames) / 75.0),
       kMargin, 82, Align::Left);

  double y = 110;
  if (!duels.empty()) y = WinPanel(cr, duels, y);
  LengthPanel(cr, report.configs, y);

  cairo_surface_flush(surface.get());
  const cairo_status_t status = cairo_surface_write_to_png(surface.get(), file.string().c_str());
  if (status != CAIRO_STATUS_SUCCESS) {
    if (error) *error = fmt::format("cannot write {}: {}", file.string(), cairo_status_to_string(status));
    return false;
  }
  return true;
}

}  // namespace mergeduel
