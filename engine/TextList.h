#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// An ordered list of texts kept in one growing character block, so that
// many entries cost no allocation each.
class TTextList {
  public:
    size_t Count() const { return spans_.size(); }
    std::string_view operator[](size_t index) const {
        const Span& span = spans_[index];
        return std::string_view(chars_.data() + span.offset, span.length);
    }

    void Append(std::string_view text);

  private:
    struct Span {
        size_t offset;
        size_t length;
    };

    std::string chars_;
    std::vector<Span> spans_;
};
