#pragma once

#include <string>

// The argument of the test program that runs RunEditorChild instead of the tests.
inline constexpr const char* EditorChildOption = "--editor-child";
// What the child prints once its commands are done and it waits to be killed.
inline constexpr const char* EditorChildReady = "editor child ready";

// Opens Export Parameters on the settings file with the groups "1" and "2",
// copies "1" and saves the copy, deletes "2", says EditorChildReady (with the
// texts of the boxes it answered) and waits for ever.
int RunEditorChild(const std::string& settingsFile);
