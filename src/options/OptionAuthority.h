// The authority that options run with: what a lint comment starts is a lint comment's.
#pragma once

namespace tarvex {

/// While it lives, the options run on this thread have the authority given: with
/// `lintComment` everything they start counts as started by a lint comment; without it,
/// the lint-comment authority of an option that is running is lifted (a hook action runs
/// with the authority of the -hook that registered it, whatever raised its event).
class OptionAuthorityScope {
public:
  explicit OptionAuthorityScope(bool lintComment);
  ~OptionAuthorityScope();
  OptionAuthorityScope(const OptionAuthorityScope &) = delete;
  OptionAuthorityScope &operator=(const OptionAuthorityScope &) = delete;

private:
  int saved_;
};

} // namespace tarvex
