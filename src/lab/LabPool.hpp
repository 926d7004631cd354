#pragma once
// Runs many child processes, a few at a time: each worker thread starts one child, reads everything it
// writes, waits for it, and takes the next. A match that crashes or hangs up takes only its own process down,
// and one that runs past its time limit is killed, so a stopped child never holds the run.

#include <chrono>
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace mergeduel {

struct ChildOutcome {
  bool ok = false;        // exited with status 0
  bool timedOut = false;  // still running at the time limit, so killed
  std::string output;     // what it wrote on standard output and standard error, in order
  std::string failure;    // why not ok: "killed by signal 11 (Segmentation fault)", "exit status 1", ...
};

struct PoolOptions {
  unsigned jobs = 1;                                                // children at once
  std::chrono::duration<double> timeLimit = std::chrono::hours(1);  // from a child's start
  std::vector<std::string> environment;  // "NAME=value" entries, each in place of this process's NAME
};

// Starts child i (0 <= i < count) from argvFor(i) (argv[0] is the program file), at most `options.jobs` at
// once, with this process's environment and `options.environment`. A child still running `options.timeLimit`
// after its start is killed (SIGKILL) and reaped. done(i, outcome) is called once per child, from the worker
// threads, one call at a time.
void RunChildren(std::size_t count, const PoolOptions& options,
                 const std::function<std::vector<std::string>(std::size_t)>& argvFor,
                 const std::function<void(std::size_t, ChildOutcome)>& done);

}  // namespace mergeduel
