// Helpers shared by the tests.
#pragma once
#include <string>

namespace kvt::test {

// ../shared beside the repository; empty when it is not there.
std::string SharedDir();
// The real-world charts of ../shared/testdata/charts; empty when absent.
std::string SharedChartsDir();
// A fresh empty folder under the build's temp area, removed at exit.
std::string MakeTempDir(const std::string& tag);
// Writes bytes to a file (creating folders); returns the path.
std::string WriteFile(const std::string& path, const std::string& bytes);
std::string ReadFile(const std::string& path);

// Puts the state of every module back as the program starts with it: the
// shared records, each subsystem's state struct, the hooks a test may have
// installed, the clock (real again) and the random source (its start seed).
// Every test runs after it (test_main installs it before each test), so no
// test sees what another left behind, in whatever order they run.
void ResetAllModuleState();

}  // namespace kvt::test
