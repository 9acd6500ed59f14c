#pragma once

#include "editor/SiteTree.h"

#include <string>
#include <vector>

// The tree of a view as the sites command prints it: a node per line,
// indented by two blanks for each level below the roots.
std::string SiteTreeText(const std::vector<TSiteTreeNode>& roots);

// One "SITE.SENSOR" line per entry of the tree, in the tree's order: ready
// to be joined into the sites of a group.
std::string FlatSiteText(const std::vector<TSiteTreeNode>& roots);
