#pragma once

#include <functional>
#include <string>
#include <vector>

struct TIniRecord;

// The entries of a group's Run setting, split at ",". The splitting ends as
// soon as the rest equals the entry just taken, so "a,b,b" gives a and b.
std::vector<std::string> SplitRunEntries(const std::string& run);

// The program an entry of a Run setting starts: the first word of its
// command text (before the output file it may name in double quotes); empty
// for an entry that names none.
std::string RunProgramOf(const std::string& entry);

// Runs the programs of the group's Run setting after an export that wrote
// writtenFile. An entry may name the output file in double quotes; the file
// written takes its place as one word, blanks and all. Failures are posted
// as "Error 1304" and "Error 1305".
void RunAfterExport(const std::string& groupName, const TIniRecord& group,
                    const std::string& writtenFile,
                    const std::function<bool(const std::string& command)>& shellOpen,
                    const std::function<void(const std::string& message)>& post);
