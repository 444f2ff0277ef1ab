// Small path lists for the cut-ready order tests: lines, arcs and outlines
// written as they would come from a drawing.
#pragma once

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "convert/cut_order/piece_geometry.h"
#include "convert/geometry/path.h"

namespace kerflow::testing {

struct XY {
  double x;
  double y;
};

inline TPath LinePath(XY from, XY to, std::string layer = "0") {
  TPath p;
  p.StartX = from.x;
  p.StartY = from.y;
  p.Layer = std::move(layer);
  TPathPiece piece;
  piece.X = to.x;
  piece.Y = to.y;
  p.Pieces.push_back(piece);
  return p;
}

inline TPath ArcPath(XY from, XY to, XY centre, bool clockwise,
                     std::string layer = "0") {
  TPath p = LinePath(from, to, std::move(layer));
  p.Pieces[0].Arc = true;
  p.Pieces[0].CenterX = centre.x;
  p.Pieces[0].CenterY = centre.y;
  p.Pieces[0].Clockwise = clockwise;
  return p;
}

inline TPath CirclePath(XY centre, double radius, std::string layer = "0") {
  const XY start{centre.x + radius, centre.y};
  return ArcPath(start, start, centre, false, std::move(layer));
}

// One path through the points; closed when the last point is the first.
inline TPath Polyline(const std::vector<XY>& points, std::string layer = "0") {
  TPath p = LinePath(points[0], points[1], std::move(layer));
  for (std::size_t i = 2; i < points.size(); ++i) {
    TPathPiece piece;
    piece.X = points[i].x;
    piece.Y = points[i].y;
    p.Pieces.push_back(piece);
  }
  return p;
}

// A square as one closed path, counter-clockwise from its lower left corner.
inline TPath SquarePath(XY low, double side, std::string layer = "0") {
  return Polyline({low,
                   {low.x + side, low.y},
                   {low.x + side, low.y + side},
                   {low.x, low.y + side},
                   low},
                  std::move(layer));
}

// The spans of a path with their start points.
inline std::vector<TSpan> SpansOf(const TPath& path) {
  std::vector<TSpan> spans;
  TSpan span;
  span.X0 = path.StartX;
  span.Y0 = path.StartY;
  for (const auto& piece : path.Pieces) {
    span.Piece = piece;
    spans.push_back(span);
    span.X0 = piece.X;
    span.Y0 = piece.Y;
  }
  return spans;
}

// A point `t` of the way along the span (0 its start, 1 its end).
inline XY PointAlong(const TSpan& s, double t) {
  if (!s.Piece.Arc) {
    return {s.X0 + t * (s.Piece.X - s.X0), s.Y0 + t * (s.Piece.Y - s.Y0)};
  }
  const double a0 = std::atan2(s.Y0 - s.Piece.CenterY, s.X0 - s.Piece.CenterX);
  const double turn = SweepOf(s) * t * (s.Piece.Clockwise ? -1 : 1);
  const double r = RadiusOf(s);
  return {s.Piece.CenterX + r * std::cos(a0 + turn),
          s.Piece.CenterY + r * std::sin(a0 + turn)};
}

// The largest distance from a point along any piece of `drawn` to the
// pieces of `cut`: how far the cut strays from the drawing.
inline double FarthestMiss(const std::vector<TPath>& drawn,
                           const std::vector<TPath>& cut) {
  std::vector<TSpan> cut_spans;
  for (const auto& p : cut) {
    for (const auto& s : SpansOf(p)) cut_spans.push_back(s);
  }
  double worst = 0;
  for (const auto& p : drawn) {
    for (const auto& s : SpansOf(p)) {
      for (int k = 0; k <= 16; ++k) {
        const XY q = PointAlong(s, k / 16.0);
        double nearest = 1e300;
        for (const auto& c : cut_spans)
          nearest = std::min(nearest, DistanceTo(c, q.x, q.y));
        worst = std::max(worst, nearest);
      }
    }
  }
  return worst;
}

inline double TotalLength(const std::vector<TPath>& paths) {
  double length = 0;
  for (const auto& p : paths) {
    for (const auto& s : SpansOf(p)) length += LengthOf(s);
  }
  return length;
}

}  // namespace kerflow::testing
