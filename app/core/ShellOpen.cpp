#include "app/core/ShellOpen.h"

#include <QProcess>
#include <QString>
#include <QStringList>

std::vector<std::string> SplitCommandWords(std::string_view command) {
    std::vector<std::string> words;
    std::string word;
    bool inWord = false;
    for (size_t i = 0; i < command.size(); ++i) {
        const char c = command[i];
        if (c == ' ' || c == '\t' || c == '\n') {
            if (inWord)
                words.push_back(std::move(word));
            word.clear();
            inWord = false;
            continue;
        }
        inWord = true;
        if (c == '\\') {
            if (i + 1 < command.size())
                word.push_back(command[++i]);
        } else if (c == '\'') {
            const size_t end = command.find('\'', i + 1);
            const size_t stop = end == std::string_view::npos ? command.size() : end;
            word.append(command.substr(i + 1, stop - i - 1));
            i = stop;
        } else if (c == '"') {
            for (++i; i < command.size() && command[i] != '"'; ++i) {
                const bool escape =
                    command[i] == '\\' && i + 1 < command.size() &&
                    std::string_view("\"\\$`").find(command[i + 1]) != std::string_view::npos;
                if (escape)
                    ++i;
                word.push_back(command[i]);
            }
        } else {
            word.push_back(c);
        }
    }
    if (inWord)
        words.push_back(std::move(word));
    return words;
}

std::string QuoteCommandWord(std::string_view word) {
    if (!word.empty() && word.find_first_of(" \t\n\\'\"") == std::string_view::npos)
        return std::string(word);
    std::string quoted = "'";
    for (const char c : word) {
        // A quote ends the quoted part, is kept by a backslash, and a new part begins.
        if (c == '\'')
            quoted += "'\\''";
        else
            quoted.push_back(c);
    }
    return quoted + "'";
}

bool ShellOpen(const std::string& command) {
    const std::vector<std::string> words = SplitCommandWords(command);
    if (words.empty())
        return false;
    QStringList arguments;
    for (size_t i = 1; i < words.size(); ++i)
        arguments.append(QString::fromStdString(words[i]));
    return QProcess::startDetached(QString::fromStdString(words[0]), arguments);
}
