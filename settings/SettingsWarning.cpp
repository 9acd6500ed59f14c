#include "settings/SettingsWarning.h"

#include "support/Format.h"

std::string TSettingsWarning::Message() const {
    if (group.empty())
        return FormatText("Export: %p", {Detail()});
    return FormatText("PollGroup %p: %p", {group, Detail()});
}

std::string TSettingsWarning::Detail() const {
    return FormatText("\"%p\" is \"%p\", %p", {key, text, consequence});
}
