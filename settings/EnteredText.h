#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

// What the settings file cannot hold, checked where a value or a group name
// enters (the group commands, the Export Parameters window): the file keeps
// one value to a line and one group to a heading, so a line break in a value
// or a "," in a name would change more than was named.

// The first control character of text, named for a message: "a line feed
// (0x0A)"; empty when it holds none.
std::string RefusedCharacter(std::string_view text);

// "\"MissingData\" cannot hold a line feed (0x0A)." for the first pair whose
// value holds a control character; empty when none does.
std::string
RefusedValueText(std::initializer_list<std::pair<std::string_view, std::string_view>> values);

// "\"a,b\" cannot name a poll group: it holds a \",\", which separates the
// names in \"PollGroups\"." when the name is empty, holds a control
// character, a ",", "[" or "]", or begins or ends with a blank; empty when
// it can name one. The name is echoed with its control characters escaped.
std::string RefusedNameText(std::string_view name);
