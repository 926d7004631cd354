#include "lab/LabPool.hpp"

#include <fcntl.h>
#include <fmt/format.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <thread>

extern char** environ;

namespace mergeduel {

namespace {

ChildOutcome RunChild(const std::vector<std::string>& args) {
  ChildOutcome outcome;
  int fds[2];
  // Close-on-exec, so a child started by another thread never holds this pipe open.
  if (::pipe2(fds, O_CLOEXEC) != 0) {
    outcome.failure = fmt::format("cannot make a pipe: {}", std::strerror(errno));
    return outcome;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, fds[1], STDERR_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);

  std::vector<char*> argv;
  argv.reserve(args.size() + 1);
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  const int spawned = ::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(fds[1]);
  if (spawned != 0) {
    ::close(fds[0]);
    outcome.failure = fmt::format("cannot start {}: {}", args[0], std::strerror(spawned));
    return outcome;
  }

  char buffer[4096];
  for (;;) {
    const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
    if (n > 0) {
      outcome.output.append(buffer, static_cast<std::size_t>(n));
    } else if (n == 0 || errno != EINTR) {
      break;
    }
  }
  ::close(fds[0]);

  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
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

void RunChildren(std::size_t count, unsigned jobs, const std::function<std::vector<std::string>(std::size_t)>& argvFor,
                 const std::function<void(std::size_t, ChildOutcome)>& done) {
  std::atomic<std::size_t> next{0};
  std::mutex doneMutex;
  auto work = [&] {
    for (std::size_t i = next++; i < count; i = next++) {
      ChildOutcome outcome = RunChild(argvFor(i));
      std::lock_guard lock(doneMutex);
      done(i, std::move(outcome));
    }
  };
  std::vector<std::jthread> threads;
  const std::size_t n = std::min<std::size_t>(std::max(1u, jobs), count);
  for (std::size_t t = 0; t < n; ++t) threads.emplace_back(work);
}

}  // namespace mergeduel
