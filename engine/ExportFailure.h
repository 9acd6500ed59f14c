#pragma once

#include <stdexcept>
#include <string>

// A group's export that failed as a whole: the files it touched are back as
// they were before the run and its start time has not moved. The caller posts
// StatusLine, which begins with "Error 13" unless the operator cancelled.
class TExportFailure : public std::runtime_error {
  public:
    enum class TKind {
        // The text is the whole status line (a numbered message with its cause).
        Complete,
        // An output file could not be opened; the text is the system's reason.
        OutputOpen,
        // The operator ended the run; not a failure of the group.
        Cancelled,
        // Anything else; the text is the cause.
        Other,
    };

    TExportFailure(TKind kind, const std::string& text) : std::runtime_error(text), kind_(kind) {}

    TKind Kind() const { return kind_; }
    std::string StatusLine(const std::string& groupName) const;

  private:
    TKind kind_;
};
