#pragma once

#include <optional>
#include <string>
#include <utility>

// The outcome of a step that either worked or says why not, in words for the
// user; a default-made result is a success.
class TResult {
  public:
    TResult() = default;
    static TResult Failed(std::string reason) { return TResult(std::move(reason)); }

    bool Ok() const { return !reason_.has_value(); }
    // Only a failure has one.
    const std::string& Reason() const { return reason_.value(); }

  private:
    explicit TResult(std::string reason) : reason_(std::move(reason)) {}
    std::optional<std::string> reason_;
};
