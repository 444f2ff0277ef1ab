// The lead-ins and lead-outs of a program cut to size, found in the line
// table so that the drawing can show them in a colour of their own.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/desktop.h"
#include "preview/preview_fields.h"
#include "trace/line_table.h"

namespace kerflow {

// A lead is drawn green: it reads apart from the black cut, the blue idle
// moves and the red highlight.
inline constexpr TColor clLead = 0x00A000;
inline constexpr std::uint32_t kPixelLead = 0xFF00A000u;

// The colour a row is drawn in when nothing highlights it, at any scale: a
// lead green, a cut black, an idle move blue.
inline TColor NormalRowColor(const TLineRow& row, bool lead) {
  if (lead) return clLead;
  return row.Contour > 0 ? clBlack : clBlue;
}
// A colour as an opaque pixel of the zoomed picture.
inline constexpr std::uint32_t OpaquePixel(TColor color) {
  return 0xFF000000u | color;
}
static_assert(OpaquePixel(clLead) == kPixelLead);

// Which of the rows 1..rows of `table` are leads, indexed by row (entry 0
// unused). A program cut to size writes every closed contour's jet-on run
// as the lead-in (its first working move), the contour, and the lead-out
// (its last working move), and the contour begins and ends at the point
// where the lead-in ends and the lead-out begins. So the rows of a run's
// first and last program line are its leads when the run holds at least
// three program lines and the lead-in ends on the pixel where the lead-out
// begins; an open chain, cut on its line without leads, rarely closes so.
std::vector<bool> FindLeadRows(const TLineTable& table, std::int64_t rows);

// Finds the leads of the filled rows into `fields.LeadRows` and draws the
// rows again, the leads in their colour.
void DrawLeads(Canvas& canvas, TPreviewFields& fields);

}  // namespace kerflow
