#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Positions count from 1; characters compare exactly.
int PosFrom(int start, std::string_view text, char c);
void TrimRightChar(std::string& text, char c);
void ReplaceChar(std::string& text, char oldChar, char newChar);
void AddDirectory(std::string& fileName, std::string_view directory);
void AddExtension(std::string& fileName, std::string_view extension);
void QualifyFileName(std::string& fileName, std::string_view directory, std::string_view extension);
std::string JoinNonEmpty(std::string_view first, std::string_view separator,
                         std::string_view second);
void SplitFirst(char delimiter, std::string& text, std::string& head);
std::string CommaIfNotEmpty(std::string_view text);

// The text with every control character written out ("\n", "\r", "\t" or
// "\xHH"), so that a text from outside cannot start a line of its own.
std::string EscapeControls(std::string_view text);

// Letter case changes and comparisons touch ASCII letters only.
std::string AsciiUpper(std::string_view text);
std::string AsciiLower(std::string_view text);
bool SameText(std::string_view a, std::string_view b);

// The whole text must be an optional sign and decimal digits within 32 bits.
bool ParseWholeNumber(std::string_view text, int32_t& value);

// The whole text as std::from_chars reads a double (no leading "+"); false when
// it is no such number or lies out of range.
bool ParseDouble(std::string_view text, double& value);
