#include "tests/window/EditorChild.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <cstring>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QApplication::setApplicationName("ZURarezi");
    if (argc == 3 && std::strcmp(argv[1], EditorChildOption) == 0)
        return RunEditorChild(argv[2]);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
