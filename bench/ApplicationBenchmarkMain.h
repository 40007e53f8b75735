// The main of the application's benchmarks: its windows need the application object, on the offscreen
// platform, with a settings folder of their own so that no run touches the user's settings.
#pragma once

#include "Application.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

inline int runApplicationBenchmarks(int argc, char** argv) {
    QTemporaryDir settings;
    qputenv("XDG_CONFIG_HOME", settings.path().toUtf8());
    qputenv("QT_QPA_PLATFORM", "offscreen");
    Q_INIT_RESOURCE(ovqt);
    ovqt::Application application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
