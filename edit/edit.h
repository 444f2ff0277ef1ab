// Working on a drawn program through its line table.
#pragma once

#include "edit/contour_marks.h"        // mark mode's contour numbers
#include "edit/contour_pick.h"         // a click picks a contour
#include "edit/line_dump.h"            // "_Lines.txt"
#include "edit/line_table_index.h"     // faster look-ups in a drawn table
#include "edit/mode_buttons.h"         // edit mode and mark mode presses
#include "edit/segment_store.h"        // the drawn segments in world units
#include "edit/selection_highlight.h"  // the caret's line in red
#include "edit/sparse_pump.h"          // fewer event pumps for long scans
#include "edit/text_caret.h"           // the text window as picking sees it
#include "edit/zoomed_preview.h"       // the drawing at any zoom
