// The Export Parameters window driven in a process of its own, so that a
// test can kill it at a chosen moment and look at what it left on disk.
#include "tests/window/EditorChild.h"

#include "tests/window/WindowTestSupport.h"

#include "app/window/ExportForm.h"
#include "app/window/MainWindow.h"

#include <QApplication>
#include <QComboBox>
#include <QPushButton>

#include <chrono>
#include <iostream>
#include <thread>
#include <vector>

int RunEditorChild(const std::string& settingsFile) {
    // Yes to the deletion's question; errors are acknowledged.
    TScriptedAnswers answers(std::vector<TModalAnswer>{{true, {}}});
    TfrmMain window(settingsFile);
    TExportForm form(&window, window.Core(), [] {});
    form.show();
    auto* view = form.findChild<QComboBox*>("cbxView");
    if (!WaitFor([view] { return view->count() > 0; }, 20000))
        return 3;
    Click(&form, "btnCopy");
    Click(&form, "btnSave");
    form.findChild<QComboBox*>("cbxGroup")->setCurrentText("2");
    Click(&form, "btnDelete");
    std::cout << EditorChildReady;
    for (const TModalRequest& request : answers.requests)
        std::cout << " [" << request.text << "]";
    std::cout << std::endl;
    // Killed here by the test, the window still open.
    for (;;) {
        QApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}
