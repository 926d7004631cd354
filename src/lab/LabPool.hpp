#pragma once
// Runs many child processes, a few at a time: each worker thread starts one child, reads everything it
// writes, waits for it, and takes the next. A match that crashes or hangs up takes only its own process down.

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace mergeduel {

struct ChildOutcome {
  bool ok = false;      // exited with status 0
  std::string output;   // what it wrote on standard output and standard error, in order
  std::string failure;  // why not ok: "killed by signal 11 (Segmentation fault)", "exit status 1", ...
};

// Starts child i (0 <= i < count) from argvFor(i) (argv[0] is the program file), at most `jobs` at once.
// done(i, outcome) is called once per child, from the worker threads, one call at a time.
void RunChildren(std::size_t count, unsigned jobs, const std::function<std::vector<std::string>(std::size_t)>& argvFor,
                 const std::function<void(std::size_t, ChildOutcome)>& done);

}  // namespace mergeduel
