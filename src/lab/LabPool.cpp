#include "lab/LabPool.hpp"

#include <fcntl.h>
#include <fmt/format.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <thread>

#include "engine/core/Assert.hpp"

extern char** environ;

namespace mergeduel {

namespace {

using Clock = std::chrono::steady_clock;

// The longest a wait sleeps before it looks at its child again: nothing next to a match, and a silent child
// costs a few wake-ups a second.
constexpr int kLongestNapMs = 50;

// Appends what is waiting in the pipe (its read end is non-blocking); false once the writing end is closed.
bool Drain(int fd, std::string& output) {
  char buffer[4096];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n > 0) {
      output.append(buffer, static_cast<std::size_t>(n));
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      return n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
    }
  }
}

// This process's environment with each of `overrides` ("NAME=value") in place of its NAME.
std::vector<std::string> Environment(const std::vector<std::string>& overrides) {
  auto name = [](std::string_view entry) { return entry.substr(0, entry.find('=')); };
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) {
    if (std::none_of(overrides.begin(), overrides.end(), [&](const std::string& o) { return name(o) == name(*e); }))
      env.emplace_back(*e);
  }
  env.insert(env.end(), overrides.begin(), overrides.end());
  return env;
}

std::vector<char*> Pointers(const std::vector<std::string>& strings) {
  std::vector<char*> pointers;
  pointers.reserve(strings.size() + 1);
  for (const std::string& s : strings) pointers.push_back(const_cast<char*>(s.c_str()));
  pointers.push_back(nullptr);
  return pointers;
}

ChildOutcome RunChild(const std::vector<std::string>& args, const std::vector<std::string>& env,
                      std::chrono::duration<double> timeLimit) {
  ChildOutcome outcome;
  int fds[2];
  // Close-on-exec, so a child started by another thread never holds this pipe open. Only the read end is
  // non-blocking: the child writes to its end as to any pipe.
  if (::pipe2(fds, O_CLOEXEC) != 0) {
    outcome.failure = fmt::format("cannot make a pipe: {}", std::strerror(errno));
    return outcome;
  }
  if (::fcntl(fds[0], F_SETFL, O_NONBLOCK) != 0) {
    outcome.failure = fmt::format("cannot make a pipe: {}", std::strerror(errno));
    ::close(fds[0]);
    ::close(fds[1]);
    return outcome;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, fds[1], STDERR_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);

  std::vector<char*> argv = Pointers(args);
  std::vector<char*> envp = Pointers(env);
  pid_t pid = 0;
  const int spawned = ::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  ::close(fds[1]);
  if (spawned != 0) {
    ::close(fds[0]);
    outcome.failure = fmt::format("cannot start {}: {}", args[0], std::strerror(spawned));
    return outcome;
  }

  // The wait looks at the pipe and the child by turns, never blocking on either: a child that stops, or closes
  // its output and hangs on, must not hold this thread past the limit.
  const auto start = Clock::now();
  bool pipeOpen = true;
  int napMs = 1;
  int status = 0;
  for (;;) {
    if (pipeOpen) {
      pollfd readable{fds[0], POLLIN, 0};
      ::poll(&readable, 1, kLongestNapMs);  // back at once when the child writes or closes its end
      pipeOpen = Drain(fds[0], outcome.output);
    } else {
      // Its output closed: it is most likely exiting, so look again soon, then less and less often.
      std::this_thread::sleep_for(std::chrono::milliseconds(napMs));
      napMs = std::min(2 * napMs, kLongestNapMs);
    }
    const pid_t reaped = ::waitpid(pid, &status, WNOHANG);
    if (reaped == pid) break;
    MD_ASSERT(reaped == 0 || errno == EINTR, "the child is ours, and only this thread waits for it");
    if (Clock::now() - start >= timeLimit) {
      ::kill(pid, SIGKILL);  // a stopped process dies of it too
      while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
      }
      outcome.timedOut = true;
      break;
    }
  }
  Drain(fds[0], outcome.output);  // what is left; a child of the child may still hold the pipe
  ::close(fds[0]);

  if (outcome.timedOut) {
    outcome.failure = fmt::format("still running after {:g} s, killed", timeLimit.count());
    return outcome;
  }
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) {
    outcome.ok = true;
  } else if (WIFSIGNALED(status)) {
    outcome.failure = fmt::format("killed by signal {} ({})", WTERMSIG(status), ::strsignal(WTERMSIG(status)));
  } else {
    outcome.failure = fmt::format("exit status {}", WIFEXITED(status) ? WEXITSTATUS(status) : -1);
  }
  return outcome;
}

}  // namespace

void RunChildren(std::size_t count, const PoolOptions& options,
                 const std::function<std::vector<std::string>(std::size_t)>& argvFor,
                 const std::function<void(std::size_t, ChildOutcome)>& done) {
  const std::vector<std::string> env = Environment(options.environment);
  std::atomic<std::size_t> next{0};
  std::mutex doneMutex;
  auto work = [&] {
    for (std::size_t i = next++; i < count; i = next++) {
      ChildOutcome outcome = RunChild(argvFor(i), env, options.timeLimit);
      std::lock_guard lock(doneMutex);
      done(i, std::move(outcome));
    }
  };
  std::vector<std::jthread> threads;
  const std::size_t n = std::min<std::size_t>(std::max(1u, options.jobs), count);
  for (std::size_t t = 0; t < n; ++t) threads.emplace_back(work);
}

}  // namespace mergeduel
