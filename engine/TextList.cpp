#include "engine/TextList.h"

void TTextList::Append(std::string_view text) {
    const Span span{chars_.size(), text.size()};
    const char* base = chars_.data();
    if (!text.empty() && text.data() >= base && text.data() < base + chars_.size()) {
        // The block may move while it grows; copy from the offset instead.
        const size_t from = static_cast<size_t>(text.data() - base);
        chars_.resize(chars_.size() + text.size());
        chars_.replace(span.offset, text.size(), chars_, from, text.size());
    } else {
        chars_.append(text);
    }
    spans_.push_back(span);
}
