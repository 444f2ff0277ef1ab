// The preview of a traced program and what is done on it.
#pragma once

#include "preview/contour_marks.h"        // mark mode's contour numbers
#include "preview/contour_pick.h"         // a click picks a contour
#include "preview/drawing.h"              // the fit drawn from the trace file
#include "preview/line_table_index.h"     // faster look-ups in a drawn table
#include "preview/segment_store.h"        // the drawn segments in world units
#include "preview/selection_highlight.h"  // the caret's line in red
#include "preview/shown_picture.h"        // highlight and pick at any scale
#include "preview/text_caret.h"           // the text window as picking sees it
#include "preview/zoomed_preview.h"       // the drawing at any zoom
