#pragma once

#include "app/window/ModalFacade.h"
#include "editor/EditorPrompts.h"

#include <functional>
#include <utility>

// The poll group editor's questions and messages as boxes over a window; a
// value stored otherwise than typed goes to showAdjusted.
class TWindowPrompts : public TEditorPrompts {
  public:
    TWindowPrompts(QWidget* parent, std::function<void(const std::string&)> showAdjusted)
        : parent_(parent), showAdjusted_(std::move(showAdjusted)) {}

    bool AskInformationYesNo(const std::string& text) override {
        return TModalFacade::AskInformation(parent_, text);
    }
    bool AskConfirmationYesNo(const std::string& text) override {
        return TModalFacade::Confirm(parent_, text);
    }
    bool AskOkCancel(const std::string& text) override {
        return TModalFacade::AskOkCancel(parent_, text);
    }
    void ShowError(const std::string& text) override { TModalFacade::ShowError(parent_, text); }
    void ShowWarning(const std::string& text) override { TModalFacade::ShowWarning(parent_, text); }
    bool AskReconnect(const std::string& text) override {
        return TModalFacade::AskReconnect(parent_, text);
    }
    bool AskCreateFolder(const std::string& text) override {
        return TModalFacade::Ask(parent_, text);
    }
    TChangedGroupChoice AskChangedGroup(const std::string& text) override {
        constexpr TChangedGroupChoice choices[] = {TChangedGroupChoice::Reload,
                                                   TChangedGroupChoice::Overwrite,
                                                   TChangedGroupChoice::Cancel};
        return choices[TModalFacade::AskReloadOrOverwrite(parent_, text)];
    }
    void ShowAdjusted(const std::string& text) override { showAdjusted_(text); }

  private:
    QWidget* parent_;
    std::function<void(const std::string&)> showAdjusted_;
};
