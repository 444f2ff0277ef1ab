// The cuts of a program read back from its blocks, for checking where the
// torch goes: straight and circular working moves with their points.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace kerflow::testing {

struct TCut {
  bool Arc = false;
  double X0 = 0, Y0 = 0, X1 = 0, Y1 = 0;
  double CX = 0, CY = 0;  // arcs: the centre
  bool Clockwise = false;
};

// The value of the word with this letter in a block (" X12.5"), if the
// block holds one.
bool WordValue(const std::string& line, char letter, double& value);

// The working moves of a program written with the idle feed " F6000" and
// the working feed " F600" (the machine of the worked examples).
std::vector<TCut> ProgramCuts(const std::vector<std::string>& lines);

// Points along the cut every `step` mm, both ends included. An arc whose
// end is its start is a full circle; its radius runs from the start's to
// the end's as a controller blends them.
std::vector<std::pair<double, double>> CutPoints(const TCut& cut, double step);

// The largest distance of any point of the cuts from a curve given by its
// distance function.
double WorstDistance(const std::vector<TCut>& cuts,
                     const std::function<double(double, double)>& distance);

// How many idle moves (blocks with the idle feed) the program holds.
int IdleMoves(const std::vector<std::string>& lines);

}  // namespace kerflow::testing
