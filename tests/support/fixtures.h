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

}  // namespace kvt::test
