#pragma once
// What the benchmarks of the main window share: the toolkit started around
// Google Benchmark's own main (windows close with the tests' destroyAndWait).
#include <benchmark/benchmark.h>
#include <wx/app.h>
#include <wx/init.h>
#include <wx/window.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "tests/gui/GuiTestSupport.h"

// Runs the benchmarks with the toolkit started on the X server of DISPLAY and
// the window's preferences in a folder of the benchmarks' own.
inline int runGuiBenchmarks(int argc, char** argv) {
  const auto config = std::filesystem::temp_directory_path() / "zt3-bench-config";
  std::filesystem::create_directories(config);
  setenv("XDG_CONFIG_HOME", config.c_str(), 1);
  benchmark::Initialize(&argc, argv);
  wxApp::SetInstance(new wxApp());
  if (!wxEntryStart(argc, argv) || !wxTheApp->CallOnInit()) {
    std::fprintf(stderr, "cannot start the GUI (is DISPLAY set?)\n");
    return 1;
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  wxTheApp->OnExit();
  wxEntryCleanup();
  return 0;
}
