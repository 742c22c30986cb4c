// A fresh library and program folder (with _kvtfiles/jukelist and
// courselist) for each test, and a window on the debug log.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/library/list_store.h"
#include "engine/common/app_path.h"
#include "engine/common/log.h"
#include "engine/course.h"
#include "tests/support/fixtures.h"

namespace kvt::test {

// One call of the library message hook, kept for a test to examine afterwards.
struct MessageSeen {
  std::string Icon, Title, Text;
};

class LibraryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetLibrary();
    course = CourseState{};
    // Saved before AppPath changes, so that TearDown can put the old folder back.
    savedAppPath_ = AppPath;
    app_ = MakeTempDir("library");
    AppPath = app_;
    std::filesystem::create_directories(app_ + "/_kvtfiles/jukelist");
    std::filesystem::create_directories(app_ + "/_kvtfiles/courselist");
    messages_.clear();
    SetLibraryMessageHook([this](const std::string& icon, const std::string& title, const std::string& text) {
      messages_.push_back({icon, title, text});
    });
    // Taken last, so that log text from earlier tests and from this setup stays out of
    // LogSinceStart.
    logStart_ = ReadFile(DebugLogPath()).size();
  }
  void TearDown() override {
    // The hooks hold references to this fixture or to a test's local variables, so they must be
    // gone before those are destroyed.
    SetLibraryMessageHook(nullptr);
    SetMenuCaptionHook(nullptr);
    AppPath = savedAppPath_;
    ResetLibrary();
    course = CourseState{};
  }
  // Debug-log text written since the test began.
  std::string LogSinceStart() const {
    std::string all = ReadFile(DebugLogPath());
    // A log that has not grown, or has become shorter, gives an empty string, which keeps substr
    // within range.
    return all.size() > logStart_ ? all.substr(logStart_) : std::string();
  }
  std::string Data(const std::string& rel) const { return app_ + "/_kvtfiles/" + rel; }

  std::string app_;
  std::vector<MessageSeen> messages_;

 private:
  std::string savedAppPath_;
  size_t logStart_ = 0;
};

}  // namespace kvt::test
