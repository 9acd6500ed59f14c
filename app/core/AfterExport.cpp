#include "app/core/AfterExport.h"

#include "app/core/CoreMessages.h"
#include "app/core/ShellOpen.h"
#include "settings/IniRecord.h"
#include "support/Format.h"
#include "support/TextOps.h"

#include <filesystem>
#include <system_error>

std::vector<std::string> SplitRunEntries(const std::string& run) {
    std::vector<std::string> entries;
    std::string rest = run;
    std::string head;
    do {
        SplitFirst(',', rest, head);
        entries.push_back(head);
    } while (rest != head);
    return entries;
}

std::string RunProgramOf(const std::string& entry) {
    const size_t quote = entry.find('"');
    std::vector<std::string> words = SplitCommandWords(std::string_view(entry).substr(0, quote));
    // An entry that begins with a quoted file runs that file.
    if (words.empty())
        words = SplitCommandWords(entry);
    return words.empty() ? std::string() : words.front();
}

void RunAfterExport(const std::string& groupName, const TIniRecord& group,
                    const std::string& writtenFile,
                    const std::function<bool(const std::string& command)>& shellOpen,
                    const std::function<void(const std::string& message)>& post) {
    bool allowed = true;
    std::string quoted;
    std::string command;
    for (const std::string& entry : SplitRunEntries(group.Run)) {
        size_t first = 0;
        while (first < entry.size() && static_cast<unsigned char>(entry[first]) <= ' ')
            ++first;
        std::string rest = entry.substr(first);
        std::string prefix;
        SplitFirst('"', rest, prefix);
        if (!rest.empty())
            SplitFirst('"', rest, quoted);
        if (quoted == rest) {
            command = rest;
        } else if (SameText(quoted, group.OutputFile) || SameText(quoted, writtenFile)) {
            command = prefix + " " + QuoteCommandWord(writtenFile);
        } else {
            // A file other than the export's own: nothing from here on is run.
            std::error_code error;
            if (std::filesystem::exists(quoted, error)) {
                command = prefix + " " + QuoteCommandWord(quoted);
            } else {
                post(FormatText(NoFileToRunOnText, {groupName, command}));
            }
            allowed = false;
        }
        if (allowed && !shellOpen(command))
            post(FormatText(RunFailedText, {groupName, prefix}));
    }
}
