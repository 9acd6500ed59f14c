#pragma once

#include "app/window/ModalFacade.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

// Acts on the top-level window of this object name once it is shown, from
// inside the modal or nested loop that shows it. A window that does not show
// within 20 s fails the test, and the modal window then shown is closed so
// that the test ends instead of waiting for ever.
inline void OnWindow(const std::string& name, std::function<void(QWidget*)> act) {
    auto* timer = new QTimer;
    timer->setInterval(5);
    QElapsedTimer waited;
    waited.start();
    QObject::connect(timer, &QTimer::timeout, [timer, waited, name, act = std::move(act)] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (widget->isVisible() && widget->objectName() == QString::fromStdString(name)) {
                timer->stop();
                timer->deleteLater();
                act(widget);
                return;
            }
        }
        if (waited.elapsed() > 20000) {
            timer->stop();
            timer->deleteLater();
            ADD_FAILURE() << "no window " << name << " was shown";
            if (QWidget* modal = QApplication::activeModalWidget())
                modal->close();
        }
    });
    timer->start();
}

inline void Click(QWidget* window, const char* button) {
    window->findChild<QPushButton*>(button)->click();
}

// Answers the modal boxes and file dialogs and keeps what they asked: error
// and warning boxes are acknowledged, the others take the scripted answers in
// turn (No or Cancel once they run out).
class TScriptedAnswers {
  public:
    explicit TScriptedAnswers(std::vector<TModalAnswer> answers = {}) {
        Script(std::move(answers));
        TModalFacade::SetResponder([this](const TModalRequest& request) {
            requests.push_back(request);
            if (request.kind == TModalRequest::TKind::Error ||
                request.kind == TModalRequest::TKind::Warning)
                return TModalAnswer{true, {}};
            if (next_ >= answers_.size())
                return TModalAnswer{};
            return answers_[next_++];
        });
    }
    TScriptedAnswers(const TScriptedAnswers&) = delete;
    TScriptedAnswers& operator=(const TScriptedAnswers&) = delete;
    ~TScriptedAnswers() { TModalFacade::SetResponder(nullptr); }

    // New answers; what was asked so far is forgotten.
    void Script(std::vector<TModalAnswer> answers) {
        answers_ = std::move(answers);
        next_ = 0;
        requests.clear();
    }

    std::vector<TModalRequest> requests;

  private:
    std::vector<TModalAnswer> answers_;
    size_t next_ = 0;
};

// Handles events until done holds or the time is up; whether it holds.
inline bool WaitFor(const std::function<bool()>& done, int milliseconds = 5000) {
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < milliseconds)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    return done();
}
