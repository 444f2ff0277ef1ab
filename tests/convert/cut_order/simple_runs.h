// Runs of a drawing's paths that join only one another, end to end: a
// closed outline drawn as lines in any order and direction, an open run of
// arcs and lines, a polyline on its own. Paths whose vertices come near any
// other path elsewhere, where three ends meet, or that touch themselves
// are left out, so that what remains is unambiguous: a program must cut
// each run without lifting the jet.
#pragma once

#include <cmath>
#include <cstdint>
#include <numeric>
#include <unordered_map>
#include <vector>

#include "convert/geometry/path.h"

namespace kerflow::testing {

// Ends within `join` of each other join; any other two vertices within
// `near` make their paths ambiguous.
inline std::vector<std::vector<std::uint32_t>> SimpleRuns(
    const std::vector<TPath>& paths, double join, double near) {
  struct TVertex {
    double X, Y;
    std::uint32_t Path, Index;
  };
  std::vector<TVertex> vertices;
  for (std::uint32_t p = 0; p < paths.size(); ++p) {
    vertices.push_back({paths[p].StartX, paths[p].StartY, p, 0});
    for (std::uint32_t i = 0; i < paths[p].Pieces.size(); ++i)
      vertices.push_back(
          {paths[p].Pieces[i].X, paths[p].Pieces[i].Y, p, i + 1});
  }
  const auto key = [near](double x, double y) {
    return static_cast<long long>(std::floor(x / near)) * 0x1000003LL ^
           static_cast<long long>(std::floor(y / near));
  };
  std::unordered_map<long long, std::vector<std::uint32_t>> cells;
  for (std::uint32_t v = 0; v < vertices.size(); ++v)
    cells[key(vertices[v].X, vertices[v].Y)].push_back(v);

  std::vector<bool> usable(paths.size(), true);
  std::vector<std::uint32_t> group(paths.size());
  std::iota(group.begin(), group.end(), 0u);
  const auto root = [&group](std::uint32_t p) {
    while (group[p] != p) p = group[p] = group[group[p]];
    return p;
  };
  for (const TVertex& v : vertices) {
    const std::uint32_t last =
        static_cast<std::uint32_t>(paths[v.Path].Pieces.size());
    const bool end = v.Index == 0 || v.Index == last;
    int other_ends = 0;
    for (int dx = -1; dx <= 1; ++dx) {
      for (int dy = -1; dy <= 1; ++dy) {
        const auto found = cells.find(key(v.X + dx * near, v.Y + dy * near));
        if (found == cells.end()) continue;
        for (const std::uint32_t o : found->second) {
          const TVertex& w = vertices[o];
          const double apart = std::hypot(w.X - v.X, w.Y - v.Y);
          if (apart > near) continue;
          if (w.Path == v.Path) {
            const std::uint32_t gap =
                w.Index > v.Index ? w.Index - v.Index : v.Index - w.Index;
            const bool own_ends = end && (w.Index == 0 || w.Index == last);
            if (gap > 1 && !own_ends) usable[v.Path] = false;
            continue;
          }
          const std::uint32_t w_last =
              static_cast<std::uint32_t>(paths[w.Path].Pieces.size());
          const bool w_end = w.Index == 0 || w.Index == w_last;
          if (!end || !w_end || apart > join) {
            usable[v.Path] = false;
            continue;
          }
          ++other_ends;
          group[root(v.Path)] = root(w.Path);
        }
      }
    }
    if (other_ends > 1) usable[v.Path] = false;
  }
  std::unordered_map<std::uint32_t, std::vector<std::uint32_t>> members;
  std::unordered_map<std::uint32_t, bool> group_usable;
  for (std::uint32_t p = 0; p < paths.size(); ++p) {
    const std::uint32_t g = root(p);
    members[g].push_back(p);
    auto [it, fresh] = group_usable.emplace(g, true);
    it->second = it->second && usable[p];
  }
  std::vector<std::vector<std::uint32_t>> runs;
  for (auto& [g, list] : members) {
    if (group_usable[g]) runs.push_back(std::move(list));
  }
  return runs;
}

}  // namespace kerflow::testing
