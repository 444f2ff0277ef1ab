// Working on a drawn program through its line table.
#pragma once

#include "edit/line_dump.h"     // "_Lines.txt"
#include "edit/mode_buttons.h"  // edit mode and mark mode presses
#include "edit/sparse_pump.h"   // fewer event pumps for long scans
