#include "tests/dbfixture/Process.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct OptionCase {
    std::vector<std::string> args;
    // The start of what is printed.
    std::string output;
};

// Without a display, and without Qt's platform chosen for it, the program
// answers --help and --version and ends; a window would abort the program.
TEST(ProgramOptions, AnsweredWithoutADisplay) {
    const OptionCase cases[] = {
        {{"--help"}, "Usage: zurarezi [QT-OPTION ...]\n"},
        {{"-h"}, "Usage: zurarezi [QT-OPTION ...]\n"},
        {{"-platform", "xcb", "--help"}, "Usage: zurarezi [QT-OPTION ...]\n"},
        {{"--version"}, "zurarezi "},
        {{"--version", "-platform", "xcb"}, "zurarezi "},
    };
    for (const OptionCase& c : cases) {
        std::vector<std::string> command = {
            "env",           "-u", "DISPLAY", "-u", "WAYLAND_DISPLAY", "-u", "QT_QPA_PLATFORM",
            ZURAREZI_DESKTOP};
        command.insert(command.end(), c.args.begin(), c.args.end());
        const ProcessResult result = RunProcess(command, {}, 60);
        EXPECT_EQ(result.exitCode, 0) << c.args.back() << "\n" << result.output;
        EXPECT_TRUE(result.output.starts_with(c.output)) << c.args.back() << "\n" << result.output;
    }
}

} // namespace
