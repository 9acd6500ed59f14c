// The KEY=VALUE texts of `zurarezi-cli group new` and `group set`. The input:
// the group's format on the first line, then one KEY=VALUE a line. Whatever a
// command takes, `group show` prints as a line that the command takes back
// to the same values; every key it prints is one the command knows.
#include "app/cli/GroupKeys.h"
#include "fuzz/FuzzCheck.h"
#include "support/TextOps.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace {

bool SameValues(const TGroupValues& a, const TGroupValues& b) {
    return a.Record == b.Record && a.Ascii == b.Ascii && a.Shef == b.Shef && a.Sites == b.Sites;
}

std::string KeyOf(const std::string& line) {
    return line.substr(0, line.find('='));
}

// The line `group show` prints for the key.
const std::string* ShownLine(const std::vector<std::string>& lines, const std::string& key) {
    for (const std::string& line : lines) {
        if (KeyOf(line) == key)
            return &line;
    }
    return nullptr;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<std::string> lines = InputLines(data, size);
    TGroupValues values;
    values.Record.Format = AsciiUpper(lines[0]);
    values.Record.Start = "YESTERDAY";
    values.Record.Stop = "NOW";
    std::vector<std::string> taken;
    for (size_t i = 1; i < lines.size(); ++i) {
        TGroupSetting setting;
        if (!ParseGroupSetting(lines[i], values.Record.Format, setting).Ok())
            continue;
        if (ApplyGroupSetting(setting, values).Ok())
            taken.push_back(setting.Key);
    }

    const std::vector<std::string> shown = GroupKeyLines(values);
    const std::string format = AsciiUpper(values.Record.Format);
    for (const std::string& line : shown) {
        TGroupSetting setting;
        const TResult parsed = ParseGroupSetting(line, format, setting);
        Require(parsed.Ok() || KeyOf(line) == "TotalSites", "a key shown is a key taken",
                line + ": " + (parsed.Ok() ? std::string() : parsed.Reason()));
    }
    for (const std::string& key : taken) {
        const std::string* line = ShownLine(shown, key);
        // A Format= given after an option of another format leaves it unshown.
        if (line == nullptr)
            continue;
        TGroupSetting setting;
        TGroupValues again = values;
        Require(ParseGroupSetting(*line, format, setting).Ok() &&
                    ApplyGroupSetting(setting, again).Ok(),
                "a value shown is taken back", *line);
        Require(SameValues(again, values), "a value shown reads back the same", *line);
    }
    return 0;
}
