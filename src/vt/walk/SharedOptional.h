// An optional value kept out of line and shared by its copies until one of them writes:
// for the rarer, larger parts of cells and values (a pointer's buffer), which the walk
// copies at every branch and merge and seldom changes.
#pragma once

#include <optional>
#include <utility>

namespace tarvex::vt::walk {

/// Reads as a `std::optional<T>`. Copying costs a count; a non-const access (`->`, `*`)
/// first makes the value this copy's own, so a copy never sees another's writes. Counted
/// without atomics: a value and its copies stay on the thread of one walk.
template <typename T> class SharedOptional {
public:
  SharedOptional() = default;
  SharedOptional(std::nullopt_t) {}
  SharedOptional(const T &value) : box_(new Box{value}) {}
  SharedOptional(T &&value) : box_(new Box{std::move(value)}) {}
  SharedOptional(const std::optional<T> &value) : box_(value ? new Box{*value} : nullptr) {}
  SharedOptional(std::optional<T> &&value) : box_(value ? new Box{std::move(*value)} : nullptr) {}
  SharedOptional(const SharedOptional &other) noexcept : box_(other.box_) {
    if (box_)
      ++box_->refs;
  }
  SharedOptional(SharedOptional &&other) noexcept : box_(std::exchange(other.box_, nullptr)) {}
  SharedOptional &operator=(const SharedOptional &other) noexcept {
    if (other.box_)
      ++other.box_->refs;
    release();
    box_ = other.box_;
    return *this;
  }
  SharedOptional &operator=(SharedOptional &&other) noexcept {
    if (this != &other) {
      release();
      box_ = std::exchange(other.box_, nullptr);
    }
    return *this;
  }
  ~SharedOptional() { release(); }

  explicit operator bool() const { return box_ != nullptr; }
  bool has_value() const { return box_ != nullptr; }
  void reset() {
    release();
    box_ = nullptr;
  }

  const T &operator*() const { return box_->value; }
  const T *operator->() const { return &box_->value; }
  T &operator*() { return own(); }
  T *operator->() { return &own(); }

  /// Whether both hold the one and the same value (then they are equal).
  bool sameBox(const SharedOptional &other) const { return box_ == other.box_; }

private:
  struct Box {
    T value;
    unsigned refs = 1;
  };

  T &own() {
    if (box_->refs > 1) {
      --box_->refs;
      box_ = new Box{box_->value};
    }
    return box_->value;
  }
  void release() {
    if (box_ && --box_->refs == 0)
      delete box_;
  }

  Box *box_ = nullptr;
};

} // namespace tarvex::vt::walk
