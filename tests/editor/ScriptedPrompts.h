/*
 * Test doubles for the editor's prompt and host interfaces. A test scripts answers with Answer in
 * the order the questions should come. Each question method records its text and takes the front
 * answer only if its kind matches, while the Show methods just record. Shown, with TPrompt's
 * equality and printing, lets a test compare the recorded prompts, and AllAnswered confirms the
 * script was used up. TRecordingHost keeps every reload and hand-over and reports home as the
 * output folder.
 */
#pragma once

#include "editor/EditorHost.h"
#include "editor/EditorPrompts.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <utility>
#include <vector>

enum class TPromptKind {
    InformationYesNo,
    ConfirmationYesNo,
    OkCancel,
    Error,
    Warning,
    CreateFolder,
    ChangedGroup,
    Adjusted
};

struct TPrompt {
    TPromptKind kind;
    std::string text;

    bool operator==(const TPrompt&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const TPrompt& prompt) {
    // The kind prints as its enum number, e.g. CreateFolder as 5.
    return out << static_cast<int>(prompt.kind) << " \"" << prompt.text << "\"";
}

// Answers the editor's questions from a script and records every text it
// asked or showed; a question the script did not expect fails the test.
class TScriptedPrompts : public TEditorPrompts {
  public:
    // Yes and no are queued as 1 and 0 in the same queue as the changed-group choices.
    void Answer(TPromptKind kind, bool answer) { answers_.push_back({kind, answer ? 1 : 0}); }
    // Stored as its integer and cast back in AskChangedGroup.
    void Answer(TChangedGroupChoice choice) {
        answers_.push_back({TPromptKind::ChangedGroup, static_cast<int>(choice)});
    }
    bool AllAnswered() const { return answers_.empty(); }
    const std::vector<TPrompt>& Shown() const { return shown_; }
    // Clears only the record; queued answers stay.
    void Forget() { shown_.clear(); }

    bool AskInformationYesNo(const std::string& text) override {
        return Ask(TPromptKind::InformationYesNo, text);
    }
    bool AskConfirmationYesNo(const std::string& text) override {
        return Ask(TPromptKind::ConfirmationYesNo, text);
    }
    bool AskOkCancel(const std::string& text) override { return Ask(TPromptKind::OkCancel, text); }
    void ShowError(const std::string& text) override {
        shown_.push_back({TPromptKind::Error, text});
    }
    void ShowWarning(const std::string& text) override {
        shown_.push_back({TPromptKind::Warning, text});
    }
    bool AskCreateFolder(const std::string& text) override {
        return Ask(TPromptKind::CreateFolder, text);
    }
    TChangedGroupChoice AskChangedGroup(const std::string& text) override {
        // An unscripted changed-group question answers Cancel.
        return static_cast<TChangedGroupChoice>(
            Choose(TPromptKind::ChangedGroup, text, static_cast<int>(TChangedGroupChoice::Cancel)));
    }
    void ShowAdjusted(const std::string& text) override {
        shown_.push_back({TPromptKind::Adjusted, text});
    }

  private:
    // An unscripted yes/no question answers no.
    bool Ask(TPromptKind kind, const std::string& text) { return Choose(kind, text, 0) != 0; }

    int Choose(TPromptKind kind, const std::string& text, int unscripted) {
        // Recorded first, so even an unexpected question shows up in Shown.
        shown_.push_back({kind, text});
        // A kind mismatch fails without popping, so the rest of the script keeps its order.
        if (answers_.empty() || answers_.front().first != kind) {
            ADD_FAILURE() << "question not in the script: " << text;
            return unscripted;
        }
        const int answer = answers_.front().second;
        answers_.pop_front();
        return answer;
    }

    std::deque<std::pair<TPromptKind, int>> answers_;
    std::vector<TPrompt> shown_;
};

// Records the catalogue reloads and the group sets handed to the main window.
class TRecordingHost : public TEditorHost {
  public:
    void ReloadSites(const std::string& filterFile, const std::string& dataTable) override {
        reloads.push_back({filterFile, dataTable});
    }
    void HandOver(const TPollGroupTable& groups) override { handOvers.push_back(groups); }
    std::string OutputHomeFolder() const override { return home; }

    // Where relative output paths are stored; none by default.
    std::string home;
    std::vector<std::pair<std::string, std::string>> reloads;
    std::vector<TPollGroupTable> handOvers;
};
