// Run-wide settings that belong to no option context: thread limit, unit check, option-file
// nesting, sub-file mode, the module being run and module-interface requests. (Everything
// an option environment keeps, the compiler set-up of modules included, lives in the
// option context, `LintContext`.)
//
// Each thread has its own copy: a module thread receives its parent's when it starts,
// and the main thread resets it before the wrap-up run and every extra pass.
#pragma once
#include <string>
#include <unordered_set>

namespace tarvex {

struct RunConfig {
  int maxThreads = 1;
  bool maxThreadsGiven = false;
  bool unitCheck = false;
  int unitCheckDepth = 0;
  int optionFileDepth = 0;
  int subFileMode = 0;
  /// Set while the global wrap-up checks an entity that is not library: its messages
  /// pass the library tests although its declaration may stand in a library header.
  bool wrapUpNonLibrary = false;
  bool insideModule = false;
  /// While the command line is read: how many of its words follow the one being run (-1
  /// while another option source runs).
  int commandLineWordsLeft = -1;
  /// Set in the copy of the thread of a module that is the run's only one: it came from
  /// the last word of the command line, no module came before it and the word named one
  /// file. Nothing but its own units can then take part in its walks.
  bool soleModule = false;
  /// The target whose predefined types the front end starts from (the host's when clang
  /// does not know this one); the size options then override its widths.
  std::string targetTriple = "lint-ostrel-LintOS-LintEnv";
  /// Set in the copy of a thread that builds a module interface: the interface name.
  std::string moduleInterfaceRequest;
  /// -skip_function: functions whose bodies the front end skips (plain or qualified names).
  std::unordered_set<std::string> skippedFunctionBodies;
};

/// The calling thread's settings (default-constructed in a new thread).
RunConfig &runConfig();

} // namespace tarvex
