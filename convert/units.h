// The units a drawing declares in $INSUNITS of its HEADER section, and how
// the conversion tells the operator about them.
#pragma once

#include <cstdint>
#include <string>

#include "convert/convert_dxf.h"

namespace kerflow {

// A unit other than millimetres that the conversion scales from.
struct TDrawingUnit {
  std::int32_t InsUnits;
  double Millimetres;  // one unit in millimetres
  const char* Name;    // as the operator reads it: "дюймы"
  const char* Key;     // for other programs: "inch"
};

// The unit of $INSUNITS: inches (1), feet (2), centimetres (5), metres (6),
// microinches (8), mils (9), yards (10) or decimetres (14). Nothing for
// millimetres (4), for no unit (0) and for the units no cutting drawing is
// made in (miles, kilometres, angstroms and the like): their numbers are
// millimetres, as ever.
const TDrawingUnit* DeclaredUnit(std::int32_t insunits);

// The operator's message (caption "Внимание", flags 48) about a drawing
// that declares a unit other than millimetres: the unit, whether the
// drawing was scaled, and the part's size as read and as scaled.
std::string UnitsMessage(const TUnitsReport& units);

// The question (caption "Единицы чертежа", Yes and No) about a drawing
// that declares a unit other than millimetres and was read without
// scaling: the unit, the part's size as read and as scaled, and whether to
// scale it to millimetres.
std::string UnitsQuestion(const TUnitsReport& units);

// One line on the scale used: "Единицы чертежа: дюймы ($INSUNITS = 1),
// масштаб 25.4". Empty when the drawing declares no unit other than mm.
std::string UnitsSummary(const TUnitsReport& units);

// The same as a JSON object on one line, for other programs:
// {"insunits":1,"unit":"inch","mm_per_unit":25.4,"scale":1,
//  "size_read":[6,5],"size_mm":[152.4,127]}.
std::string UnitsJson(const TUnitsReport& units);

}  // namespace kerflow
