// Command pipes: helper programs registered by -cmndpipe, started on first use (no shell,
// two pipes on their standard input and output), asked one line at a time by -sendpipe
// within a deadline, and ended when their module or the run ends or an exchange fails.
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <sys/types.h>
#include <vector>

namespace tarvex {

/// Requests (with their line feed) and answers are at most this long.
constexpr size_t kCommandPipeMessageLimit = 4096;

struct CommandPipeSpec {
  std::string name;
  std::string program;      // as written
  std::string resolvedPath; // found at registration as execvp would find it
  std::vector<std::string> arguments;
  int64_t initTimeout = 1000000;   // microseconds, for the first answer
  int64_t responseTimeout = 10000; // microseconds, for every later answer
  bool extendedSync = false;
  bool threadShared = true;
};

/// One running (or startable) helper.
class CommandPipe {
public:
  explicit CommandPipe(CommandPipeSpec spec);
  ~CommandPipe();
  CommandPipe(const CommandPipe &) = delete;
  CommandPipe &operator=(const CommandPipe &) = delete;

  /// One exchange: starts the helper when needed, sends `request` plus a line feed and
  /// reads one answer line. On failure the answer is empty and `error` tells why.
  std::string exchange(const std::string &request, std::string &error);
  /// Ends the helper: pipes closed, one second to exit, then SIGKILL; reaped.
  void end();
  /// The helper process alone ends (the exit's sweep).
  void endProcess();
  /// At process exit, when the exchange lock cannot be had: kill without waiting.
  void kill();
  bool isActive() const { return active_; }
  std::mutex &mutex() { return mutex_; }

private:
  bool start(std::string &error);
  bool fail(std::string &error, std::string detail);

  CommandPipeSpec spec_;
  std::mutex mutex_;
  bool started_ = false;
  bool active_ = true;
  int answers_ = 0;
  pid_t pid_ = -1;
  int pidfd_ = -1;
  int requestFd_ = -1;
  int answerFd_ = -1;
};

class CommandPipeManager {
public:
  CommandPipeManager() = default;
  ~CommandPipeManager();
  CommandPipeManager(const CommandPipeManager &) = delete;
  CommandPipeManager &operator=(const CommandPipeManager &) = delete;

  /// Adds a registration; false (with the detail of message 365) for a name that exists.
  bool registerPipe(CommandPipeSpec spec, std::string &error);
  /// Sends `data` to the named pipe of the calling thread (or the shared one); the answer,
  /// or empty with `error` set.
  std::string send(const std::string &name, const std::string &data, std::string &error);
  /// Ends the helpers of a thread key (a module's number, 0 for the main thread).
  void shutdownThread(int key);
  void shutdownAll();

  void setDefaultInitTimeout(int64_t v) { std::lock_guard<std::mutex> g(mutex_); defaultInit_ = v; }
  void setDefaultResponseTimeout(int64_t v) { std::lock_guard<std::mutex> g(mutex_); defaultResponse_ = v; }
  void setMaxInitTimeout(int64_t v) { std::lock_guard<std::mutex> g(mutex_); maxInit_ = v; }
  void setMaxResponseTimeout(int64_t v) { std::lock_guard<std::mutex> g(mutex_); maxResponse_ = v; }
  /// The defaults and maxima in force, for a registration.
  void timeouts(int64_t &defaultInit, int64_t &defaultResponse, int64_t &maxInit, int64_t &maxResponse);

private:
  std::mutex mutex_;
  std::map<int, std::map<std::string, std::shared_ptr<CommandPipe>>> instances_;
  std::map<std::string, CommandPipeSpec> registrations_;
  int64_t defaultInit_ = 1000000;
  int64_t defaultResponse_ = 10000;
  int64_t maxInit_ = 0;
  int64_t maxResponse_ = 0;
};

/// The run's command-pipe manager (shared by every thread's copy of the global context).
CommandPipeManager &commandPipes();
/// Ends every helper of the process (the orderly exit; nothing outlives the run).
void endAllCommandPipes();
/// The calling thread's key: 0 on the main thread, the module's number on a module thread.
int commandPipeThreadKey();

/// Finds `program` as execvp would (a name with a slash as it is; else along PATH,
/// skipping empty and "." entries); empty when there is none.
std::string resolveCommandPipeProgram(const std::string &program);

} // namespace tarvex
