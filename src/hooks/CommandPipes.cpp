/*
 * Runs helper programs over pairs of pipes and trades one request line for one answer line with
 * them. A send looks up the registered spec, picks the instance for the calling thread's key and,
 * under that pipe's own mutex, starts the helper at first use, writes the request and reads the
 * answer. A failed start or transfer ends the helper and leaves the pipe inactive, so later sends
 * to it report an error instead of restarting it. Started pipes also stand in a process-wide set,
 * through which the exit reaches them without a manager. A pipe's mutex is taken before the set's,
 * except at exit, which only tries it.
 */
#include "hooks/CommandPipes.h"

#include "core/InternalError.h"
#include "core/Lint.h"
#include "core/ThreadState.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <set>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace tarvex {

namespace {

/// Every helper process of the process, so that the exit ends them all.
struct LivePipes {
  std::mutex mutex;
  std::set<CommandPipe *> pipes;
};
LivePipes &livePipes() {
  static LivePipes *live = new LivePipes; // outlives static destruction
  return *live;
}

using Clock = std::chrono::steady_clock;

/// Milliseconds left before `deadline`, rounded up, for poll.
int millisecondsLeft(Clock::time_point deadline) {
  auto left = std::chrono::duration_cast<std::chrono::microseconds>(deadline - Clock::now()).count();
  if (left <= 0)
    return 0;
  // Rounding down would turn the last part of a millisecond into a time-out: 1500 microseconds
  // give 2, and 1 gives 1. The cap keeps the value within int.
  return int(std::min<int64_t>((left + 999) / 1000, 1 << 30));
}

/// Waits until `fd` reports `events` or the deadline passes; false on time-out or error.
bool waitFor(int fd, short events, Clock::time_point deadline) {
  for (;;) {
    pollfd p{fd, events, 0};
    int rc = poll(&p, 1, millisecondsLeft(deadline));
    // A hang-up or error on the descriptor also counts as ready, since poll reports those unasked;
    // the caller's read or write then meets it.
    if (rc > 0)
      return true;
    if (rc == 0 || errno != EINTR)
      return false;
    if (Clock::now() >= deadline)
      return false;
  }
}

bool isExecutableFile(const std::string &path) {
  struct stat st;
  // Directories usually have execute permission too, hence the test for a regular file.
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0;
}

void closeFd(int &fd) {
  if (fd >= 0)
    close(fd);
  fd = -1;
}

} // namespace

// Returns the path to run, or an empty string when nothing is found. A name with a slash is not
// looked up in PATH and only has to exist.
std::string resolveCommandPipeProgram(const std::string &program) {
  if (program.empty())
    return std::string();
  if (program.find('/') != std::string::npos) {
    struct stat st;
    return stat(program.c_str(), &st) == 0 ? program : std::string();
  }
  std::string path;
  if (!getEnvironmentVariable("PATH", path))
    return std::string();
  size_t start = 0;
  // The last entry sets start to one past the size, which ends the loop. For "/usr/bin:.:/bin" the
  // candidates come from /usr/bin and then /bin.
  while (start <= path.size()) {
    size_t end = path.find(':', start);
    if (end == std::string::npos)
      end = path.size();
    std::string dir = path.substr(start, end - start);
    start = end + 1;
    // An empty or "." entry would run a program of the working directory.
    if (dir.empty() || dir == ".")
      continue;
    std::string candidate = dir + "/" + program;
    if (isExecutableFile(candidate))
      return candidate;
  }
  return std::string();
}

CommandPipe::CommandPipe(CommandPipeSpec spec) : spec_(std::move(spec)) {}

// Leaves the live set before the members go, so endAllCommandPipes, which holds the set's mutex
// while it walks, never meets a destroyed pipe.
CommandPipe::~CommandPipe() {
  std::lock_guard<std::mutex> guard(mutex_);
  end();
}

// Expects mutex_ to be held already and so does not lock it. The false result lets start return
// the call directly; exchange follows it with an empty string through the comma operator.
bool CommandPipe::fail(std::string &error, std::string detail) {
  error = std::move(detail);
  active_ = false;
  end();
  return false;
}

bool CommandPipe::start(std::string &error) {
  // Set before anything can fail, so that a failed start is not tried again by the next exchange.
  started_ = true;
  // A helper that stops reading must not end the analyser with SIGPIPE.
  static std::once_flag ignoreBrokenPipes;
  std::call_once(ignoreBrokenPipes, [] { signal(SIGPIPE, SIG_IGN); });

  int request[2], answer[2];
  // Close-on-exec keeps these ends out of other programs: a stray copy of the write end would keep
  // this helper from seeing the end of its input.
  if (pipe2(request, O_CLOEXEC) != 0)
    return fail(error, std::string("failed to create pipe: ") + strerror(errno));
  if (pipe2(answer, O_CLOEXEC) != 0) {
    int e = errno;
    close(request[0]);
    close(request[1]);
    return fail(error, std::string("failed to create pipe: ") + strerror(e));
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, request[0], 0);
  posix_spawn_file_actions_adddup2(&actions, answer[1], 1);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addclosefrom_np(&actions, 3);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  // Ignored signals and the signal mask survive an exec, so the helper would otherwise inherit the
  // ignored SIGPIPE and whatever the calling thread blocks.
  sigset_t all, none;
  sigfillset(&all);
  sigemptyset(&none);
  posix_spawnattr_setsigdefault(&attributes, &all);
  posix_spawnattr_setsigmask(&attributes, &none);
  // Its own process group, so that ending it ends whatever it started.
  posix_spawnattr_setpgroup(&attributes, 0);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETPGROUP);

  std::vector<char *> argv;
  argv.push_back(const_cast<char *>(spec_.program.c_str()));
  for (std::string &a : spec_.arguments)
    argv.push_back(const_cast<char *>(a.c_str()));
  argv.push_back(nullptr);
  int rc;
  {
    std::lock_guard<std::mutex> lock(environmentMutex());
    rc = posix_spawn(&pid_, spec_.resolvedPath.c_str(), &actions, &attributes, argv.data(), environ);
  }
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  // The helper's ends are closed here whether or not the spawn worked. With answer[1] still open
  // in this process, a read would never report that the helper has gone.
  close(request[0]);
  close(answer[1]);
  requestFd_ = request[1];
  answerFd_ = answer[0];
  if (rc != 0) {
    // A failed spawn leaves the pid unspecified, and endProcess signals any positive one.
    pid_ = -1;
    return fail(error, "failed to start command pipe program '" + spec_.name + "': " + strerror(rc));
  }
  pidfd_ = int(syscall(SYS_pidfd_open, pid_, 0));
  // A helper that does not read must not block the write past the deadline; a full pipe now gives
  // EAGAIN.
  fcntl(requestFd_, F_SETFL, fcntl(requestFd_, F_GETFL) | O_NONBLOCK);
  {
    std::lock_guard<std::mutex> guard(livePipes().mutex);
    livePipes().pipes.insert(this);
  }
  return true;
}

void CommandPipe::end() {
  endProcess();
  std::lock_guard<std::mutex> guard(livePipes().mutex);
  livePipes().pipes.erase(this);
}

// Closing the request pipe gives the helper the end of its input and about a second to exit by
// itself; then its group is killed and it is reaped. Repeating the call does nothing, as the
// descriptors and pid are reset to -1.
void CommandPipe::endProcess() {
  closeFd(requestFd_);
  closeFd(answerFd_);
  if (pid_ > 0) {
    bool exited = false;
    if (pidfd_ >= 0) {
      pollfd p{pidfd_, POLLIN, 0};
      int rc;
      do
        rc = poll(&p, 1, 1000);
      while (rc < 0 && errno == EINTR);
      exited = rc > 0;
    } else {
      // Without a pidfd, 100 tries 10 ms apart give the same second. A successful try already
      // reaps the helper, so the waitpid below then fails with ECHILD and its loop ends.
      for (int i = 0; i < 100 && !exited; ++i) {
        int status;
        pid_t r = waitpid(pid_, &status, WNOHANG);
        exited = r == pid_ || (r < 0 && errno == ECHILD);
        if (!exited)
          usleep(10000);
      }
    }
    // The group goes too: whatever the helper started does not outlive it.
    ::kill(-pid_, SIGKILL);
    if (!exited) {
      if (pidfd_ >= 0)
        syscall(SYS_pidfd_send_signal, pidfd_, SIGKILL, nullptr, 0);
      else
        ::kill(pid_, SIGKILL);
    }
    int status;
    while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    pid_ = -1;
  }
  closeFd(pidfd_);
}

// Only signals; closing and reaping stay with the thread that holds the pipe's mutex.
void CommandPipe::kill() {
  if (pid_ > 0) {
    ::kill(-pid_, SIGKILL);
    ::kill(pid_, SIGKILL);
  }
}

// The caller holds mutex_. Success leaves error untouched, and an answer starting with a zero byte
// comes back empty, so an empty result alone does not mean failure.
std::string CommandPipe::exchange(const std::string &data, std::string &error) {
  if (!started_ && !start(error))
    return std::string();
  std::string request = data + "\n";
  if (!active_) {
    error = "attempt to communicate with inactive command pipe program '" + spec_.name + "'";
    return std::string();
  }
  // The limit includes the added newline. A request that is too long is refused before anything is
  // written, so the helper stays usable.
  if (request.size() > kCommandPipeMessageLimit) {
    error = "request message size (" + std::to_string(request.size()) + ") too large for command pipe program '" +
            spec_.name + "'";
    return std::string();
  }
  const int64_t timeout = answers_ == 0 ? spec_.initTimeout : spec_.responseTimeout;
  // One deadline covers both writing and reading. The cap, about 12.7 days, keeps the sum within
  // the clock's range.
  const auto deadline = Clock::now() + std::chrono::microseconds(std::min<int64_t>(timeout, int64_t(1) << 40));
  const std::string lateText =
      "command pipe program '" + spec_.name + "' failed to respond within allotted time (" + std::to_string(timeout) +
      " microseconds)";
  // An answer waiting before the request was sent is a second answer to the last one.
  {
    pollfd p{answerFd_, POLLIN, 0};
    if (poll(&p, 1, 0) > 0 && (p.revents & POLLIN))
      return fail(error, "command pipe program '" + spec_.name + "' sent multiple responses to request"), std::string();
  }
  size_t written = 0;
  while (written < request.size()) {
    ssize_t n = write(requestFd_, request.data() + written, request.size() - written);
    if (n > 0) {
      written += size_t(n);
      continue;
    }
    if (n < 0 && errno == EINTR)
      continue;
    if (n < 0 && errno == EAGAIN) {
      if (!waitFor(requestFd_, POLLOUT, deadline))
        return fail(error, lateText), std::string();
      continue;
    }
    return fail(error, "IO error while writing request for command pipe program '" + spec_.name +
                           "': " + strerror(errno)),
           std::string();
  }
  char buffer[kCommandPipeMessageLimit];
  size_t used = 0;
  for (;;) {
    if (!waitFor(answerFd_, POLLIN, deadline))
      return fail(error, lateText), std::string();
    ssize_t n = read(answerFd_, buffer + used, sizeof buffer - used);
    if (n < 0 && errno == EINTR)
      continue;
    if (n < 0)
      return fail(error, "IO error while waiting for response from command pipe program '" + spec_.name + "'"),
             std::string();
    if (n == 0)
      return fail(error, "command pipe program '" + spec_.name + "' is no longer responding"), std::string();
    used += size_t(n);
    const char *lineEnd = static_cast<const char *>(memchr(buffer, '\n', used));
    if (lineEnd) {
      // The newline must be the last byte read: "ok\n" has it at index 2 with 3 bytes used and
      // passes, while "ok\nno" has 5 used and fails.
      if (size_t(lineEnd - buffer) + 1 != used)
        return fail(error, "command pipe program '" + spec_.name + "' sent multiple responses to request"),
               std::string();
      // A zero byte cuts the answer short, dropping the newline too; without one the newline is
      // part of the result.
      const char *zero = static_cast<const char *>(memchr(buffer, '\0', used));
      ++answers_;
      return std::string(buffer, zero ? size_t(zero - buffer) : used);
    }
    // Reading on with no room left would return 0 and look like a helper that has gone.
    if (used == sizeof buffer)
      return fail(error, "command pipe program '" + spec_.name + "' response exceeded max length (" +
                             std::to_string(kCommandPipeMessageLimit) + ")"),
             std::string();
  }
}

CommandPipeManager::~CommandPipeManager() { shutdownAll(); }

void CommandPipeManager::timeouts(int64_t &defaultInit, int64_t &defaultResponse, int64_t &maxInit,
                                  int64_t &maxResponse) {
  std::lock_guard<std::mutex> guard(mutex_);
  defaultInit = defaultInit_;
  defaultResponse = defaultResponse_;
  maxInit = maxInit_;
  maxResponse = maxResponse_;
}

bool CommandPipeManager::registerPipe(CommandPipeSpec spec, std::string &error) {
  std::lock_guard<std::mutex> guard(mutex_);
  if (registrations_.count(spec.name)) {
    error = "cannot register cmndpipe process: name '" + spec.name + "' already exists";
    return false;
  }
  std::string name = spec.name;
  registrations_.emplace(std::move(name), std::move(spec));
  return true;
}

std::string CommandPipeManager::send(const std::string &name, const std::string &data, std::string &error) {
  std::shared_ptr<CommandPipe> pipe;
  {
    std::lock_guard<std::mutex> guard(mutex_);
    auto spec = registrations_.find(name);
    if (spec == registrations_.end()) {
      error = "no cmndpipe process named '" + name + "'";
      return std::string();
    }
    // Key 0 holds the shared pipes as well as the main thread's own.
    int key = spec->second.threadShared ? 0 : commandPipeThreadKey();
    std::shared_ptr<CommandPipe> &slot = instances_[key][name];
    if (!slot)
      slot = std::make_shared<CommandPipe>(spec->second);
    // This reference keeps the pipe alive if a shutdown drops it from instances_ during the
    // exchange.
    pipe = slot;
  }
  // Declared after pipe, so it unlocks before that reference goes; the destructor locks the same
  // mutex. The manager's lock is already free, so a slow helper does not hold up sends to others.
  std::lock_guard<std::mutex> exchangeGuard(pipe->mutex());
  return pipe->exchange(data, error);
}

// The registrations stay, so a later send with this key starts a new helper.
void CommandPipeManager::shutdownThread(int key) {
  std::map<std::string, std::shared_ptr<CommandPipe>> released;
  {
    std::lock_guard<std::mutex> guard(mutex_);
    auto it = instances_.find(key);
    if (it == instances_.end())
      return;
    released = std::move(it->second);
    instances_.erase(it);
  }
  // The helpers end as their last reference goes, outside the manager's lock.
}

void CommandPipeManager::shutdownAll() {
  // Declared outside the locked block, so that the helpers, each of which may take a second to
  // end, do so after the unlock.
  std::map<int, std::map<std::string, std::shared_ptr<CommandPipe>>> released;
  {
    std::lock_guard<std::mutex> guard(mutex_);
    released.swap(instances_);
  }
}

int commandPipeThreadKey() {
  return threadState().isMainThread ? 0 : int(currentLint().moduleNumber);
}

void endAllCommandPipes() {
  LivePipes &live = livePipes();
  std::lock_guard<std::mutex> guard(live.mutex);
  // Waiting for a pipe's mutex here could deadlock with a thread that holds it and wants the set's
  // mutex in start or end. For the same reason endProcess is called rather than end, which would
  // lock the set again.
  for (CommandPipe *pipe : live.pipes) {
    // A pipe busy in another thread's exchange (or being released) is killed at once.
    if (pipe->mutex().try_lock()) {
      pipe->endProcess();
      pipe->mutex().unlock();
    } else {
      pipe->kill();
    }
  }
  live.pipes.clear();
}

} // namespace tarvex
