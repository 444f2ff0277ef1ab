// Fakes of the desktop for the trace tests: a recording message box, a
// progress window whose abort panel a test can press at a chosen event, and
// a record sink that keeps the records in memory.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/desktop.h"
#include "platform/program_lines.h"
#include "trace/line_table.h"
#include "trace/motion_step.h"
#include "trace/preview_fields.h"

namespace kerflow {

// The fields of a packed record are read by value: a reference to one would
// be misaligned.
template <typename T>
T Val(T value) {
  return value;
}

}  // namespace kerflow

namespace kerflow::testing {

struct TMessage {
  std::string Text;
  std::string Caption;
  int Flags = 0;
  bool ProgressOpen = false;  // a progress window existed when it was shown
};

struct TProgressLog {
  std::string Line4, Line5;
  bool Shown = false;
  bool Hidden = false;
  bool Destroyed = false;
  std::int64_t GaugeMax = -1;
  std::int64_t LastPos = -1;
  bool GaugeVisible = false;
  int Abort = 0;
};

class FakeProgress final : public ProgressWindow {
 public:
  explicit FakeProgress(TProgressLog& log) : log_(log) {}
  ~FakeProgress() override { log_.Destroyed = true; }
  void SetJobLines(std::string_view a, std::string_view b) override {
    log_.Line4 = a;
    log_.Line5 = b;
  }
  void ShowNow() override { log_.Shown = true; }
  void SetGaugeMax(std::int64_t max) override { log_.GaugeMax = max; }
  void SetGaugePos(std::int64_t pos) override { log_.LastPos = pos; }
  void SetGaugeVisible(bool visible) override { log_.GaugeVisible = visible; }
  int AbortTag() const override { return log_.Abort; }
  void Hide() override { log_.Hidden = true; }

 private:
  TProgressLog& log_;
};

class FakeDesktop final : public Desktop {
 public:
  int MessageBox(std::string_view text, std::string_view caption,
                 int flags) override {
    Messages.push_back({std::string(text), std::string(caption), flags,
                        ProgressCreated > 0 && !Progress.Destroyed});
    return kIdOk;
  }
  void ProcessMessages() override {
    ++Events;
    if (AbortAtEvent > 0 && Events == AbortAtEvent) Progress.Abort = 1;
    if (OnEvent) OnEvent(Events);
  }
  std::unique_ptr<ProgressWindow> CreateProgressWindow() override {
    ++ProgressCreated;
    Progress = TProgressLog{};
    return std::make_unique<FakeProgress>(Progress);
  }

  std::vector<TMessage> Messages;
  TProgressLog Progress;
  int ProgressCreated = 0;
  std::int64_t Events = 0;
  std::int64_t AbortAtEvent = 0;  // press "Прервать" during this event
  std::function<void(std::int64_t)> OnEvent;  // runs during every event
};

class VectorSink final : public TRecordSink {
 public:
  bool Append(const TMotionStep& step) override {
    if (FailAt >= 0 && static_cast<std::int64_t>(Records.size()) == FailAt) {
      return false;
    }
    Records.push_back(step);
    return true;
  }
  std::vector<TMotionStep> Records;
  std::int64_t FailAt = -1;  // the append with this index fails
};

// The fields of the main window, owned by the test.
struct WindowFields {
  TLineTable LineTable;
  std::int32_t LineTableCount = 0;
  std::int32_t TraceDrawn = 0;
  std::int32_t HighlightLine = 0;
  std::int32_t HighlightContour = 0;
  std::int32_t FollowSelection = 1;
  TPreviewFields View{LineTable,     LineTableCount,   TraceDrawn,
                      HighlightLine, HighlightContour, FollowSelection};
};

// A fresh folder under the system's temporary folder, removed at the end.
class TempFolder {
 public:
  TempFolder() {
    static std::atomic<int> serial{0};
    const auto stamp =
        std::chrono::steady_clock::now().time_since_epoch().count();
    path_ = std::filesystem::temp_directory_path() /
            ("kerflow_trace_" + std::to_string(stamp) + "_" +
             std::to_string(serial++));
    std::filesystem::create_directories(path_);
  }
  ~TempFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  const std::filesystem::path& Path() const { return path_; }
  // The folder with its trailing separator, as the core takes it.
  std::string Folder() const { return path_.string() + "/"; }

 private:
  std::filesystem::path path_;
};

inline ProgramLines Program(std::initializer_list<const char*> lines) {
  ProgramLines program;
  for (const char* line : lines) program.Append(line);
  return program;
}

inline std::string ReadBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace kerflow::testing
