#include "app/window/ShefSetup.h"

#include "support/TextOps.h"

std::string ShownShefFormat(const std::string& stored) {
    return SameText(stored, ".E") ? ".E" : ".A";
}

TShefControls ShefControlsOf(const TShefRec& options) {
    TShefControls controls;
    controls.Format = ShownShefFormat(options.SHEFFormat);
    if (options.RightDigits >= 0 && options.RightDigits <= 9)
        controls.RightDigits = std::to_string(options.RightDigits);
    controls.TimeZone = options.TimeZone;
    controls.Metric = options.Metric;
    controls.CustomHeader = options.CustomHeader;
    controls.CustomText1 = options.CustomText1;
    controls.CustomText2 = options.CustomText2;
    return controls;
}

std::string CopyShefControls(const TShefControls& controls, TShefRec& options) {
    options.SHEFFormat = controls.Format;
    int32_t digits = 0;
    // Without a word the dialog would stay open and nobody would know why.
    if (!ParseWholeNumber(controls.RightDigits, digits))
        return "Please select numeric characters for \r\nRight digits.";
    options.RightDigits = digits;
    options.TimeZone = controls.TimeZone;
    options.Metric = controls.Metric;
    options.CustomHeader = controls.CustomHeader;
    options.CustomText1 = controls.CustomText1;
    options.CustomText2 = controls.CustomText2;
    return {};
}
