#include "convert/geometry/spline.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "convert/geometry/curve_fit.h"

namespace kerflow {
namespace {

bool KnotsUsable(const TNurbs& n) {
  const std::size_t count = n.Points.size() + n.Degree + 1;
  if (n.Knots.size() != count) return false;
  for (std::size_t i = 0; i < count; ++i) {
    if (!std::isfinite(n.Knots[i])) return false;
    if (i > 0 && n.Knots[i] < n.Knots[i - 1]) return false;
  }
  return n.Knots[n.Degree] < n.Knots[n.Points.size()];
}

// One knot span of a NURBS curve. Low degrees are turned into polynomials
// of the span once (homogeneous coordinates in Newton form over equally
// spaced nodes), so that the many evaluations of the fitting are cheap.
class NurbsSpan final : public PlaneCurve {
 public:
  static constexpr int kPolynomialDegree = 5;

  NurbsSpan(const TNurbs& nurbs, int span)
      : nurbs_(nurbs),
        span_(span),
        t0_(nurbs.Knots[span]),
        width_(nurbs.Knots[span + 1] - nurbs.Knots[span]),
        inverse_width_(1 / width_) {
    degree_ = nurbs.Degree;
    if (degree_ > kPolynomialDegree) return;
    for (int k = 0; k <= degree_; ++k)
      nodes_[k] = static_cast<double>(k) / degree_;
    // The homogeneous point (w x, w y, w) at the nodes s_j = j / p.
    for (int j = 0; j <= degree_; ++j) {
      const double t = j == degree_ ? t0_ + width_ : t0_ + width_ * j / degree_;
      HomogeneousPoint(nurbs, span, t, coef_[j]);
    }
    // Divided differences in place.
    for (int k = 1; k <= degree_; ++k)
      for (int j = degree_; j >= k; --j)
        for (int c = 0; c < 3; ++c)
          coef_[j][c] = (coef_[j][c] - coef_[j - 1][c]) /
                        (static_cast<double>(k) / degree_);
    polynomial_ = true;
  }

  void Eval(double t, TVec2& point, TVec2& derivative) const override {
    if (!polynomial_) {
      EvalNurbs(nurbs_, span_, t, point, derivative);
      return;
    }
    const double s = (t - t0_) * inverse_width_;
    double h[3] = {coef_[degree_][0], coef_[degree_][1], coef_[degree_][2]};
    double d[3] = {0, 0, 0};
    for (int k = degree_ - 1; k >= 0; --k) {
      const double x = s - nodes_[k];
      for (int c = 0; c < 3; ++c) {
        d[c] = d[c] * x + h[c];
        h[c] = h[c] * x + coef_[k][c];
      }
    }
    const double inverse_w = 1 / h[2];
    point = {h[0] * inverse_w, h[1] * inverse_w};
    // d/dt = d/ds / width.
    const double scale = inverse_w * inverse_width_;
    derivative = {(d[0] - d[2] * point.X) * scale,
                  (d[1] - d[2] * point.Y) * scale};
  }

 private:
  const TNurbs& nurbs_;
  int span_;
  double t0_;
  double width_;
  double inverse_width_;
  int degree_ = 0;
  bool polynomial_ = false;
  double nodes_[kPolynomialDegree + 1] = {};  // s_k = k / p
  double coef_[kPolynomialDegree + 1][3] = {};
};

// Consecutive spans of a NURBS curve with no break of its tangent between
// them: one curve for the fitting, so that one biarc may cover several
// short spans.
class NurbsRun final : public PlaneCurve {
 public:
  NurbsRun(const std::vector<NurbsSpan>& spans,
           const std::vector<double>& starts, int first, int last)
      : spans_(spans), starts_(starts), first_(first), last_(last) {}

  void Eval(double t, TVec2& point, TVec2& derivative) const override {
    spans_[SpanAt(t)].Eval(t, point, derivative);
  }
  int PiecesBetween(double t0, double t1) const override {
    return SpanAt(t1, true) - SpanAt(t0) + 1;
  }
  double SplitBetween(double t0, double t1) const override {
    const int lo = SpanAt(t0);
    const int hi = SpanAt(t1, true);
    if (hi <= lo) return t0 + (t1 - t0) / 2;
    // The span start nearest the middle.
    const double middle = t0 + (t1 - t0) / 2;
    double best = starts_[lo + 1];
    for (int i = lo + 2; i <= hi; ++i)
      if (std::fabs(starts_[i] - middle) < std::fabs(best - middle))
        best = starts_[i];
    return best;
  }

 private:
  // The span holding t; at a span start, the span before it when `left`.
  int SpanAt(double t, bool left = false) const {
    const auto begin = starts_.begin() + first_;
    const auto end = starts_.begin() + last_ + 1;
    auto it = left ? std::lower_bound(begin + 1, end, t)
                   : std::upper_bound(begin + 1, end, t);
    return static_cast<int>(it - starts_.begin()) - 1;
  }

  const std::vector<NurbsSpan>& spans_;
  const std::vector<double>& starts_;
  int first_;
  int last_;
};

class HermiteCurve final : public PlaneCurve {
 public:
  explicit HermiteCurve(const TPlaneHermite& h) : h_(h) {}
  void Eval(double t, TVec2& point, TVec2& derivative) const override {
    EvalHermite(h_, t, point, derivative);
  }

 private:
  TPlaneHermite h_;
};

double Distance(TVec3 a, TVec3 b) { return Length(b - a); }

TVec3 UnitOr(TVec3 v, TVec3 fallback) {
  const double l = Length(v);
  return l > 0 ? (1 / l) * v : fallback;
}

// The end tangent of five-point interpolation (after Akima): the chord
// differences around the end, extended by reflection, weighed by how
// sharply they turn.
TVec3 EstimatedTangent(const std::vector<TVec3>& p, bool at_end) {
  const int n = static_cast<int>(p.size());
  // q[k] = p[k] - p[k - 1] for k = 1 .. n - 1, extended on both sides.
  std::vector<TVec3> q(n + 3);
  for (int k = 1; k < n; ++k) q[k] = p[k] - p[k - 1];
  if (n >= 3) {
    q[0] = 2 * q[1] - q[2];
    q[n] = 2 * q[n - 1] - q[n - 2];
  } else {
    q[0] = q[1];
    q[n] = q[n - 1];
  }
  q[n + 1] = 2 * q[n] - q[n - 1];
  q[n + 2] = 2 * q[0] - q[1];  // stands for q[-1]
  auto at = [&](int k) { return k < 0 ? q[n + 2] : q[k]; };
  const int k = at_end ? n - 1 : 0;
  const double v1 = Length(Cross(at(k - 1), at(k)));
  const double v2 = Length(Cross(at(k + 1), at(k + 2)));
  const double alpha = v1 + v2 > 0 ? v1 / (v1 + v2) : 0.5;
  return (1 - alpha) * at(k) + alpha * at(k + 1);
}

}  // namespace

namespace {

// Knots of the edges of numbers (+-1e308, spans of 1e-310) would overflow
// or vanish in the evaluation. The curve does not change when its knots
// are moved and scaled together, so such a vector (finite, never
// decreasing) is brought to [0, 1]: first by a power of two, which is
// exact, then by its own width; spans still too narrow to divide by are
// closed up.
void ScaleKnots(std::vector<double>& u) {
  if (u.size() < 2) return;
  double largest = 0;
  double narrowest = std::numeric_limits<double>::infinity();
  for (std::size_t i = 0; i < u.size(); ++i) {
    largest = std::max(largest, std::fabs(u[i]));
    if (i > 0 && u[i] > u[i - 1])
      narrowest = std::min(narrowest, u[i] - u[i - 1]);
  }
  const double width = u.back() - u.front();
  const bool ordinary = largest <= 1e100 && width >= 1e-100 && width <= 1e100 &&
                        !(narrowest < width * 1e-100);
  if (ordinary || !(largest > 0)) return;
  const int exponent = std::ilogb(largest);
  for (double& k : u) k = std::ldexp(k, -exponent);
  const double first = u.front();
  const double scaled_width = u.back() - first;
  if (!(scaled_width > 0) || !std::isfinite(scaled_width)) return;
  for (double& k : u) k = (k - first) / scaled_width;
  for (std::size_t i = 1; i < u.size(); ++i)
    if (u[i] - u[i - 1] < 1e-200) u[i] = u[i - 1];
}

// The curve as given ends where it starts (its knots usable).
bool EndsWhereItStarts(const TNurbs& n) {
  const int last = static_cast<int>(n.Points.size()) - 1;
  int span = last;
  while (!(n.Knots[span + 1] > n.Knots[span])) --span;
  TVec2 end, d;
  EvalNurbs(n, span, n.Knots[last + 1], end, d);
  const TVec2 start = NurbsStart(n);
  double size = 0;
  for (const TVec2& p : n.Points)
    size = std::max({size, std::fabs(p.X), std::fabs(p.Y)});
  return Length(end - start) <= 1e-9 * std::max(1.0, size);
}

// The periodic curve over the control points taken round: the first
// `Degree` of them again at the end, and a knot vector that repeats the
// spans of one period on both sides. `spans` holds the n spans of the
// period.
void MakePeriodic(TNurbs& n, const std::vector<double>& spans) {
  const int count = static_cast<int>(n.Points.size());
  const int p = n.Degree;
  for (int i = 0; i < p; ++i) n.Points.push_back(n.Points[i]);
  if (!n.Weights.empty())
    for (int i = 0; i < p; ++i) n.Weights.push_back(n.Weights[i]);
  const double first = n.Knots.size() == spans.size() + 1 ? n.Knots[0] : 0;
  // Knots[p] .. Knots[p + count] are the period; p more on either side.
  std::vector<double> knots(count + 2 * p + 1);
  knots[p] = first;
  for (int i = p + 1; i < count + 2 * p + 1; ++i)
    knots[i] = knots[i - 1] + spans[(i - p - 1) % count];
  for (int i = p - 1; i >= 0; --i)
    knots[i] = knots[i + 1] - spans[((i - p) % count + count) % count];
  n.Knots = std::move(knots);
}

}  // namespace

bool MakeUsable(TNurbs& n, bool periodic) {
  const int count = static_cast<int>(n.Points.size());
  if (n.Degree < 1 || n.Degree > kMaxSplineDegree || count < 2) return false;
  if (n.Degree >= count) n.Degree = count - 1;
  bool weights_ok = n.Weights.size() == n.Points.size();
  for (double w : n.Weights)
    weights_ok = weights_ok && w > 0 && std::isfinite(w);
  if (!weights_ok) n.Weights.clear();
  bool usable = KnotsUsable(n);
  if (usable) {
    ScaleKnots(n.Knots);
    usable = KnotsUsable(n);
  }
  if (periodic && !(usable && EndsWhereItStarts(n))) {
    // The n + 1 knots of one period give its spans; any other vector
    // describes no loop over these points, and the spans are uniform.
    std::vector<double> spans(count, 1.0);
    bool given = n.Knots.size() == static_cast<std::size_t>(count) + 1 &&
                 std::is_sorted(n.Knots.begin(), n.Knots.end()) &&
                 std::isfinite(n.Knots[0]) && std::isfinite(n.Knots[count]) &&
                 n.Knots[count] > n.Knots[0];
    if (given) ScaleKnots(n.Knots);
    for (int i = 0; given && i < count; ++i) {
      spans[i] = n.Knots[i + 1] - n.Knots[i];
      given = std::isfinite(spans[i]) && spans[i] >= 0;
    }
    if (!given) {
      // Control points already taken round (the last `Degree` repeat the
      // first) are the points of one period and a wrap more.
      const int p = n.Degree;
      bool wrapped = count > 2 * p;
      for (int i = 0; wrapped && i < p; ++i) {
        const TVec2 a = n.Points[i];
        const TVec2 b = n.Points[count - p + i];
        wrapped =
            a.X == b.X && a.Y == b.Y &&
            (n.Weights.empty() || n.Weights[i] == n.Weights[count - p + i]);
      }
      const int period = wrapped ? count - p : count;
      n.Points.resize(period);
      if (!n.Weights.empty()) n.Weights.resize(period);
      spans.assign(period, 1.0);
    }
    MakePeriodic(n, spans);
    return true;
  }
  if (!usable) {
    n.Knots.clear();
    const int inner = count - n.Degree - 1;
    for (int i = 0; i <= n.Degree; ++i) n.Knots.push_back(0);
    for (int i = 1; i <= inner; ++i) n.Knots.push_back(i);
    for (int i = 0; i <= n.Degree; ++i) n.Knots.push_back(inner + 1);
  }
  return true;
}

namespace {

// The p + 1 basis functions that are not zero on the span at t, and their
// derivatives.
void Basis(const TNurbs& nurbs, int span, double t, double* basis,
           double* derivative) {
  const int p = nurbs.Degree;
  const std::vector<double>& u = nurbs.Knots;
  double lower[kMaxSplineDegree + 1];  // the degree p - 1 functions
  double left[kMaxSplineDegree + 1];
  double right[kMaxSplineDegree + 1];
  basis[0] = 1;
  for (int j = 1; j <= p; ++j) {
    if (j == p)
      for (int r = 0; r < p; ++r) lower[r] = basis[r];
    left[j] = t - u[span + 1 - j];
    right[j] = u[span + j] - t;
    double saved = 0;
    for (int r = 0; r < j; ++r) {
      const double sum = right[r + 1] + left[j - r];
      const double temp = sum != 0 ? basis[r] / sum : 0;
      basis[r] = saved + right[r + 1] * temp;
      saved = left[j - r] * temp;
    }
    basis[j] = saved;
  }
  for (int k = 0; k <= p; ++k) {
    const int i = span - p + k;
    // N'_{i,p} = p (N_{i,p-1} / (u[i+p] - u[i]) - N_{i+1,p-1} / (u[i+p+1]
    // - u[i+1])); the local degree p - 1 functions are lower[0 .. p-1] for
    // i = span - p + 1 .. span.
    double d = 0;
    if (k >= 1 && u[i + p] != u[i]) d += lower[k - 1] / (u[i + p] - u[i]);
    if (k <= p - 1 && u[i + p + 1] != u[i + 1])
      d -= lower[k] / (u[i + p + 1] - u[i + 1]);
    derivative[k] = d * p;
  }
}

}  // namespace

void HomogeneousPoint(const TNurbs& nurbs, int span, double t, double out[3]) {
  double basis[kMaxSplineDegree + 1];
  double unused[kMaxSplineDegree + 1];
  Basis(nurbs, span, t, basis, unused);
  out[0] = out[1] = out[2] = 0;
  const int p = nurbs.Degree;
  for (int k = 0; k <= p; ++k) {
    const int i = span - p + k;
    const double w = nurbs.Weights.empty() ? 1 : nurbs.Weights[i];
    out[0] += basis[k] * w * nurbs.Points[i].X;
    out[1] += basis[k] * w * nurbs.Points[i].Y;
    out[2] += basis[k] * w;
  }
}

void EvalNurbs(const TNurbs& nurbs, int span, double t, TVec2& point,
               TVec2& derivative) {
  double basis[kMaxSplineDegree + 1];
  double slope[kMaxSplineDegree + 1];
  Basis(nurbs, span, t, basis, slope);
  const int p = nurbs.Degree;
  TVec2 a, da;
  double w = 0, dw = 0;
  for (int k = 0; k <= p; ++k) {
    const int i = span - p + k;
    const double wi = nurbs.Weights.empty() ? 1 : nurbs.Weights[i];
    const TVec2 pi = nurbs.Points[i];
    a = a + (basis[k] * wi) * pi;
    da = da + (slope[k] * wi) * pi;
    w += basis[k] * wi;
    dw += slope[k] * wi;
  }
  point = (1 / w) * a;
  derivative = (1 / w) * (da - dw * point);
}

TVec2 NurbsStart(const TNurbs& nurbs) {
  int span = nurbs.Degree;
  while (nurbs.Knots[span + 1] <= nurbs.Knots[span]) ++span;
  TVec2 p, d;
  EvalNurbs(nurbs, span, nurbs.Knots[nurbs.Degree], p, d);
  return p;
}

void AppendNurbs(const TNurbs& nurbs, bool closed, TPath& path) {
  const int p = nurbs.Degree;
  const int last = static_cast<int>(nurbs.Points.size()) - 1;
  const std::vector<double>& u = nurbs.Knots;
  // The spans of the domain that are not empty, and where the tangent may
  // break: at a knot of multiplicity p or more.
  std::vector<NurbsSpan> spans;
  std::vector<double> starts;
  std::vector<int> run_starts;
  for (int span = p; span <= last; ++span) {
    if (!(u[span + 1] > u[span])) continue;
    int multiplicity = 1;
    while (span - multiplicity >= 0 && u[span - multiplicity] == u[span])
      ++multiplicity;
    if (spans.empty() || multiplicity >= p)
      run_starts.push_back(static_cast<int>(spans.size()));
    spans.emplace_back(nurbs, span);
    starts.push_back(u[span]);
  }
  starts.push_back(u[last + 1]);
  run_starts.push_back(static_cast<int>(spans.size()));
  const TVec2 start = PathEnd(path);
  for (std::size_t r = 0; r + 1 < run_starts.size(); ++r) {
    const int first = run_starts[r];
    const int end = run_starts[r + 1] - 1;
    const NurbsRun run(spans, starts, first, end);
    const double t0 = starts[first];
    const double t1 = starts[end + 1];
    TVec2 p0, p1, d;
    spans[first].Eval(t0, p0, d);
    // A curve broken at a knot of full multiplicity: a straight piece
    // across the gap keeps the path in one piece.
    if (Length(p0 - PathEnd(path)) > 1e-9) {
      TPathPiece gap;
      gap.X = p0.X;
      gap.Y = p0.Y;
      path.Pieces.push_back(gap);
    }
    spans[end].Eval(t1, p1, d);
    const bool last_run = r + 2 == run_starts.size();
    if (last_run && closed && Length(p1 - start) < 1e-6) p1 = start;
    AppendCurve(run, t0, t1, p1, path);
  }
}

std::vector<THermitePiece> FitPointCubic(const std::vector<TVec3>& given,
                                         const TVec3* start_tangent,
                                         const TVec3* end_tangent) {
  std::vector<TVec3> p;
  for (const TVec3& v : given)
    if (p.empty() || Distance(p.back(), v) > 0) p.push_back(v);
  std::vector<THermitePiece> pieces;
  const int n = static_cast<int>(p.size()) - 1;  // pieces
  if (n < 1) return pieces;
  double total = 0;
  std::vector<double> h(n);
  for (int i = 0; i < n; ++i) total += h[i] = Distance(p[i], p[i + 1]);
  for (double& hi : h) hi /= total;  // parameter steps over [0, 1]

  const TVec3 t0 = start_tangent != nullptr
                       ? UnitOr(*start_tangent, p[1] - p[0])
                       : UnitOr(EstimatedTangent(p, false), p[1] - p[0]);
  const TVec3 tn = end_tangent != nullptr
                       ? UnitOr(*end_tangent, p[n] - p[n - 1])
                       : UnitOr(EstimatedTangent(p, true), p[n] - p[n - 1]);
  // First derivatives m[i] at the fit points, in units of the whole
  // parameter: the ends given, the inner ones by C2 continuity
  // (a tridiagonal system, solved by elimination).
  std::vector<TVec3> m(n + 1);
  m[0] = total * t0;
  m[n] = total * tn;
  if (n >= 2) {
    std::vector<double> diag(n + 1), upper(n + 1);
    std::vector<TVec3> rhs(n + 1);
    for (int i = 1; i < n; ++i) {
      const double a = h[i];      // weight of m[i - 1]
      const double c = h[i - 1];  // weight of m[i + 1]
      diag[i] = 2 * (h[i - 1] + h[i]);
      upper[i] = c;
      rhs[i] = 3 * ((h[i] / h[i - 1]) * (p[i] - p[i - 1]) +
                    (h[i - 1] / h[i]) * (p[i + 1] - p[i]));
      if (i == 1) rhs[i] = rhs[i] - a * m[0];
      if (i == n - 1) rhs[i] = rhs[i] - c * m[n];
      if (i == n - 1) upper[i] = 0;
      if (i > 1) {
        const double f = a / diag[i - 1];
        diag[i] -= f * upper[i - 1];
        rhs[i] = rhs[i] - f * rhs[i - 1];
      }
    }
    for (int i = n - 1; i >= 1; --i) {
      TVec3 r = rhs[i];
      if (i < n - 1) r = r - upper[i] * m[i + 1];
      m[i] = (1 / diag[i]) * r;
    }
  }
  for (int i = 0; i < n; ++i)
    pieces.push_back({p[i], p[i + 1], h[i] * m[i], h[i] * m[i + 1]});
  return pieces;
}

void EvalHermite(const TPlaneHermite& h, double t, TVec2& point,
                 TVec2& derivative) {
  const double t2 = t * t;
  const double t3 = t2 * t;
  const double h00 = 2 * t3 - 3 * t2 + 1;
  const double h10 = t3 - 2 * t2 + t;
  const double h01 = -2 * t3 + 3 * t2;
  const double h11 = t3 - t2;
  point = h00 * h.P0 + h10 * h.D0 + h01 * h.P1 + h11 * h.D1;
  const double d00 = 6 * t2 - 6 * t;
  const double d10 = 3 * t2 - 4 * t + 1;
  const double d01 = -6 * t2 + 6 * t;
  const double d11 = 3 * t2 - 2 * t;
  derivative = d00 * h.P0 + d10 * h.D0 + d01 * h.P1 + d11 * h.D1;
}

void AppendHermite(const TPlaneHermite& h, TPath& path) {
  AppendCurve(HermiteCurve(h), 0, 1, h.P1, path);
}

}  // namespace kerflow
