/*
 * Checks text bound for the settings file and builds the messages that refuse it. RefusedCharacter
 * finds the first control byte and names it with its hex code. RefusedValueText applies that check
 * to each value of a key list and stops at the first hit. RefusedNameText runs the group-name
 * checks of NameProblem in a fixed order and echoes the name with its control characters escaped.
 * Each returns an empty string when nothing is refused, so callers test the result for emptiness.
 */
#include "settings/EnteredText.h"

#include "support/Format.h"
#include "support/TextOps.h"

namespace {

// Control means the bytes below 0x20 plus 0x7F; bytes of 0x80 and above, as in UTF-8 letters,
// pass.
bool IsControl(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte < 0x20 || byte == 0x7F;
}

std::string CharacterName(char c) {
    static constexpr char Hex[] = "0123456789ABCDEF";
    const auto byte = static_cast<unsigned char>(c);
    std::string code = "(0x";
    // Two hex digits from the high and low four bits: a tab gives "(0x09)".
    code += Hex[byte >> 4];
    code += Hex[byte & 0xF];
    code += ')';
    if (c == '\n')
        return "a line feed " + code;
    if (c == '\r')
        return "a carriage return " + code;
    if (c == '\t')
        return "a tab " + code;
    return "a control character " + code;
}

// Why name cannot name a group, after "it"; empty when it can.
std::string NameProblem(std::string_view name) {
    if (name.empty())
        return "is empty";
    // Tested before the "," check, so a name that holds both reports the control character.
    if (const std::string control = RefusedCharacter(name); !control.empty())
        return "holds " + control;
    if (name.find(',') != std::string_view::npos)
        return "holds a \",\", which separates the names in \"PollGroups\"";
    if (name.find_first_of("[]") != std::string_view::npos)
        return "holds a \"[\" or \"]\", which would end its section heading";
    // A blank at either end cannot be seen in the list, and one that ends
    // its line is not read back.
    if (name.front() == ' ' || name.back() == ' ')
        return "begins or ends with a blank";
    return {};
}

} // namespace

std::string RefusedCharacter(std::string_view text) {
    for (const char c : text) {
        if (IsControl(c))
            return CharacterName(c);
    }
    return {};
}

std::string
RefusedValueText(std::initializer_list<std::pair<std::string_view, std::string_view>> values) {
    for (const auto& [key, value] : values) {
        if (const std::string control = RefusedCharacter(value); !control.empty())
            return FormatText("\"%p\" cannot hold %p.", {std::string(key), control});
    }
    return {};
}

std::string RefusedNameText(std::string_view name) {
    const std::string problem = NameProblem(name);
    if (problem.empty())
        return {};
    return FormatText("\"%p\" cannot name a poll group: it %p.", {EscapeControls(name), problem});
}
