#include "app/cli/SiteListing.h"

#include "editor/SiteSelection.h"

namespace {

void AppendTree(const std::vector<TSiteTreeNode>& nodes, size_t depth, std::string& text) {
    for (const TSiteTreeNode& node : nodes) {
        text.append(2 * depth, ' ').append(node.Text).append(1, '\n');
        AppendTree(node.Children, depth + 1, text);
    }
}

void AppendEntries(const std::vector<TSiteTreeNode>& nodes, std::string& text) {
    for (const TSiteTreeNode& node : nodes) {
        if (node.Entry)
            text.append(SiteSensorText(*node.Entry)).append(1, '\n');
        AppendEntries(node.Children, text);
    }
}

} // namespace

std::string SiteTreeText(const std::vector<TSiteTreeNode>& roots) {
    std::string text;
    AppendTree(roots, 0, text);
    return text;
}

std::string FlatSiteText(const std::vector<TSiteTreeNode>& roots) {
    std::string text;
    AppendEntries(roots, text);
    return text;
}
