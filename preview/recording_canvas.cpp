/*
 * Two canvases that turn drawing calls into data. The recorder appends one TCanvasOp per call,
 * stamping each with the pen colour of that moment, and Segments replays the moves and lines to
 * recover the drawn segments. The SVG writer streams its document as calls arrive: consecutive
 * lines in one pen colour share one open path, which a rectangle, ellipse, text, colour change or
 * Finish closes first.
 */
#include "preview/recording_canvas.h"

#include <charconv>
#include <cstdio>
#include <locale>
#include <string>

#include "platform/cp1251.h"

namespace kerflow {

void TRecordingCanvas::FillRect(int left, int top, int right, int bottom) {
  Add(TCanvasOp::Make(TCanvasOp::TKind::kFillRect, left, top, right, bottom));
}

void TRecordingCanvas::SetPenColor(TColor color) {
  // pen_ is set before Add, so every later op is stamped with this colour.
  pen_ = color;
  TCanvasOp op = TCanvasOp::Make(TCanvasOp::TKind::kSetPenColor);
  op.Color = color;
  Add(std::move(op));
}

void TRecordingCanvas::MoveTo(int x, int y) {
  Add(TCanvasOp::Make(TCanvasOp::TKind::kMoveTo, x, y));
}

void TRecordingCanvas::LineTo(int x, int y) {
  Add(TCanvasOp::Make(TCanvasOp::TKind::kLineTo, x, y));
}

void TRecordingCanvas::Ellipse(int left, int top, int right, int bottom) {
  Add(TCanvasOp::Make(TCanvasOp::TKind::kEllipse, left, top, right, bottom));
}

void TRecordingCanvas::TextOut(int x, int y, std::string_view text) {
  TCanvasOp op = TCanvasOp::Make(TCanvasOp::TKind::kTextOut, x, y);
  op.Text = std::string(text);
  Add(std::move(op));
}

std::vector<TRecordingCanvas::TSegment> TRecordingCanvas::Segments() const {
  std::vector<TSegment> segments;
  // The pen starts at (0, 0), so a LineTo before any MoveTo begins there; no other kind of op
  // moves it.
  int x = 0;
  int y = 0;
  for (const TCanvasOp& op : ops_) {
    if (op.Kind == TCanvasOp::TKind::kMoveTo) {
      x = op.A;
      y = op.B;
    } else if (op.Kind == TCanvasOp::TKind::kLineTo) {
      // op.Color is the pen colour Add stamped when the LineTo was recorded.
      segments.push_back({x, y, op.A, op.B, op.Color});
      x = op.A;
      y = op.B;
    }
  }
  return segments;
}

namespace {

std::string Hex(TColor color) {
  char text[8];
  // Six upper-case hex digits of the colour's value, so 0x00A000 becomes #00A000; the buffer holds
  // them, the '#' and the terminator.
  std::snprintf(text, sizeof text, "#%06X", static_cast<unsigned>(color));
  return text;
}

std::string XmlEscaped(std::string_view text) {
  std::string out;
  // Quotes in attributes are double, so the single quote is left as it is.
  for (char c : text) {
    switch (c) {
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '&':
        out += "&amp;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

// The centre of pixel v, v + 0.5, written without a locale.
std::string Centre(int v) {
  char text[24];
  char* p = text;
  long long c = v;
  if (c < 0) {
    *p++ = '-';
    // The centre of negative pixel v is -(|v| - 0.5): for v = -3 the digits written are those of
    // 2, giving -2.5.
    c = -c - 1;
  }
  // Two bytes are held back for the ".5" that follows.
  p = std::to_chars(p, text + sizeof text - 2, c).ptr;
  *p++ = '.';
  *p++ = '5';
  return std::string(text, p);
}

}  // namespace

TSvgCanvas::TSvgCanvas(std::ostream& out, int width, int height)
    : out_(out), width_(width), height_(height) {
  // The classic locale keeps numbers such as the ellipse's centre free of digit grouping and local
  // decimal marks.
  out_.imbue(std::locale::classic());
  out_ << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
       << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << width_
       << "\" height=\"" << height_ << "\" viewBox=\"0 0 " << width_ << ' '
       << height_ << "\" shape-rendering=\"crispEdges\">\n";
}

void TSvgCanvas::ClosePath() {
  // This ends the d attribute and the path element that LineTo opened.
  if (path_open_) out_ << "\"/>\n";
  path_open_ = false;
  at_pen_ = false;
}

void TSvgCanvas::FillRect(int left, int top, int right, int bottom) {
  ClosePath();
  out_ << "<rect x=\"" << left << "\" y=\"" << top << "\" width=\""
       << right - left << "\" height=\"" << bottom - top
       << "\" fill=\"#FFFFFF\"/>\n";
}

void TSvgCanvas::SetPenColor(TColor color) {
  // One path has one stroke colour, so a new colour starts a new path; the same colour leaves the
  // path open.
  if (color != pen_) ClosePath();
  pen_ = color;
}

void TSvgCanvas::MoveTo(int x, int y) {
  // A MoveTo to the point where the path already ends lets it go on without a new M.
  if (x != pen_x_ || y != pen_y_) at_pen_ = false;
  pen_x_ = x;
  pen_y_ = y;
}

void TSvgCanvas::LineTo(int x, int y) {
  // Pixel centres lie at half coordinates.
  if (!path_open_) {
    out_ << "<path fill=\"none\" stroke=\"" << Hex(pen_)
         << "\" stroke-width=\"1\" d=\"";
    path_open_ = true;
  }
  // After a break the path moves to the pen first: MoveTo(2, 3) then LineTo(5, 3) writes M2.5
  // 3.5L5.5 3.5.
  if (!at_pen_) out_ << 'M' << Centre(pen_x_) << ' ' << Centre(pen_y_);
  out_ << 'L' << Centre(x) << ' ' << Centre(y);
  pen_x_ = x;
  pen_y_ = y;
  at_pen_ = true;
}

void TSvgCanvas::Ellipse(int left, int top, int right, int bottom) {
  ClosePath();
  // The centre is the middle of the box in SVG units: left 0 and right 5 give cx 2.5 and rx 2.
  const double cx = (static_cast<double>(left) + right) / 2;
  const double cy = (static_cast<double>(top) + bottom) / 2;
  const double rx = (static_cast<double>(right) - left - 1) / 2;
  const double ry = (static_cast<double>(bottom) - top - 1) / 2;
  out_ << "<ellipse cx=\"" << cx << "\" cy=\"" << cy << "\" rx=\"" << rx
       << "\" ry=\"" << ry << "\" fill=\"#FFFFFF\" stroke=\"" << Hex(pen_)
       << "\" stroke-width=\"1\"/>\n";
}

void TSvgCanvas::TextOut(int x, int y, std::string_view text) {
  ClosePath();
  // Text arrives in CP1251 while the document is declared UTF-8, so it is converted before
  // escaping.
  out_ << "<text x=\"" << x << "\" y=\"" << y
       << "\" dominant-baseline=\"hanging\" fill=\"#000000\">"
       << XmlEscaped(Cp1251ToUtf8(text)) << "</text>\n";
}

bool TSvgCanvas::Finish() {
  ClosePath();
  out_ << "</svg>\n";
  out_.flush();
  // Only the stream state is reported, so a failure in any earlier write also shows here.
  return static_cast<bool>(out_);
}

}  // namespace kerflow
