/*
 * Tests CheckOutputDirectory, which checks the folder part of an output file path and asks a
 * callback before creating a missing folder. Each parameterised case runs in a fresh temporary
 * folder that already holds "there", and checks the result, the question text and what was
 * created. Further tests cover a path with two missing levels and a bare file name.
 */
#include "editor/OutputFolder.h"
#include "engine/OutputPath.h"

#include "tests/testkit/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// An empty answer means no question may be asked, and an empty created means no folder is checked
// afterwards.
struct TFolderCase {
    const char* name;
    const char* file;
    std::optional<bool> answer;
    bool result;
    const char* created;
};

void PrintTo(const TFolderCase& c, std::ostream* os) {
    *os << c.name;
}

class CheckFolder : public ::testing::TestWithParam<TFolderCase> {};

TEST_P(CheckFolder, AsksBeforeCreating) {
    const TFolderCase& c = GetParam();
    TempFolder folder;
    std::filesystem::create_directory(folder.File("there"));
    // EmptyName must pass the empty string itself, not the temporary folder's path.
    const std::string file = std::string(c.file).empty() ? "" : folder.File(c.file);
    std::vector<std::string> asked;
    const bool result = CheckOutputDirectory(file, [&](const std::string& text) {
        asked.push_back(text);
        // Declines when no answer is scripted, so an unexpected question creates nothing.
        return c.answer.value_or(false);
    });
    EXPECT_EQ(result, c.result);
    if (c.answer) {
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_EQ(asked[0], std::string(OutputDirectoryPart(file)) +
                                "\r\nDirectory does not exist.  Do you wish to create it?");
    } else {
        EXPECT_TRUE(asked.empty());
    }
    if (*c.created != '\0') {
        EXPECT_TRUE(std::filesystem::is_directory(folder.File(c.created)));
    }
    // Only NotCreatedOnNo names new_no, and declining must leave it absent.
    EXPECT_FALSE(std::filesystem::exists(folder.File("new_no")));
}

INSTANTIATE_TEST_SUITE_P(
    Folders, CheckFolder,
    ::testing::Values(TFolderCase{"EmptyName", "", std::nullopt, false, ""},
                      TFolderCase{"Exists", "there/out.txt", std::nullopt, true, ""},
                      TFolderCase{"CreatedOnYes", "new/out.txt", true, true, "new"},
                      TFolderCase{"NotCreatedOnNo", "new_no/out.txt", false, false, ""}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

TEST(CheckFolderErrors, CreatesTheLastLevelOnly) {
    TempFolder folder;
    const std::string file = folder.File("a/b/out.txt");
    try {
        // Always agreeing puts the failure on creating a/b, whose parent a is also missing.
        CheckOutputDirectory(file, [](const std::string&) { return true; });
        ADD_FAILURE() << "no error raised";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()), "Unable to create " + folder.File("a/b"));
    }
    // The missing parent a is not created along the way either.
    EXPECT_FALSE(std::filesystem::exists(folder.File("a")));
}

TEST(CheckFolderErrors, BareNameNeedsNoFolder) {
    EXPECT_TRUE(CheckOutputDirectory(
        "out.txt", [](const std::string&) -> bool { throw std::logic_error("asked"); }));
}

} // namespace
