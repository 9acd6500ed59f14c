#pragma once

#include "app/window/ModalFacade.h"
#include "editor/EditorPrompts.h"

// The poll group editor's questions and messages as boxes over a window.
class TWindowPrompts : public TEditorPrompts {
  public:
    explicit TWindowPrompts(QWidget* parent) : parent_(parent) {}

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
    void ShowAdjusted(const std::string& text) override {
        TModalFacade::ShowInformation(parent_, text);
    }

  private:
    QWidget* parent_;
};
