#include "edit/sparse_pump.h"

#include <gtest/gtest.h>

#include "tests/support/recording_desktop.h"

namespace kerflow::edit_test {
namespace {

// TSparsePump with period 4 passes request 1 and then every fourth request (5, 9) on to the
// desktop. MessageBox goes straight through and returns kIdOk.
TEST(SparsePumpTest, PassesTheFirstAndThenEveryNthRequest) {
  testing::RecordingDesktop desktop;
  std::vector<std::int64_t> passed_at;
  std::int64_t requests = 0;
  // The hook records which request reached the desktop.
  desktop.on_pump = [&](std::int64_t) { passed_at.push_back(requests); };
  TSparsePump pump(desktop, 4);
  for (requests = 1; requests <= 10; ++requests) pump.ProcessMessages();
  EXPECT_EQ(passed_at, (std::vector<std::int64_t>{1, 5, 9}));

  EXPECT_EQ(pump.MessageBox("текст", "Ошибка", 48), kIdOk);
  EXPECT_EQ(desktop.messages,
            (std::vector<testing::RecordedMessage>{{"текст", "Ошибка", 48}}));
}

}  // namespace
}  // namespace kerflow::edit_test
