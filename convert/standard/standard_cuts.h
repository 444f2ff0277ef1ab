// The cuts of the standard conversion gathered as paths, one or more per
// entity, with the entity's layer: cut-ready order without full geometry
// rearranges exactly what the standard program cuts, placed as it places
// them.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "convert/geometry/path.h"
#include "convert/program_writer.h"

namespace kerflow {

class StandardCuts final : public MoveRecorder {
 public:
  // A new entity begins: its cuts start a path of their own, on layer "0"
  // until it names another.
  void StartEntity() {
    Finish();
    layer_.assign(1, '0');
  }
  void Layer(std::string_view name) { layer_.assign(name); }

  void IdleTo(double, double) override { Finish(); }
  void CutTo(double from_x, double from_y, double x, double y, bool arc,
             double i, double j, bool clockwise) override {
    if (!open_) {
      path_ = TPath{};
      path_.StartX = from_x;
      path_.StartY = from_y;
      path_.Layer = layer_;
      open_ = true;
    }
    far_ = far_ || Far(from_x) || Far(from_y) || Far(x) || Far(y) ||
           (arc && (Far(i) || Far(j)));
    TPathPiece piece;
    // An arc that ends where it starts is cut as a full circle.
    const bool round = arc && SamePoint(from_x, from_y, x, y);
    piece.X = round ? from_x : x;
    piece.Y = round ? from_y : y;
    piece.Arc = arc;
    if (arc) {
      piece.CenterX = i;
      piece.CenterY = j;
      piece.Clockwise = clockwise;
    }
    path_.Pieces.push_back(piece);
  }

  // Closes the path being gathered.
  void Finish() {
    if (!open_) return;
    Paths.push_back(std::move(path_));
    open_ = false;
  }

  std::vector<TPath> Paths;

  // True once a cut reached farther out than cut-ready order joins points:
  // a thousand kilometres out, a drawing is no sheet, and its points would
  // crowd the joining's index.
  bool TooFar() const { return far_; }

 private:
  static bool Far(double v) { return !(v >= -1e9 && v <= 1e9); }
  bool far_ = false;
  std::string layer_ = "0";
  TPath path_;
  bool open_ = false;
};

}  // namespace kerflow
