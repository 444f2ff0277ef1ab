#include "convert/geometry/curve_fit.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace kerflow {
namespace {

// The pieces are checked against a little less than the promise: the
// check samples the curve, and a point between samples may lie a little
// farther off.
constexpr double kCheckTolerance = 0.015;
constexpr int kInnerSamples = 5;     // for a curve of one piece
constexpr int kSamplesPerPiece = 4;  // each further piece
constexpr int kMaxPiecesPerBiarc = 4;
constexpr int kMaxSamples =
    kInnerSamples + kSamplesPerPiece * (kMaxPiecesPerBiarc - 1) + 2;
constexpr int kMaxDepth = 30;
// Biarcs tried for one curve at most: a curve that no biarc fits must not
// halve itself for ever. A curve of many polynomial pieces (a long spline)
// gets as many tries for each of its pieces, so that its length never
// spends the budget.
constexpr std::int64_t kMaxAttempts = 1 << 17;
constexpr std::int64_t kAttemptsPerPiece = 1 << 10;

struct Sample {
  double T = 0;
  TVec2 P;
  TVec2 D;
};

Sample At(const PlaneCurve& curve, double t) {
  Sample s;
  s.T = t;
  curve.Eval(t, s.P, s.D);
  return s;
}

// One piece from S to E: straight, or an arc about C of radius R.
struct Piece {
  TVec2 S, E;
  bool Arc = false;
  TVec2 C;
  double R = 0;
  bool Clockwise = false;
};

Piece StraightPiece(TVec2 s, TVec2 e) {
  Piece p;
  p.S = s;
  p.E = e;
  return p;
}

bool Finite(TVec2 p) { return std::isfinite(p.X) && std::isfinite(p.Y); }

TVec2 Unit(TVec2 v) {
  const double length = Length(v);
  return length > 0 ? (1 / length) * v : v;
}

// The arc that leaves p along the unit tangent t and reaches q, or a
// straight piece when that arc is all but straight. False when it would
// turn more than half a circle.
bool ArcFrom(TVec2 p, TVec2 t, TVec2 q, Piece& out) {
  out = StraightPiece(p, q);
  const TVec2 chord = q - p;
  const double chord2 = Dot(chord, chord);
  if (chord2 == 0) return true;
  if (Dot(t, chord) < -1e-9 * std::sqrt(chord2)) return false;
  const TVec2 n = Left(t);
  const double side = Dot(n, chord);
  const double radius = chord2 / (2 * side);  // signed: > 0 to the left
  // Nearly straight: the arc's sagitta is far below the tolerance.
  if (!std::isfinite(radius) || chord2 / (8 * std::fabs(radius)) < 1e-5)
    return true;
  out.Arc = true;
  out.C = p + radius * n;
  out.R = std::fabs(radius);
  out.Clockwise = radius < 0;
  return true;
}

Piece Reversed(const Piece& p) {
  Piece r = p;
  r.S = p.E;
  r.E = p.S;
  r.Clockwise = !p.Clockwise;
  return r;
}

double SegmentDistance(TVec2 p, TVec2 a, TVec2 b) {
  const TVec2 ab = b - a;
  const double l2 = Dot(ab, ab);
  double u = l2 > 0 ? Dot(p - a, ab) / l2 : 0;
  u = std::clamp(u, 0.0, 1.0);
  return Length(p - (a + u * ab));
}

double PieceDistance(const Piece& piece, TVec2 p) {
  if (!piece.Arc) return SegmentDistance(p, piece.S, piece.E);
  const TVec2 a = piece.S - piece.C;
  const TVec2 b = piece.E - piece.C;
  const TVec2 w = p - piece.C;
  const double sign = piece.Clockwise ? -1 : 1;
  if (sign * Cross(a, w) >= 0 && sign * Cross(w, b) >= 0)
    return std::fabs(Length(w) - piece.R);
  return std::min(Length(p - piece.S), Length(p - piece.E));
}

TVec2 PieceMiddle(const Piece& piece) {
  if (!piece.Arc) return 0.5 * (piece.S + piece.E);
  const TVec2 a = piece.S - piece.C;
  const TVec2 b = piece.E - piece.C;
  TVec2 m = Unit(a) + Unit(b);
  if (Length(m) < 1e-12) m = piece.Clockwise ? -1 * Left(a) : Left(a);
  return piece.C + piece.R * Unit(m);
}

// The distance from p to the curve between the first and the last sample
// when it may exceed the check's tolerance, found from the sample nearest
// to p by a few Gauss-Newton steps; otherwise a distance within it.
double CurveDistance(const PlaneCurve& curve, const Sample* samples, int count,
                     TVec2 p) {
  int nearest = 0;
  double best = Length(samples[0].P - p);
  for (int i = 1; i < count; ++i) {
    const double d = Length(samples[i].P - p);
    if (d < best) {
      best = d;
      nearest = i;
    }
  }
  // Close enough already: the curve passes through that sample.
  if (best <= kCheckTolerance) return best;
  const double lo = samples[0].T;
  const double hi = samples[count - 1].T;
  Sample s = samples[nearest];
  for (int step = 0; step < 4; ++step) {
    const double g = Dot(s.D, s.D);
    if (!(g > 0)) break;
    const double t = std::clamp(s.T - Dot(s.P - p, s.D) / g, lo, hi);
    if (t == s.T) break;
    s = At(curve, t);
    best = std::min(best, Length(s.P - p));
  }
  return best;
}

// The unit tangent at a sample, from a point just beside it where the
// derivative vanishes (a cusp or a doubled control point).
TVec2 TangentAt(const PlaneCurve& curve, const Sample& s, double toward) {
  if (Length(s.D) > 1e-12) return Unit(s.D);
  TVec2 p, d;
  curve.Eval(s.T + (toward - s.T) * 1e-4, p, d);
  const TVec2 dir = p - s.P;
  return toward > s.T ? Unit(dir) : -1 * Unit(dir);
}

class Fitter {
 public:
  Fitter(const PlaneCurve& curve, TPath& path, std::int64_t budget)
      : curve_(curve), path_(path), budget_(budget) {}

  // Halves the curve until each part is one biarc. Kept on a stack of its
  // own rather than the call stack: a spline of very uneven knots is
  // halved at span starts, as deep as it has spans.
  void Fit(const Sample& from, const Sample& to) {
    struct Part {
      Sample A, B;
      int Depth;
    };
    std::vector<Part> parts{{from, to, 0}};
    while (!parts.empty()) {
      const Part part = parts.back();
      parts.pop_back();
      const Sample& a = part.A;
      const Sample& b = part.B;
      if (!Finite(a.P) || !Finite(b.P)) {
        // Beyond numbers: nothing to fit, and the caller finds the
        // coordinate and says so.
        Emit(StraightPiece(a.P, b.P));
        continue;
      }
      far_ = std::max({far_, std::fabs(a.P.X), std::fabs(a.P.Y),
                       std::fabs(b.P.X), std::fabs(b.P.Y)});
      // Spent: rather than cut the rest of the curve off with a straight
      // piece, the curve is refused.
      if (++attempts_ > budget_) Refuse();
      Piece first, second;
      int count = 0;
      const int pieces = curve_.PiecesBetween(a.T, b.T);
      if (pieces <= kMaxPiecesPerBiarc &&
          Biarc(a, b, kInnerSamples + kSamplesPerPiece * (pieces - 1), first,
                second, count)) {
        Emit(first);
        if (count == 2) Emit(second);
        continue;
      }
      if (!(b.T - a.T > 0)) {
        Emit(StraightPiece(a.P, b.P));
        continue;
      }
      if (part.Depth >= kMaxDepth && pieces == 1) {
        // The last resort, for a stretch too short to halve further: a
        // straight piece, as long as it keeps to the curve.
        if (!StraightFits(a, b)) Refuse();
        Emit(StraightPiece(a.P, b.P));
        continue;
      }
      // The middle sample of the failed biarc, when it was taken, is where
      // a curve of one piece is halved.
      const Sample m = pieces == 1 && middle_.T > a.T && middle_.T < b.T
                           ? middle_
                           : At(curve_, curve_.SplitBetween(a.T, b.T));
      if (!(m.T > a.T && m.T < b.T)) {
        Emit(StraightPiece(a.P, b.P));
        continue;
      }
      // The first half is fitted first.
      parts.push_back({m, b, part.Depth + 1});
      parts.push_back({a, m, part.Depth + 1});
    }
  }

 private:
  [[noreturn]] void Refuse() const {
    // Beyond 1e15 mm a double is coarser than a tenth of a millimetre.
    throw TCurveNotFitted{far_ > 1e15};
  }

  // True when the straight piece from a to b stays within the tolerance of
  // the curve's points between them.
  bool StraightFits(const Sample& a, const Sample& b) const {
    const double step = (b.T - a.T) / (kInnerSamples + 1);
    for (int i = 1; i <= kInnerSamples; ++i) {
      const Sample s = At(curve_, a.T + step * i);
      if (!(SegmentDistance(s.P, a.P, b.P) <= kCheckTolerance)) return false;
    }
    return true;
  }

  // A biarc from a to b that lies close to the curve; `count` is 1 when it
  // is one straight piece.
  bool Biarc(const Sample& a, const Sample& b, int inner, Piece& first,
             Piece& second, int& count) {
    middle_.T = a.T;  // none yet
    Sample samples[kMaxSamples];
    samples[0] = a;
    samples[inner + 1] = b;
    const double step = (b.T - a.T) / (inner + 1);
    auto sample = [&](int i) { samples[i] = At(curve_, a.T + step * i); };

    const TVec2 v = b.P - a.P;
    const double chord = Length(v);
    if (chord < 1e-9) {
      for (int i = 1; i <= inner; ++i) sample(i);
      // A closed loop or a stand-still: straight only when nothing moves.
      for (int i = 1; i <= inner; ++i)
        if (Length(samples[i].P - a.P) > kCheckTolerance) return false;
      first = StraightPiece(a.P, b.P);
      count = 1;
      return true;
    }
    const TVec2 t1 = TangentAt(curve_, a, b.T);
    const TVec2 t2 = TangentAt(curve_, b, a.T);
    const TVec2 ts = t1 + t2;
    const double denominator = 2 * (1 - Dot(t1, t2));
    double d;
    if (denominator < 1e-12) {
      const double along = Dot(v, t2);
      if (!(along > 1e-12 * chord)) return false;
      d = Dot(v, v) / (4 * along);
    } else {
      const double vt = Dot(v, ts);
      d = (-vt + std::sqrt(vt * vt + denominator * Dot(v, v))) / denominator;
    }
    if (!(d > 0) || !std::isfinite(d)) return false;
    const TVec2 joint = 0.5 * (a.P + b.P + d * (t1 - t2));
    Piece back;
    if (!ArcFrom(a.P, t1, joint, first) || !ArcFrom(b.P, -1 * t2, joint, back))
      return false;
    second = Reversed(back);
    second.S = joint;
    first.E = joint;

    // The curve's points, the middle first and then ever finer, so that a
    // biarc that does not fit is given up after few of them.
    bool taken[kMaxSamples] = {};
    for (int stride = (inner + 1) / 2; stride >= 1; stride /= 2) {
      for (int i = stride; i <= inner; i += stride) {
        if (taken[i]) continue;
        taken[i] = true;
        sample(i);
        if (2 * i == inner + 1) middle_ = samples[i];
        const TVec2 p = samples[i].P;
        if (std::min(PieceDistance(first, p), PieceDistance(second, p)) >
            kCheckTolerance)
          return false;
      }
    }
    const TVec2 probes[3] = {PieceMiddle(first), joint, PieceMiddle(second)};
    for (const TVec2& p : probes) {
      if (CurveDistance(curve_, samples, inner + 2, p) > kCheckTolerance)
        return false;
    }
    count = 2;
    if (!first.Arc && !second.Arc &&
        std::fabs(Cross(joint - a.P, b.P - a.P)) <= 1e-9 * chord * chord) {
      first = StraightPiece(a.P, b.P);
      count = 1;
    }
    return true;
  }

  void Emit(const Piece& piece) {
    TPathPiece out;
    out.X = piece.E.X;
    out.Y = piece.E.Y;
    out.Arc = piece.Arc;
    if (piece.Arc) {
      out.CenterX = piece.C.X;
      out.CenterY = piece.C.Y;
      out.Clockwise = piece.Clockwise;
    }
    path_.Pieces.push_back(out);
  }

  const PlaneCurve& curve_;
  TPath& path_;
  Sample middle_;  // the middle sample of the last biarc tried
  std::int64_t budget_;
  std::int64_t attempts_ = 0;
  double far_ = 0;  // the largest coordinate of the curve met so far
};

}  // namespace

TVec2 PathEnd(const TPath& path) {
  if (path.Pieces.empty()) return {path.StartX, path.StartY};
  return {path.Pieces.back().X, path.Pieces.back().Y};
}

void AppendCurve(const PlaneCurve& curve, double t0, double t1, TVec2 end,
                 TPath& path) {
  Sample a = At(curve, t0);
  a.P = PathEnd(path);
  Sample b = At(curve, t1);
  b.P = end;
  const bool finite = std::isfinite(a.P.X) && std::isfinite(a.P.Y) &&
                      std::isfinite(b.P.X) && std::isfinite(b.P.Y) &&
                      std::isfinite(t0) && std::isfinite(t1);
  if (!finite) {
    // Nothing to fit: the caller finds the coordinate and says so.
    TPathPiece piece;
    piece.X = end.X;
    piece.Y = end.Y;
    path.Pieces.push_back(piece);
    return;
  }
  const std::int64_t pieces = std::max(curve.PiecesBetween(t0, t1), 1);
  Fitter(curve, path, std::max(kMaxAttempts, kAttemptsPerPiece * pieces))
      .Fit(a, b);
}

}  // namespace kerflow
