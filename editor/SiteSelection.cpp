#include "editor/SiteSelection.h"

#include "editor/SiteEntries.h"
#include "support/TextOps.h"

#include <algorithm>
#include <unordered_set>
#include <utility>

namespace {

// Adds the entries under a node, holding the capitals of every entry so that
// adding a whole tree stays one pass.
class TAdder {
  public:
    explicit TAdder(std::vector<std::string>& entries) : entries_(entries) {
        for (const std::string& entry : entries_)
            held_.insert(AsciiUpper(entry));
    }

    void AddFrom(const TSiteTreeNode& node) {
        if (!node.Children.empty()) {
            for (const TSiteTreeNode& child : node.Children)
                AddFrom(child);
        } else if (node.Entry) {
            std::string text = SiteSensorText(*node.Entry);
            // A catalogue row without a station or a sensor name would be
            // stored as half an entry, which no export can read.
            if (IsSiteEntry(text) && held_.insert(AsciiUpper(text)).second) {
                entries_.push_back(std::move(text));
                added_ = true;
            }
        }
    }

    bool Added() const { return added_; }

  private:
    std::vector<std::string>& entries_;
    std::unordered_set<std::string> held_;
    bool added_ = false;
};

} // namespace

std::string SiteSensorText(const TStationSensorItem& item) {
    return item.StationID + "." + item.SensorName;
}

void TSiteSelection::Assign(std::vector<std::string> entries) {
    entries_ = std::move(entries);
}

TSelectionChange TSiteSelection::Add(const TSiteTreeNode* node) {
    if (node == nullptr)
        return {};
    TAdder adder(entries_);
    adder.AddFrom(*node);
    return {adder.Added(), adder.Added()};
}

TSelectionChange TSiteSelection::AddByButton(const TSiteTreeNode* node) {
    return {Add(node).Changed, true};
}

TSelectionChange TSiteSelection::AddAll(const std::vector<TSiteTreeNode>& roots) {
    TAdder adder(entries_);
    for (const TSiteTreeNode& root : roots)
        adder.AddFrom(root);
    return {adder.Added(), true};
}

TSelectionChange TSiteSelection::Remove(const std::vector<size_t>& selected) {
    std::vector<bool> chosen(entries_.size(), false);
    for (const size_t index : selected)
        if (index < entries_.size())
            chosen[index] = true;
    std::vector<std::string> kept;
    for (size_t i = 0; i < entries_.size(); ++i)
        if (!chosen[i])
            kept.push_back(std::move(entries_[i]));
    const bool changed = kept.size() != entries_.size();
    entries_ = std::move(kept);
    return {changed, true};
}

TSelectionChange TSiteSelection::RemoveAll() {
    const bool changed = !entries_.empty();
    entries_.clear();
    return {changed, true};
}

TSelectionChange TSiteSelection::Delete(const std::vector<size_t>& selected) {
    const size_t first = FirstSelected(selected);
    if (first == entries_.size())
        return {false, true};
    entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(first));
    return {true, true};
}

TSelectionChange TSiteSelection::MoveUp(const std::vector<size_t>& selected) {
    const size_t first = FirstSelected(selected);
    if (first == entries_.size() || first == 0)
        return {false, true};
    std::swap(entries_[first - 1], entries_[first]);
    return {true, true};
}

TSelectionChange TSiteSelection::MoveDown(const std::vector<size_t>& selected) {
    const size_t first = FirstSelected(selected);
    if (first + 1 >= entries_.size())
        return {false, true};
    std::swap(entries_[first], entries_[first + 1]);
    return {true, true};
}

size_t TSiteSelection::FirstSelected(const std::vector<size_t>& selected) const {
    size_t first = entries_.size();
    for (const size_t index : selected)
        first = std::min(first, index);
    return first;
}
