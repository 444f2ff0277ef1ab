// The two mode buttons of the window, "Редактировать" (edit mode) and
// "Пометить" (mark mode), which exclude each other. The window asks here what
// a press means and carries it out on its widgets.
#pragma once

#include "platform/desktop.h"

namespace kerflow {

// The text window's background outside and inside edit mode.
inline constexpr TColor clSilver = 0xC0C0C0;
inline constexpr TColor kReadOnlyBackground = clSilver;
inline constexpr TColor kEditableBackground = clWhite;

enum class TEditModeStep {
  kRefused,  // the message was shown; release the edit button again
  kBegin,    // make the text editable, white, and give it the focus
  kEnd,      // make the text read-only and silver again; no new trace
};

enum class TMarkModeStep {
  kRefused,  // the message was shown; release the mark button again
  kBegin,    // write the contour numbers (WriteContourNumbers)
  kEnd,      // run a new trace, which takes the numbers away
};

// A press of the edit button has toggled it: `edit_down` is its new state.
TEditModeStep EditModeClick(bool edit_down, bool mark_down, Desktop& desktop);

// A press of the mark button has toggled it: `mark_down` is its new state.
TMarkModeStep MarkModeClick(bool mark_down, bool edit_down, Desktop& desktop);

}  // namespace kerflow
