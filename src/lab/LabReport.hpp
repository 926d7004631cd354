#pragma once
// The lab's report: figures per configuration from the match records, and the table, JSON and CSV that
// show them. Everything here depends only on the records, never on timing or the number of jobs.

#include <cstdint>
#include <string>
#include <vector>

#include "lab/LabMatch.hpp"

namespace mergeduel {

// A share with its 95 % Wilson score interval (sound for small counts and for shares near 0 or 1).
struct Share {
  int count = 0;
  double rate = 0, low = 0, high = 0;
};
Share WilsonShare(int count, int total);

// The q-quantile of sorted values, interpolating linearly between neighbours (R's default, type 7).
double Quantile(const std::vector<double>& sorted, double q);

// A match that did not come back with a record: its place and seed, so it can be played again alone.
struct LabFault {
  std::size_t config = 0;  // index into the run's configurations
  std::size_t match = 0;
  std::uint64_t seed = 0;
  std::string reason;
  bool timedOut = false;  // killed at the time limit rather than crashed or silent
};

struct ConfigSummary {
  LabConfig config;
  int matches = 0;     // records received (faulted matches are not among them)
  int unfinished = 0;  // reached the frame limit
  int faults = 0;
  Share leftWins, rightWins;  // duels, over all recorded matches
  // Length in seconds of the finished matches (0 when none finished).
  double lengthMin = 0, lengthQ1 = 0, lengthMedian = 0, lengthQ3 = 0, lengthMax = 0;
  std::vector<double> lengths;                                // sorted, seconds
  double exchanges = 0, broken = 0, critical = 0, items = 0;  // per recorded match
  double scoreMedian = 0;                                     // finished matches
};

struct LabReport {
  std::uint64_t seed = 0;
  int matchesPerConfig = 0;
  std::uint64_t maxFrames = 0;
  std::vector<ConfigSummary> configs;
  std::vector<LabFault> faults;
};

// `records[c][m]` is match m of configuration c, empty when that match faulted (and listed in `faults`).
ConfigSummary Summarize(const LabConfig& config, const std::vector<std::optional<MatchRecord>>& records);

std::string FormatTable(const LabReport& report);
std::string FormatJson(const LabReport& report);
std::string FormatCsv(const LabReport& report);
// One line per fault (a match that timed out is one), with the command that plays the match again.
std::string FormatFault(const LabReport& report, const LabFault& fault);

}  // namespace mergeduel
