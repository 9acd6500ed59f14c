#pragma once

#include <string>

inline constexpr const char* NotConnectedText = "Database is not connected.";

// The answers to a group that another program changed in the settings file.
enum class TChangedGroupChoice { Reload, Overwrite, Cancel };

// Every question and message of the poll group editor. The window answers
// with message boxes, the command line from its options, tests from a script.
class TEditorPrompts {
  public:
    virtual ~TEditorPrompts() = default;
    // An information box with Yes and No; true for Yes.
    virtual bool AskInformationYesNo(const std::string& text) = 0;
    // A confirmation box with Yes and No; true for Yes.
    virtual bool AskConfirmationYesNo(const std::string& text) = 0;
    // An information box with OK and Cancel; true for OK.
    virtual bool AskOkCancel(const std::string& text) = 0;
    virtual void ShowError(const std::string& text) = 0;
    // An error about the database's connection that offers to connect it
    // again; true when that was chosen.
    virtual bool AskReconnect(const std::string& text) {
        ShowError(text);
        return false;
    }
    virtual void ShowWarning(const std::string& text) = 0;
    // The output folder check's question whether to create a missing folder.
    virtual bool AskCreateFolder(const std::string& text) = 0;
    // A group that another program changed in the settings file since the
    // editor read it: show the file's group, write over it, or neither.
    virtual TChangedGroupChoice AskChangedGroup(const std::string& text) = 0;
    // A value that a save stored otherwise than it was typed.
    virtual void ShowAdjusted(const std::string& text) = 0;
};
