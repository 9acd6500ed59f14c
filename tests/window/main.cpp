#include "tests/window/EditorChild.h"

#include <QApplication>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

namespace {

// Each test starts from a program that remembers nothing of earlier runs.
class TForgetWindowSettings : public testing::EmptyTestEventListener {
    void OnTestStart(const testing::TestInfo&) override {
        QSettings(QSettings::UserScope, "Tamrik Corporation", "ZURarezi").clear();
    }
};

} // namespace

int main(int argc, char** argv) {
    // What the program remembers goes here, not into the user's own folder.
    QTemporaryDir config;
    setenv("XDG_CONFIG_HOME", config.path().toLocal8Bit().constData(), 1);
    QApplication application(argc, argv);
    QApplication::setApplicationName("ZURarezi");
    if (argc == 3 && std::strcmp(argv[1], EditorChildOption) == 0)
        return RunEditorChild(argv[2]);
    testing::InitGoogleTest(&argc, argv);
    testing::UnitTest::GetInstance()->listeners().Append(new TForgetWindowSettings);
    return RUN_ALL_TESTS();
}
