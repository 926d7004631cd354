/*
 * Turns the records of a lab run into statistics and prints them. Summarize reduces one
 * configuration's records to counts, win shares with Wilson intervals, length quantiles and
 * per-match means. FormatTable, FormatJson and FormatCsv then write the same summaries for a
 * reader or another program without computing the statistics again, and FormatFault describes one
 * failed match with a command to replay it. Faults refer to their configuration by index, so
 * report.configs must keep its order once faults are recorded.
 */
#include "lab/LabReport.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "engine/core/Assert.hpp"
#include "engine/core/Trace.hpp"

namespace mergeduel {

namespace {

// FormatTable and the heading of the plot divide by a literal 75.0, so a change here must be made
// there too.
constexpr double kFramesPerSecond = 75.0;
// The normal distribution's two-sided 95% point: that share of it lies within this many standard
// deviations of the mean.
constexpr double kZ95 = 1.959963984540054;

bool IsDuel(const ConfigSummary& s) { return s.config.kind == LabConfig::Kind::Duel; }

std::string Percent(double rate) { return fmt::format("{:.1f}%", 100.0 * rate); }

std::string ShareText(const Share& s) {
  return fmt::format("{} {} [{}, {}]", s.count, Percent(s.rate), Percent(s.low), Percent(s.high));
}

// Gives the flag FormatFault puts in its replay command, such as "--pairs Easy:Lunatic" for a duel
// or "--merge 2" for a solo board.
std::string ConfigFlag(const LabConfig& c) {
  return c.kind == LabConfig::Kind::Duel ? fmt::format("--pairs {}", c.name()) : fmt::format("--merge {}", c.merge);
}

eng::JsonFields ShareJson(const Share& s) {
  return eng::JsonFields().Add("count", s.count).Add("rate", s.rate).Add("low", s.low).Add("high", s.high);
}

// Text without a comma, quote or newline passes unchanged. Otherwise it is wrapped in quotes and
// each inner quote is doubled, so a,"b" becomes "a,""b""".
std::string CsvQuote(const std::string& text) {
  if (text.find_first_of(",\"\n") == std::string::npos) return text;
  std::string out = "\"";
  for (char c : text) out += (c == '"') ? std::string("\"\"") : std::string(1, c);
  return out + "\"";
}

}  // namespace

Share WilsonShare(int count, int total) {
  MD_ASSERT(count >= 0 && count <= total, "a share counts no more matches than there are");
  Share s;
  s.count = count;
  // Returns before the divisions by n; the rate and bounds keep the defaults of Share.
  if (total == 0) return s;
  const double n = total;
  const double p = count / n;
  const double z2 = kZ95 * kZ95;
  // The centre is pulled from the observed rate towards one half, more strongly the fewer the
  // matches. For 8 wins of 10 the rate is 0.8 but the centre is about 0.717 and the half width
  // about 0.227, giving an interval of roughly 0.490 to 0.943.
  const double centre = (p + z2 / (2 * n)) / (1 + z2 / n);
  const double half = kZ95 * std::sqrt(p * (1 - p) / n + z2 / (4 * n * n)) / (1 + z2 / n);
  s.rate = p;
  // At 0 wins or at all wins one bound falls exactly on 0 or 1 in theory; the clamps stop rounding
  // from pushing it just outside.
  s.low = std::max(0.0, centre - half);
  s.high = std::min(1.0, centre + half);
  return s;
}

// The values must be in ascending order and q between 0 and 1. It interpolates between neighbours:
// for 10, 20, 40, 80 and q = 0.25 the position is 0.75, which gives 17.5.
double Quantile(const std::vector<double>& sorted, double q) {
  if (sorted.empty()) return 0;
  const double at = q * static_cast<double>(sorted.size() - 1);
  const auto below = static_cast<std::size_t>(std::floor(at));
  // Keeps the upper neighbour inside the vector at q = 1 or with a single value, where both
  // neighbours are the last element.
  const std::size_t above = std::min(below + 1, sorted.size() - 1);
  return sorted[below] + (at - static_cast<double>(below)) * (sorted[above] - sorted[below]);
}

ConfigSummary Summarize(const LabConfig& config, const std::vector<std::optional<MatchRecord>>& records) {
  ConfigSummary s;
  s.config = config;
  int left = 0, right = 0;
  long exchanges = 0, broken = 0, critical = 0, items = 0;
  std::vector<double> scores;
  for (const auto& r : records) {
    // An empty record is a match that gave no result. It counts as a fault only and stays out of
    // `matches`, so it weakens neither the win rates nor the means.
    if (!r) {
      ++s.faults;
      continue;
    }
    ++s.matches;
    exchanges += r->exchanges;
    broken += r->broken;
    critical += r->critical;
    items += r->items;
    // An unfinished match has already added to the match count and the event totals, but it has no
    // winner, and its length and score would only reflect the frame limit.
    if (!r->finished) {
      ++s.unfinished;
      continue;
    }
    (r->leftWins ? left : right) += 1;
    s.lengths.push_back(static_cast<double>(r->frames) / kFramesPerSecond);
    scores.push_back(static_cast<double>(r->score));
  }
  // The shares are taken of all played matches, unfinished ones included, so the two rates may add
  // up to less than 100%. Solo finishes also move these counters, but nothing reads them.
  if (IsDuel(s)) {
    s.leftWins = WilsonShare(left, s.matches);
    s.rightWins = WilsonShare(right, s.matches);
  }
  // Quantile needs sorted input, and the first and last lengths serve as the minimum and maximum.
  std::sort(s.lengths.begin(), s.lengths.end());
  std::sort(scores.begin(), scores.end());
  if (!s.lengths.empty()) {
    s.lengthMin = s.lengths.front();
    s.lengthQ1 = Quantile(s.lengths, 0.25);
    s.lengthMedian = Quantile(s.lengths, 0.5);
    s.lengthQ3 = Quantile(s.lengths, 0.75);
    s.lengthMax = s.lengths.back();
  }
  s.scoreMedian = Quantile(scores, 0.5);
  if (s.matches > 0) {
    // Held as a double so that the totals below are not cut by integer division: 7 exchanges in 2
    // matches give 3.5.
    const double n = s.matches;
    s.exchanges = exchanges / n;
    s.broken = broken / n;
    s.critical = critical / n;
    s.items = items / n;
  }
  return s;
}

std::string FormatTable(const LabReport& report) {
  std::string out = fmt::format(
      "{} matches per configuration, seed {}, at most {} frames ({:.0f} s) a match. Duels: left:right difficulty; "
      "wins with 95% Wilson intervals; length of finished matches in seconds; per-match means.\n",
      report.matchesPerConfig, report.seed, report.maxFrames, static_cast<double>(report.maxFrames) / 75.0);
  // The heading and the rows share this format, which keeps the columns aligned. The widths are
  // minimums, so a longer value shifts its row instead of being cut.
  constexpr auto kRow = "{:<18} {:>7} {:>10} {:>26} {:>26} {:>7} {:>7} {:>7} {:>7} {:>9} {:>7} {:>8} {:>6}\n";
  out += fmt::format(kRow, "configuration", "matches", "unfinished", "left wins [95%]", "right wins [95%]", "q1 s",
                     "median", "q3 s", "score", "exchanges", "broken", "critical", "items");
  for (const ConfigSummary& s : report.configs) {
    const bool duel = IsDuel(s);
    const bool anyFinished = !s.lengths.empty();
    // A dash sets "nothing finished" apart from a real length of zero; perMatch does the same for
    // solo boards, where battle figures do not apply.
    auto length = [&](double v) { return anyFinished ? fmt::format("{:.1f}", v) : std::string("-"); };
    auto perMatch = [&](double v) { return duel ? fmt::format("{:.2f}", v) : std::string("-"); };
    const std::string name =
        duel ? s.config.name() : fmt::format("{} ({})", s.config.name(), MergeCaption(s.config.merge));
    out +=
        fmt::format(kRow, name, s.matches, s.unfinished, duel ? ShareText(s.leftWins) : "-",
                    duel ? ShareText(s.rightWins) : "-", length(s.lengthQ1), length(s.lengthMedian), length(s.lengthQ3),
                    duel || !anyFinished ? std::string("-") : fmt::format("{:.0f}", s.scoreMedian),
                    perMatch(s.exchanges), perMatch(s.broken), perMatch(s.critical), perMatch(s.items));
  }
  if (!report.faults.empty()) {
    const auto timedOut =
        std::count_if(report.faults.begin(), report.faults.end(), [](const LabFault& f) { return f.timedOut; });
    out += fmt::format("{} matches faulted{} (listed on standard error)\n", report.faults.size(),
                       timedOut > 0 ? fmt::format(", {} of them timed out", timedOut) : "");
  }
  return out;
}

std::string FormatJson(const LabReport& report) {
  std::string configs = "[";
  for (const ConfigSummary& s : report.configs) {
    // The string starts as "[", so a size above 1 means an entry is already there and a comma is
    // due. The faults below use the same test.
    if (configs.size() > 1) configs += ",";
    eng::JsonFields f;
    f.Add("name", s.config.name()).Add("kind", IsDuel(s) ? "duel" : "solo");
    // Solo entries leave out the difficulty and win keys altogether, so a reader should look at
    // "kind" first.
    if (IsDuel(s)) {
      f.Add("left", DifficultyLabel(s.config.left)).Add("right", DifficultyLabel(s.config.right));
    }
    f.Add("merge", s.config.merge).Add("matches", s.matches).Add("unfinished", s.unfinished).Add("faults", s.faults);
    if (IsDuel(s)) f.Add("leftWins", ShareJson(s.leftWins)).Add("rightWins", ShareJson(s.rightWins));
    // Written even when no match finished; compare "matches" with "unfinished" before reading
    // these figures as measurements.
    f.Add("lengthSeconds", eng::JsonFields()
                               .Add("min", s.lengthMin)
                               .Add("q1", s.lengthQ1)
                               .Add("median", s.lengthMedian)
                               .Add("q3", s.lengthQ3)
                               .Add("max", s.lengthMax));
    f.Add("exchangesPerMatch", s.exchanges)
        .Add("brokenDefencesPerMatch", s.broken)
        .Add("criticalAttacksPerMatch", s.critical)
        .Add("itemsPerMatch", s.items)
        .Add("medianScore", s.scoreMedian);
    configs.append("{").append(f.text()).append("}");
  }
  configs += "]";
  std::string faults = "[";
  for (const LabFault& fault : report.faults) {
    if (faults.size() > 1) faults += ",";
    eng::JsonFields f;
    // fault.config must be a valid index into report.configs. The seed is passed as text, so its
    // digits survive readers that hold numbers as doubles, which are exact only up to 2^53.
    f.Add("configuration", report.configs[fault.config].config.name())
        .Add("match", static_cast<std::int64_t>(fault.match))
        .Add("seed", fmt::format("{}", fault.seed))
        .Add("reason", fault.reason)
        .Add("timedOut", fault.timedOut);
    faults.append("{").append(f.text()).append("}");
  }
  faults += "]";
  return fmt::format(
      "{{\"seed\":{},\"matchesPerConfiguration\":{},\"maxFrames\":{},\"interval\":\"Wilson 95%\","
      "\"configurations\":{},\"faults\":{}}}\n",
      report.seed, report.matchesPerConfig, report.maxFrames, configs, faults);
}

std::string FormatCsv(const LabReport& report) {
  std::string out =
      "configuration,kind,left,right,merge,matches,unfinished,faults,left_wins,left_rate,left_low,left_high,"
      "right_wins,right_rate,right_low,right_high,length_min_s,length_q1_s,length_median_s,length_q3_s,"
      "length_max_s,exchanges_per_match,broken_per_match,critical_per_match,items_per_match,median_score\n";
  for (const ConfigSummary& s : report.configs) {
    const bool duel = IsDuel(s);
    out += fmt::format("{},{},{},{},{},{},{},{},", CsvQuote(s.config.name()), duel ? "duel" : "solo",
                       duel ? DifficultyLabel(s.config.left) : "", duel ? DifficultyLabel(s.config.right) : "",
                       s.config.merge, s.matches, s.unfinished, s.faults);
    // The left share comes first to match the heading. A solo row writes four empty fields for
    // each share, so every row keeps the same 26 columns.
    for (const Share* share : {&s.leftWins, &s.rightWins}) {
      if (duel) {
        out += fmt::format("{},{:.6f},{:.6f},{:.6f},", share->count, share->rate, share->low, share->high);
      } else {
        out += ",,,,";
      }
    }
    // Nothing is blanked here, unlike in the table: with no finished match the median score reads
    // 0.0, so check the matches and unfinished columns as well.
    out +=
        fmt::format("{:.4f},{:.4f},{:.4f},{:.4f},{:.4f},{:.4f},{:.4f},{:.4f},{:.4f},{:.1f}\n", s.lengthMin, s.lengthQ1,
                    s.lengthMedian, s.lengthQ3, s.lengthMax, s.exchanges, s.broken, s.critical, s.items, s.scoreMedian);
  }
  return out;
}

// The command takes the fault's seed rather than the report's, together with the run's frame
// limit, so that it replays this one match under the same bound.
std::string FormatFault(const LabReport& report, const LabFault& fault) {
  const LabConfig& c = report.configs[fault.config].config;
  return fmt::format(
      "{} match {} (seed {}) {}: {}; play it again with: mergeduel lab {} --headless --seed {} "
      "--max-frames {} --trace match.jsonl",
      c.name(), fault.match, fault.seed, fault.timedOut ? "timed out" : "faulted", fault.reason, ConfigFlag(c),
      fault.seed, report.maxFrames);
}

}  // namespace mergeduel
