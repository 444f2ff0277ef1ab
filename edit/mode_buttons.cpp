/*
 * Decides what a toggled press of a mode button means: while the other mode's button is down, it
 * shows an error and refuses; otherwise the button's new state picks begin or end.
 */
#include "edit/mode_buttons.h"

namespace kerflow {

namespace {
constexpr char kErrorCaption[] = "Ошибка";
}  // namespace

TEditModeStep EditModeClick(bool edit_down, bool mark_down, Desktop& desktop) {
  // Refusal depends only on the other button, whatever this button's new state is.
  if (mark_down) {
    desktop.MessageBox(
        "Нельзя одновременно редактировать и помечать.\n\r"
        "Отмените режим \"Пометить\".",
        kErrorCaption, kMbExclamationOk);
    return TEditModeStep::kRefused;
  }
  return edit_down ? TEditModeStep::kBegin : TEditModeStep::kEnd;
}

TMarkModeStep MarkModeClick(bool mark_down, bool edit_down, Desktop& desktop) {
  if (edit_down) {
    desktop.MessageBox(
        "Нельзя одновременно помечать и редактировать.\n\r"
        "Отмените редактирование.",
        kErrorCaption, kMbExclamationOk);
    return TMarkModeStep::kRefused;
  }
  return mark_down ? TMarkModeStep::kBegin : TMarkModeStep::kEnd;
}

}  // namespace kerflow
