// Start and stop texts: the time keywords with their offsets and the
// date-time texts that "%j" prints and scans. The input: the text; on the
// next line an instant in seconds, the base of keywords; on the third "24"
// for the 24-hour convention.
#include "fuzz/FuzzCheck.h"
#include "support/Format.h"
#include "support/TextOps.h"
#include "support/TimeText.h"
#include "support/TimeValue.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace {

// Whatever the text, reading it must not depend on its letter case.
void CheckAnyText(const std::string& text, TimeValue base, bool use24Hour) {
    const bool valid = IsTimeText(text);
    const TimeValue t = ParseTimeText(text, base, use24Hour);
    const std::string upper = AsciiUpper(text);
    Require(IsTimeText(upper) == valid, "the check ignores letter case", text);
    Require(ParseTimeText(upper, base, use24Hour) == t, "the reading ignores letter case", text);
    TimeValue scanned = 0;
    ScanText(text, "%j", {&scanned});
}

// A text the program itself prints is a valid time text naming that instant,
// and "%j" scans it back.
void CheckPrinted(TimeValue t, bool use24Hour) {
    const std::string text = FormatText("%j", {t}, use24Hour);
    Require(IsTimeText(text), "a printed instant is a time text", text);
    Require(ParseTimeText(text, FirstTimeValue, use24Hour) == t, "a printed instant reads back",
            text);
    TimeValue scanned = 0;
    Require(ScanText(text, "%j", {&scanned}), "a printed instant scans", text);
    Require(scanned == t, "a printed instant scans back", text);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<std::string> lines = InputLines(data, size);
    const TimeValue base = InstantOf(lines.size() > 1 ? lines[1] : "");
    const bool use24Hour = lines.size() > 2 && lines[2] == "24";
    CheckPrinted(base, use24Hour);
    CheckAnyText(lines[0], base, use24Hour);
    return 0;
}
