#pragma once

#include <functional>
#include <optional>
#include <string>

class QWidget;

// One modal box or file dialog, as the program asks for it. Filters are
// written as description|pattern pairs joined by "|".
struct TModalRequest {
    // Question has the buttons Yes and No; YesNo and OkCancel are questions
    // shown with the information icon.
    enum class TKind {
        Error,
        Warning,
        Information,
        Question,
        YesNo,
        OkCancel,
        // A question with Yes and No whose default is No.
        Confirmation,
        // An error with the buttons Reconnect and Close.
        Reconnect,
        // A warning with the buttons Reload, Overwrite and Cancel.
        ReloadOverwrite,
        OpenFile,
        SaveFile,
        Folder
    };
    TKind kind = TKind::Error;
    std::string title;
    std::string text;
    std::string folder;
    std::string filter;
    std::string defaultSuffix;
    // The file type an open dialog starts with: its position in filter.
    int selectedFilter = 0;
};

// Yes or OK, and the file chosen.
struct TModalAnswer {
    bool accepted = false;
    std::string file;
    // Of a box with two buttons besides Cancel, the second one was accepted.
    bool second = false;
};

// Every message box and file dialog of the program passes through here, so
// that a test can answer them without a modal loop that nobody ends.
class TModalFacade {
  public:
    using TResponder = std::function<TModalAnswer(const TModalRequest&)>;

    // While a responder is set it answers instead of the user.
    static void SetResponder(TResponder responder);

    static void ShowError(QWidget* parent, const std::string& text);
    static void ShowWarning(QWidget* parent, const std::string& text);
    static void ShowInformation(QWidget* parent, const std::string& text);
    // A question with the buttons Yes and No; true for Yes.
    static bool Ask(QWidget* parent, const std::string& question);
    // The same with the information icon.
    static bool AskInformation(QWidget* parent, const std::string& question);
    // Yes and No with No the default, for what cannot be undone; true for Yes.
    static bool Confirm(QWidget* parent, const std::string& question);
    // An information box with the buttons OK and Cancel; true for OK.
    static bool AskOkCancel(QWidget* parent, const std::string& question);
    // An error that offers Reconnect beside Close; true for Reconnect.
    static bool AskReconnect(QWidget* parent, const std::string& text);
    // A warning with Reload, Overwrite and Cancel, the default; 0, 1 or 2.
    static int AskReloadOrOverwrite(QWidget* parent, const std::string& text);
    static std::optional<std::string> OpenFile(QWidget* parent, const std::string& title,
                                               const std::string& folder, const std::string& filter,
                                               const std::string& defaultSuffix,
                                               int selectedFilter = 0);
    static std::optional<std::string> ChooseFolder(QWidget* parent, const std::string& folder);
    static std::optional<std::string> SaveFile(QWidget* parent, const std::string& title,
                                               const std::string& folder, const std::string& filter,
                                               const std::string& defaultSuffix);

    // "Text files|*.txt|All|*.*" as the file dialog takes it.
    static std::string QtFilter(const std::string& filter);

  private:
    static TModalAnswer Show(QWidget* parent, const TModalRequest& request);
};
