// Real drawings made by others, converted in cut-ready order with full
// geometry and read back through the interpreter: the program cuts the
// drawing's geometry and nothing else, a run of pieces that only join one
// another is pierced once, no closed contour is cut after a closed contour
// around it, and the idle travel is no longer than in the file's order.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "convert/convert_dxf.h"
#include "convert/cut_order/chains.h"
#include "convert/cut_order/cut_order.h"
#include "convert/cut_order/overlaps.h"
#include "platform/program_lines.h"
#include "tests/convert/cut_order/drawing_paths.h"
#include "tests/convert/cut_order/simple_runs.h"
#include "tests/convert/cut_order/traced_cuts.h"
#include "tests/support/recording_desktop.h"

namespace kerflow {
namespace {

namespace fs = std::filesystem;
using testing::SpanGrid;
using testing::TracedCuts;

// Where a program point may lie from the drawing: 0.02 of approximation
// and the rounding of three coordinates of an arc to 0.01.
constexpr double kReach = 0.05;

bool IsDxf(const fs::path& p) {
  std::string ext = p.extension().string();
  std::transform(ext.begin(), ext.end(), ext.begin(),
                 [](unsigned char c) { return std::toupper(c); });
  return ext == ".DXF";
}

struct TConverted {
  bool failed = true;
  std::vector<std::string> lines;
  TConvertReport report;
};

TConverted Convert(const fs::path& drawing, bool cut_order,
                   bool full_geometry = true, double kerf = 0) {
  TConvertParams params;
  params.Kerf = kerf;
  params.DxfPath = drawing.string();
  params.FullGeometry = full_geometry;
  params.CutOrder = cut_order;
  testing::RecordingDesktop desktop;
  ProgramLines program;
  std::int32_t trace_drawn = 0;
  std::int32_t line_no = 0;
  TConverted out;
  out.failed =
      !ConvertDxf(params, desktop, program, trace_drawn, line_no, &out.report)
           .Done();
  out.lines = program.lines();
  return out;
}

std::vector<TSpan> SpansOf(const std::vector<TPath>& paths) {
  std::vector<TSpan> spans;
  for (const auto& p : paths) {
    TSpan s;
    s.X0 = p.StartX;
    s.Y0 = p.StartY;
    for (const auto& piece : p.Pieces) {
      s.Piece = piece;
      spans.push_back(s);
      s.X0 = piece.X;
      s.Y0 = piece.Y;
    }
  }
  return spans;
}

// A contour no longer than this is not cut (mm).
constexpr double kShortestCut = 0.1;

// Points along a span: its ends and points between, at most a millimetre
// apart and never fewer than eight.
template <typename Visit>
void Sample(const TSpan& s, Visit visit) {
  const double length = LengthOf(s);
  const int steps = std::clamp(static_cast<int>(length), 8, 4096);
  const double a0 = std::atan2(s.Y0 - s.Piece.CenterY, s.X0 - s.Piece.CenterX);
  const double sweep = s.Piece.Arc ? SweepOf(s) : 0;
  const double r = s.Piece.Arc ? RadiusOf(s) : 0;
  for (int k = 0; k <= steps; ++k) {
    const double t = static_cast<double>(k) / steps;
    if (!s.Piece.Arc) {
      visit(s.X0 + t * (s.Piece.X - s.X0), s.Y0 + t * (s.Piece.Y - s.Y0));
    } else {
      const double a = a0 + (s.Piece.Clockwise ? -1 : 1) * sweep * t;
      visit(s.Piece.CenterX + r * std::cos(a),
            s.Piece.CenterY + r * std::sin(a));
    }
  }
}

double GridCell(const std::vector<TSpan>& spans) {
  TBox all{0, 0, 0, 0};
  for (const auto& s : spans) ExtendBox(all, s);
  const double extent = std::max(all.MaxX - all.MinX, all.MaxY - all.MinY);
  return std::max(1.0, extent / 256);
}

// The farthest a sampled point of `from` lies from `to`, capped at 1.
double Farthest(const std::vector<TSpan>& from, const std::vector<TSpan>& to) {
  const SpanGrid grid(to, GridCell(to));
  double worst = 0;
  for (const auto& s : from) {
    Sample(s, [&](double x, double y) {
      double d = 0;
      if (grid.Nearest(x, y, 1.0, d) < 0) d = 1.0;
      worst = std::max(worst, d);
    });
  }
  return worst;
}

// The direction of travel along the span at (x, y), a point of it or near.
void DirectionAt(const TSpan& s, double x, double y, double& dx, double& dy) {
  if (s.Piece.Arc) {
    dx = -(y - s.Piece.CenterY);
    dy = x - s.Piece.CenterX;
    if (s.Piece.Clockwise) {
      dx = -dx;
      dy = -dy;
    }
  } else {
    dx = s.Piece.X - s.X0;
    dy = s.Piece.Y - s.Y0;
  }
  const double length = std::hypot(dx, dy);
  if (length > 0) {
    dx /= length;
    dy /= length;
  }
}

// The length of the program's cuts that runs again along a cut made
// before, within 0.03 mm of it, where the kerf has already taken the
// metal. Cuts that cross at more than 15 degrees run along each other for
// no more than the kerf, and a stretch just cut is not counted: a cut
// always runs close to its own last tenth of a millimetre.
double DoubleCutLength(const TracedCuts& cuts) {
  constexpr double kStep = 0.05;
  constexpr double kKerfReach = 0.0299;  // closer than 0.03
  constexpr double kJustCut = 0.15;
  std::vector<TSpan> spans;
  std::vector<double> ends;  // where along the program each span ends
  double along = 0;
  for (const auto& c : cuts.Cuts) {
    spans.push_back(c.Span);
    along += LengthOf(c.Span);
    ends.push_back(along);
  }
  const SpanGrid grid(spans, GridCell(spans));
  double twice = 0;
  for (std::uint32_t i = 0; i < spans.size(); ++i) {
    const double length = LengthOf(spans[i]);
    const double start = ends[i] - length;
    const int steps = std::clamp(static_cast<int>(length / kStep), 1, 100000);
    for (int k = 0; k < steps; ++k) {
      const double t = (k + 0.5) / steps;
      const TSpan& s = spans[i];
      double x = s.X0 + t * (s.Piece.X - s.X0);
      double y = s.Y0 + t * (s.Piece.Y - s.Y0);
      if (s.Piece.Arc) {
        const double a0 =
            std::atan2(s.Y0 - s.Piece.CenterY, s.X0 - s.Piece.CenterX);
        const double a = a0 + (s.Piece.Clockwise ? -1 : 1) * SweepOf(s) * t;
        x = s.Piece.CenterX + RadiusOf(s) * std::cos(a);
        y = s.Piece.CenterY + RadiusOf(s) * std::sin(a);
      }
      const double here = start + t * length;
      double dx = 0;
      double dy = 0;
      DirectionAt(s, x, y, dx, dy);
      bool again = false;
      grid.ForEachWithin(x, y, kKerfReach, [&](std::uint32_t j) {
        if (again || j >= i || ends[j] >= here - kJustCut) return;
        double ex = 0;
        double ey = 0;
        DirectionAt(spans[j], x, y, ex, ey);
        again = std::fabs(dx * ey - dy * ex) <= std::sin(kTwoPi / 24);
      });
      if (again) twice += length / steps;
    }
  }
  return twice;
}

// The share of the cut length that may run again: 0.2 %, but for drawings
// whose own geometry runs along itself closer than the kerf without being
// the same stretch twice.
double DoubleCutAllowed(const std::string& drawing) {
  static const std::pair<const char*, double> kOwnGeometry[] = {
      // A line turns back along the tangent arc it ends.
      {"ArcadeMachine__cote.dxf", 0.003},
      // Strokes of 0.01 mm steps, below the program's grid.
      {"dxf2gcode-plasma__Crash-Test.dxf", 0.25},
      // A drawing half a millimetre across, whose curves come within
      // 0.03 mm of themselves.
      {"dxf2gcode-plasma__SchlittenBack.dxf", 0.005},
      // Lines that cross at a few degrees, and features 0.02 to 0.03 mm
      // apart.
      {"dxf2gcode-plasma__UAP_212718.dxf", 0.006},
      // A truck some 7 mm long whose outlines run 0.02 to 0.03 mm apart
      // (its sizes read as inches would make it a plate).
      {"plasmaticdocs__truck.dxf", 0.09},
  };
  for (const auto& [name, share] : kOwnGeometry) {
    if (drawing == name) return share;
  }
  return 0.002;
}

// The program's contours as runs of working spans with one counter.
struct TProgramContour {
  std::vector<TSpan> Spans;
  bool Closed = false;
  TBox Box;
};

std::vector<TProgramContour> ContoursOf(const TracedCuts& cuts) {
  std::vector<TProgramContour> contours;
  std::int32_t counter = -1;
  for (const auto& cut : cuts.Cuts) {
    if (contours.empty() || cut.Contour != counter) {
      contours.emplace_back();
      counter = cut.Contour;
    }
    contours.back().Spans.push_back(cut.Span);
  }
  for (auto& c : contours) {
    const TSpan& first = c.Spans.front();
    const TSpan& last = c.Spans.back();
    c.Closed = std::fabs(last.Piece.X - first.X0) +
                   std::fabs(last.Piece.Y - first.Y0) <=
               0.011;
    c.Box = TBox{first.X0, first.Y0, first.X0, first.Y0};
    for (const auto& s : c.Spans) ExtendBox(c.Box, s);
  }
  return contours;
}

// True when the closed contour `outer` surrounds every sampled point of
// `inner` that is clear of its outline.
bool Surrounds(const TProgramContour& outer, const TProgramContour& inner) {
  if (!outer.Box.Contains(inner.Box, 0) ||
      (outer.Box.MaxX - outer.Box.MinX) * (outer.Box.MaxY - outer.Box.MinY) <=
          (inner.Box.MaxX - inner.Box.MinX) *
              (inner.Box.MaxY - inner.Box.MinY)) {
    return false;
  }
  int inside = 0;
  int outside = 0;
  for (const auto& s : inner.Spans) {
    double x = s.X0;
    double y = s.Y0;
    double clearance = 1e300;
    int crossings = 0;
    for (const auto& o : outer.Spans) {
      clearance = std::min(clearance, DistanceTo(o, x, y));
      crossings += RayCrossings(o, x, y);
    }
    if (clearance < 0.1) continue;
    (crossings % 2 == 1 ? inside : outside) += 1;
  }
  return inside > 0 && outside == 0;
}

// The golden drawings and, where it lies beside the project, the corpus.
std::vector<fs::path> GoldenAndCorpusDrawings() {
  std::vector<fs::path> drawings;
  for (const auto& entry : fs::directory_iterator(KERFLOW_CONVERT_GOLDEN_DIR)) {
    const fs::path drawing = entry.path() / "drawing.dxf";
    if (fs::is_regular_file(drawing)) drawings.push_back(drawing);
  }
  if (fs::is_directory(KERFLOW_CORPUS_DIR)) {
    for (const auto& entry : fs::directory_iterator(KERFLOW_CORPUS_DIR)) {
      if (entry.is_regular_file() && IsDxf(entry.path()))
        drawings.push_back(entry.path());
    }
  }
  std::sort(drawings.begin(), drawings.end());
  return drawings;
}

// In both modes of cut-ready order, the idle travel reported is no longer
// than that of the file's order made valid, which the report gives beside
// it, and is the program's own.
TEST(CorpusInCutReadyOrder, IdleTravelIsNoLongerThanInTheValidFileOrder) {
  for (const fs::path& drawing : GoldenAndCorpusDrawings()) {
    for (const bool full_geometry : {false, true}) {
      const std::string name =
          drawing.string() + (full_geometry ? " (full geometry)" : "");
      const TConverted ordered = Convert(drawing, true, full_geometry);
      if (ordered.failed) continue;
      ASSERT_TRUE(ordered.report.CutOrdered) << name;
      const TCutOrderReport& report = ordered.report.CutOrder;
      EXPECT_LE(report.IdleTravel, report.FileOrderIdleTravel) << name;
      const TracedCuts cuts = testing::TraceCuts(ordered.lines);
      EXPECT_NEAR(cuts.Idle, report.IdleTravel,
                  0.02 * (2 * static_cast<double>(report.Contours) + 2))
          << name;
    }
  }
}

// Cut to size with a 1.5 mm kerf, every drawing converts, the program
// traces to the length reported, and that length is the drawn one grown by
// no more than the kerf's turns and the leads: a moved path that closed on
// itself the wrong way (a circle of a nearly straight arc's radius, say)
// would be metres long.
TEST(CorpusInCutReadyOrder, CutToSizeKeepsTheCutLengthInBounds) {
  for (const fs::path& drawing : GoldenAndCorpusDrawings()) {
    const std::string name = drawing.string();
    const TConverted plain = Convert(drawing, true, true);
    const TConverted sized = Convert(drawing, true, true, 1.5);
    ASSERT_EQ(sized.failed, plain.failed) << name;
    if (sized.failed) continue;
    const TCutOrderReport& report = sized.report.CutOrder;
    ASSERT_EQ(report.Kerf.Kerf, 1.5) << name;
    double traced = 0;
    for (const auto& cut : testing::TraceCuts(sized.lines).Cuts)
      traced += LengthOf(cut.Span);
    EXPECT_NEAR(traced, report.CutLength,
                1e-3 * report.CutLength +
                    0.05 * static_cast<double>(report.Contours + 1))
        << name;
    const double pierces = static_cast<double>(report.Pierces);
    EXPECT_LE(report.CutLength, 1.5 * plain.report.CutOrder.CutLength +
                                    pierces * (3 + 1 + kTwoPi * 0.75) + 1)
        << name;
    EXPECT_LE(report.IdleTravel, report.FileOrderIdleTravel) << name;
  }
}

// A drawing whose file order cuts no contour before one inside it: that
// order is valid as it stands, and the order written travels no more.
TEST(CorpusInCutReadyOrder, AValidFileOrderIsTheFigureToBeat) {
  const fs::path drawing =
      fs::path(KERFLOW_CONVERT_GOLDEN_DIR) / "r12_polylines" / "drawing.dxf";
  const TConverted file_order = Convert(drawing, false);
  ASSERT_FALSE(file_order.failed);
  const double file_idle = testing::TraceCuts(file_order.lines).Idle;
  for (const bool full_geometry : {false, true}) {
    const TConverted ordered = Convert(drawing, true, full_geometry);
    ASSERT_FALSE(ordered.failed);
    const TCutOrderReport& report = ordered.report.CutOrder;
    if (full_geometry) {
      EXPECT_NEAR(report.FileOrderIdleTravel, file_idle, 1e-6);
    }
    EXPECT_LE(report.IdleTravel, report.FileOrderIdleTravel) << full_geometry;
    EXPECT_LE(report.IdleTravel, file_idle) << full_geometry;
  }
}

TEST(CorpusInCutReadyOrder, ProgramsCutTheDrawingInAWorkableOrder) {
  const fs::path corpus = KERFLOW_CORPUS_DIR;
  if (!fs::is_directory(corpus)) {
    GTEST_SKIP() << "no drawing corpus beside the project at " << corpus;
  }
  std::vector<fs::path> drawings;
  for (const auto& entry : fs::directory_iterator(corpus)) {
    if (entry.is_regular_file() && IsDxf(entry.path()))
      drawings.push_back(entry.path());
  }
  std::sort(drawings.begin(), drawings.end());
  // So that the checks below are known to bite: runs found, and contours
  // that the file's order cuts before a contour inside them.
  std::size_t runs_checked = 0;
  std::size_t file_order_outer_first = 0;
  for (const fs::path& drawing : drawings) {
    const std::string name = drawing.filename().string();
    const std::vector<TPath> drawn = testing::DrawingPaths(drawing.string());
    const TConverted ordered = Convert(drawing, true);
    const TConverted file_order = Convert(drawing, false);
    if (file_order.failed) {
      EXPECT_TRUE(ordered.failed) << name;
      continue;
    }
    ASSERT_FALSE(ordered.failed) << name;
    ASSERT_TRUE(ordered.report.CutOrdered) << name;
    const TCutOrderReport& report = ordered.report.CutOrder;
    const TracedCuts cuts = testing::TraceCuts(ordered.lines);
    const TracedCuts file_cuts = testing::TraceCuts(file_order.lines);

    // The drawing's geometry, all of it and nothing else.
    std::vector<TSpan> cut_spans;
    for (const auto& c : cuts.Cuts) cut_spans.push_back(c.Span);
    const std::vector<TSpan> drawn_spans = SpansOf(drawn);
    EXPECT_LE(Farthest(cut_spans, drawn_spans), kReach) << name;
    // What the file's order cuts (the drawing as written, pieces too
    // short to keep left out) is covered, but for contours too short to
    // cut: cut-ready order pierces for none of them.
    std::vector<TSpan> file_spans;
    for (const auto& contour : ContoursOf(file_cuts)) {
      if (std::hypot(contour.Box.MaxX - contour.Box.MinX,
                     contour.Box.MaxY - contour.Box.MinY) <=
          kShortestCut + kReach) {
        continue;
      }
      file_spans.insert(file_spans.end(), contour.Spans.begin(),
                        contour.Spans.end());
    }
    // A loop too short to cut that hangs off a contour lies within its
    // length of the contour.
    EXPECT_LE(Farthest(file_spans, cut_spans), kReach + kShortestCut) << name;

    // No closed contour after a closed contour around it.
    const std::vector<TProgramContour> contours = ContoursOf(cuts);
    for (std::size_t i = 0; i < contours.size(); ++i) {
      if (!contours[i].Closed) continue;
      for (std::size_t j = i + 1; j < contours.size(); ++j) {
        if (contours[j].Closed) {
          EXPECT_FALSE(Surrounds(contours[i], contours[j]))
              << name << ": contour " << i + 1 << " is cut before contour "
              << j + 1 << " inside it";
        }
      }
    }

    // Each run of pieces that join only one another is cut in one contour:
    // some contour passes every sampled point of it.
    const SpanGrid cut_grid(cut_spans, GridCell(cut_spans));
    // A run that other geometry runs along in places is cut there once,
    // with whatever was drawn first, and joins it: such runs are left out.
    std::vector<std::uint32_t> path_of_span;
    for (std::uint32_t p = 0; p < drawn.size(); ++p)
      path_of_span.insert(path_of_span.end(), drawn[p].Pieces.size(), p);
    const SpanGrid drawn_grid(drawn_spans, GridCell(drawn_spans));
    std::vector<bool> in_run(drawn.size(), false);
    std::vector<std::int32_t> common;
    std::vector<std::int32_t> here;
    for (const auto& run : testing::SimpleRuns(drawn, 0.75 * kJoinTolerance,
                                               2 * kJoinTolerance)) {
      // A run that fits within the shortest cut is too short to cut.
      TBox box{drawn[run[0]].StartX, drawn[run[0]].StartY, drawn[run[0]].StartX,
               drawn[run[0]].StartY};
      for (const std::uint32_t p : run) {
        for (const TSpan& s : SpansOf({drawn[p]})) ExtendBox(box, s);
      }
      if (std::hypot(box.MaxX - box.MinX, box.MaxY - box.MinY) <= kShortestCut)
        continue;
      for (const std::uint32_t p : run) in_run[p] = true;
      bool overlapped = false;
      bool first = true;
      common.clear();
      for (const std::uint32_t p : run) {
        for (const TSpan& s : SpansOf({drawn[p]})) {
          Sample(s, [&](double x, double y) {
            drawn_grid.ForEachWithin(x, y, kOverlapTolerance,
                                     [&](std::uint32_t i) {
                                       overlapped |= !in_run[path_of_span[i]];
                                     });
            here.clear();
            cut_grid.ForEachWithin(x, y, kReach, [&](std::uint32_t i) {
              here.push_back(cuts.Cuts[i].Contour);
            });
            std::sort(here.begin(), here.end());
            if (first) {
              common = here;
              first = false;
              return;
            }
            std::vector<std::int32_t> both;
            std::set_intersection(common.begin(), common.end(), here.begin(),
                                  here.end(), std::back_inserter(both));
            common.swap(both);
          });
        }
      }
      for (const std::uint32_t p : run) in_run[p] = false;
      if (overlapped) continue;
      ++runs_checked;
      EXPECT_FALSE(common.empty())
          << name << ": the run of " << run.size() << " paths from path "
          << run.front() + 1 << " is pierced more than once";
    }

    const std::vector<TProgramContour> file_contours = ContoursOf(file_cuts);
    bool outer_first = false;
    for (std::size_t i = 0; i < file_contours.size() && !outer_first; ++i) {
      for (std::size_t j = i + 1; j < file_contours.size() && !outer_first;
           ++j) {
        outer_first = file_contours[i].Closed && file_contours[j].Closed &&
                      Surrounds(file_contours[i], file_contours[j]);
      }
    }
    file_order_outer_first += outer_first;

    // Each stretch is cut once: the kerf never runs again where it has
    // already taken the metal, but for a sliver at joints and crossings.
    if (report.CutLength > 0) {
      EXPECT_LE(DoubleCutLength(cuts) / report.CutLength,
                DoubleCutAllowed(name))
          << name;
    }

    // Pierces: one per program contour, as the report says.
    EXPECT_EQ(report.Pierces, static_cast<std::int64_t>(contours.size()))
        << name;

    // Idle travel: the report's figure is the program's, and no longer
    // than the file's order.
    EXPECT_LE(report.IdleTravel, report.FileOrderIdleTravel) << name;
    EXPECT_NEAR(cuts.Idle, report.IdleTravel,
                0.02 * (2 * static_cast<double>(contours.size()) + 2))
        << name;
    EXPECT_LE(cuts.Idle, file_cuts.Idle + 0.01 * contours.size()) << name;
  }
  // Some runs of the corpus run along other geometry and are not asked
  // about (see above).
  EXPECT_GT(runs_checked, 450u);
  EXPECT_GT(file_order_outer_first, 0u);
}

}  // namespace
}  // namespace kerflow
