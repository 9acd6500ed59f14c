#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// An ordered list of texts kept in one growing character block, so that a
// million entries cost no allocation each. Entries removed at the front are
// skipped, not moved; a replaced text that does not fit its old place is
// appended to the block.
class TTextList {
  public:
    size_t Count() const { return spans_.size() - head_; }
    bool Empty() const { return Count() == 0; }
    std::string_view operator[](size_t index) const { return At(head_ + index); }
    std::string_view Front() const { return (*this)[0]; }
    std::string_view Back() const { return At(spans_.size() - 1); }

    void Append(std::string_view text);
    void Set(size_t index, std::string_view text);
    void RemoveFirst();
    void RemoveAt(size_t index);
    void Clear();
    void Reserve(size_t entries, size_t characters);
    // The room the texts take, with that of removed and replaced ones.
    size_t Characters() const { return chars_.size(); }

  private:
    friend class TDataList;

    struct Span {
        size_t offset;
        size_t length;
    };

    std::string_view At(size_t position) const {
        const Span& span = spans_[position];
        return std::string_view(chars_.data() + span.offset, span.length);
    }
    // Where the text will lie; handles a text that points into this list.
    Span Store(std::string_view text);

    std::string chars_;
    std::vector<Span> spans_;
    size_t head_ = 0;
};
