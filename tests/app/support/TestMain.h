// The main of every application test program: settings in a temporary folder, the offscreen platform and
// the real application object, built once, before the test class.
#pragma once

#include "Application.h"
#include "Kit.h"

#include <QtTest>

#define OVQT_TEST_MAIN(TestClass)                    \
    int main(int argc, char* argv[]) {               \
        ovqt::test::prepareEnvironment();            \
        Q_INIT_RESOURCE(ovqt);                       \
        ovqt::Application application(argc, argv);   \
        if (ovqt::test::answerFreshRead()) return 0; \
        QTEST_SET_MAIN_SOURCE_PATH                   \
        TestClass test;                              \
        return QTest::qExec(&test, argc, argv);      \
    }
