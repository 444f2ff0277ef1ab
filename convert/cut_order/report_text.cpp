/*
 * Turns a TCutOrderReport into lines for the operator and one-line JSON objects. Lengths go
 * through Fixed or Shortest, both built on std::to_chars, so the text does not depend on the
 * locale, and non-finite values print as 0. The summary and the JSON of cutting to size walk the
 * same table of spot lists, so both give the same lists in the same order.
 */
#include "convert/cut_order/report_text.h"

#include <charconv>
#include <cmath>

#include "platform/cp1251.h"

namespace kerflow {
namespace {

// Fixed notation rounded to `decimals` places; 400 bytes hold even the largest finite double
// written out in full.
std::string Fixed(double v, int decimals) {
  if (!std::isfinite(v)) return "0";
  char buf[400];
  const auto r = std::to_chars(buf, buf + sizeof buf, v,
                               std::chars_format::fixed, decimals);
  // The sign goes when only '-', '0' and '.' remain: -0.0004 at three decimals gives "-0.000",
  // shown as "0.000".
  std::string text(buf, r.ptr);
  // No "-0.000" for a length that is zero.
  if (text.find_first_not_of("-0.") == std::string::npos && text[0] == '-')
    text.erase(0, 1);
  return text;
}

// The shortest text that reads back to the same double, fixed or exponent form, whichever is
// shorter: 1e20 gives "1e+20", still a JSON number.
std::string Shortest(double v) {
  if (!std::isfinite(v)) return "0";
  char buf[64];
  const auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}

}  // namespace

std::string Metres(double millimetres) { return Fixed(millimetres / 1000, 3); }

namespace {

// What was drawn but not cut, said only where there is some.
std::string LeftOut(const TCutOrderReport& report) {
  // Each clause begins with its own comma, so the text follows the summary directly and is empty
  // when all three figures are zero.
  std::string text;
  if (report.OverlapLength > 0) {
    text +=
        ", наложения не прорезаны повторно: " + Metres(report.OverlapLength) +
        " м";
  }
  if (report.Specks > 0) {
    text += ", контуров короче 0.1 мм не вырезано: " +
            std::to_string(report.Specks);
  }
  if (report.OverlapsUnchecked > 0) {
    text += ", наложения проверены не полностью (не проверено элементов: " +
            std::to_string(report.OverlapsUnchecked) + ")";
  }
  return text;
}

}  // namespace

std::string CutOrderSummary(const TCutOrderReport& report) {
  return "Контуров: " + std::to_string(report.Contours) +
         ", врезок: " + std::to_string(report.Pierces) +
         ", рез: " + Metres(report.CutLength) +
         " м, холостой ход: " + Metres(report.IdleTravel) +
         " м (в порядке файла: " + Metres(report.FileOrderIdleTravel) + " м)" +
         LeftOut(report);
}

std::string SkippedLayersWarning(const TCutOrderReport& report) {
  const double skipped = report.SkippedLength();
  // skipped > drawn means the skipped layers hold more than half of the total: 1.234 m skipped of
  // 2.000 m. A drawing with nothing drawn always qualifies, but only when some layer was skipped.
  const bool most_left_out =
      report.DrawnLength <= 0 || skipped > report.DrawnLength;
  if (report.SkippedLayers.empty() || !most_left_out) return "";
  std::string text =
      report.DrawnLength > 0
          ? "Пропущенные слои оставили без резки больше половины чертежа (" +
                Metres(skipped) + " м из " +
                Metres(skipped + report.DrawnLength) + " м): "
          : std::string("Пропущенные слои не оставили ничего для резки: ");
  // Layers are joined with ", ", each with its own cut length.
  bool first = true;
  for (const auto& layer : report.SkippedLayers) {
    if (!first) text += ", ";
    first = false;
    text += Cp1251ToUtf8(layer.Name) + " (" + Metres(layer.CutLength) + " м)";
  }
  return text;
}

// Since Fixed and Shortest print 0 for non-finite lengths, every value here is a JSON number.
std::string CutOrderJson(const TCutOrderReport& report) {
  return "{\"contours\":" + std::to_string(report.Contours) +
         ",\"pierces\":" + std::to_string(report.Pierces) +
         ",\"cut_length_m\":" + Metres(report.CutLength) +
         ",\"idle_travel_m\":" + Metres(report.IdleTravel) +
         ",\"file_order_idle_travel_m\":" + Metres(report.FileOrderIdleTravel) +
         ",\"cut_length_mm\":" + Shortest(report.CutLength) +
         ",\"idle_travel_mm\":" + Shortest(report.IdleTravel) +
         ",\"file_order_idle_travel_mm\":" +
         Shortest(report.FileOrderIdleTravel) +
         ",\"overlap_m\":" + Metres(report.OverlapLength) +
         ",\"overlap_mm\":" + Shortest(report.OverlapLength) +
         ",\"specks\":" + std::to_string(report.Specks) +
         ",\"overlaps_unchecked\":" + std::to_string(report.OverlapsUnchecked) +
         "}";
}

namespace {

// Positions shown of each list.
constexpr std::size_t kShownSpots = 10;

// One list of kerf spots: its heading, its JSON key and a pointer into the TKerfReport it was
// taken from, valid only while that report lives.
struct TSpotList {
  const char* Text;  // as the operator reads it
  const char* Key;   // in JSON
  const std::vector<TKerfSpot>* Spots;
};

std::vector<TSpotList> SpotLists(const TKerfReport& kerf) {
  return {
      {"отверстия меньше ширины реза (не вырезаны)", "small_holes",
       &kerf.SmallHoles},
      {"пазы уже ширины реза", "narrow_slots", &kerf.NarrowSlots},
      {"внутренние скругления меньше половины ширины реза", "small_fillets",
       &kerf.SmallFillets},
      {"детали ближе ширины реза", "close_parts", &kerf.CloseParts},
      {"контуры мельче ширины реза (вырезаны по линии чертежа)", "unmoved",
       &kerf.Unmoved},
      {"контуры в слишком тесном месте (вырезаны по линии чертежа)", "crowded",
       &kerf.Crowded},
  };
}

}  // namespace

std::string KerfSummary(const TCutOrderReport& report) {
  const TKerfReport& kerf = report.Kerf;
  // The negated test also treats a NaN kerf as not set.
  if (!(kerf.Kerf > 0)) return {};
  std::string text = "Ширина реза: " + Shortest(kerf.Kerf) +
                     " мм, деталей: " + std::to_string(kerf.Parts) +
                     ", отверстий: " + std::to_string(kerf.Holes) +
                     ", врезок: " + std::to_string(report.Pierces) +
                     ", рез с подводами: " + Metres(report.CutLength) + " м";
  for (const TSpotList& list : SpotLists(kerf)) {
    const std::vector<TKerfSpot>& spots = *list.Spots;
    if (spots.empty()) continue;
    text += std::string("\n") + list.Text + ": " +
            std::to_string(spots.size()) + " —";
    // Positions with two decimals; past kShownSpots only the remainder is counted: 13 spots show
    // 10, then "и ещё 3".
    for (std::size_t i = 0; i < spots.size() && i < kShownSpots; ++i) {
      text += std::string(i == 0 ? " " : ", ") + "(" + Fixed(spots[i].X, 2) +
              ", " + Fixed(spots[i].Y, 2) + ")";
    }
    if (spots.size() > kShownSpots)
      text += " и ещё " + std::to_string(spots.size() - kShownSpots);
  }
  // This line appears only when some parts were not checked.
  if (kerf.ClosePartsUnchecked > 0) {
    text +=
        "\nблизость деталей проверена не полностью (не проверено "
        "деталей: " +
        std::to_string(kerf.ClosePartsUnchecked) + ")";
  }
  return text;
}

std::string KerfJson(const TCutOrderReport& report) {
  const TKerfReport& kerf = report.Kerf;
  if (!(kerf.Kerf > 0)) return {};
  std::string json = "{\"kerf_mm\":" + Shortest(kerf.Kerf) +
                     ",\"parts\":" + std::to_string(kerf.Parts) +
                     ",\"holes\":" + std::to_string(kerf.Holes) +
                     ",\"pierces\":" + std::to_string(report.Pierces) +
                     ",\"cut_length_m\":" + Metres(report.CutLength) +
                     ",\"cut_length_mm\":" + Shortest(report.CutLength);
  for (const TSpotList& list : SpotLists(kerf)) {
    const std::vector<TKerfSpot>& spots = *list.Spots;
    // Unlike the summary, every list appears, an empty one as count 0 with "at":[]; count is the
    // whole list while "at" holds at most kShownSpots positions.
    json += ",\"" + std::string(list.Key) +
            "\":{\"count\":" + std::to_string(spots.size()) + ",\"at\":[";
    for (std::size_t i = 0; i < spots.size() && i < kShownSpots; ++i) {
      json += std::string(i == 0 ? "" : ",") + "[" + Fixed(spots[i].X, 2) +
              "," + Fixed(spots[i].Y, 2) + "]";
    }
    json += "]}";
  }
  // Always present, 0 when every part was checked.
  json +=
      ",\"close_parts_unchecked\":" + std::to_string(kerf.ClosePartsUnchecked);
  return json + "}";
}

}  // namespace kerflow
