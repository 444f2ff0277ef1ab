/*
 * Checks the edit and mark mode buttons. Pressing a button down begins its mode and releasing it
 * ends the mode, both silently. Pressing one while the other is down is refused with one error
 * message, whose text names the other mode. The two background colours of the text window are also
 * fixed here.
 */
#include "edit/mode_buttons.h"

#include <gtest/gtest.h>

#include "tests/support/recording_desktop.h"

namespace kerflow::edit_test {
namespace {

TEST(ModeButtonsTest, EditPress) {
  const testing::RecordedMessage refusal{
      "Нельзя одновременно редактировать и помечать.\n\r"
      "Отмените режим \"Пометить\".",
      "Ошибка", 48};
  struct Case {
    bool edit_down, mark_down;
    TEditModeStep step;
    bool refused;
  };
  for (const Case& c : {Case{true, false, TEditModeStep::kBegin, false},
                        Case{false, false, TEditModeStep::kEnd, false},
                        Case{true, true, TEditModeStep::kRefused, true}}) {
    // The trace labels a failure with the two button states.
    SCOPED_TRACE(::testing::Message() << c.edit_down << c.mark_down);
    testing::RecordingDesktop desktop;
    EXPECT_EQ(EditModeClick(c.edit_down, c.mark_down, desktop), c.step);
    // A message appears only on a refusal, and it is the only one shown.
    EXPECT_EQ(desktop.messages,
              c.refused ? std::vector<testing::RecordedMessage>{refusal}
                        : std::vector<testing::RecordedMessage>{});
  }
}

TEST(ModeButtonsTest, MarkPress) {
  const testing::RecordedMessage refusal{
      "Нельзя одновременно помечать и редактировать.\n\r"
      "Отмените редактирование.",
      "Ошибка", 48};
  struct Case {
    bool mark_down, edit_down;
    TMarkModeStep step;
    bool refused;
  };
  for (const Case& c : {Case{true, false, TMarkModeStep::kBegin, false},
                        Case{false, false, TMarkModeStep::kEnd, false},
                        Case{true, true, TMarkModeStep::kRefused, true}}) {
    SCOPED_TRACE(::testing::Message() << c.mark_down << c.edit_down);
    testing::RecordingDesktop desktop;
    // The argument order is mirrored: the button being pressed comes first.
    EXPECT_EQ(MarkModeClick(c.mark_down, c.edit_down, desktop), c.step);
    EXPECT_EQ(desktop.messages,
              c.refused ? std::vector<testing::RecordedMessage>{refusal}
                        : std::vector<testing::RecordedMessage>{});
  }
}

TEST(ModeButtonsTest, TextWindowBackgrounds) {
  // These pin the exact colour values of the read-only and editable text window.
  EXPECT_EQ(kReadOnlyBackground, 0xC0C0C0u);
  EXPECT_EQ(kEditableBackground, 0xFFFFFFu);
}

}  // namespace
}  // namespace kerflow::edit_test
