// Timing helpers for the benchmarks: the median of several rounds, so that a
// noisy shared machine disturbs the figures less. Only ratios are meaningful.
#pragma once

#include <algorithm>
#include <chrono>
#include <vector>

namespace murattal::bench {

// Median seconds per call of f over `rounds` rounds of `calls` calls each.
template <typename F>
double seconds_per_call(F&& f, int calls, int rounds = 7) {
  std::vector<double> t;
  for (int r = 0; r < rounds; ++r) {
    const auto start = std::chrono::steady_clock::now();
    for (int k = 0; k < calls; ++k) f();
    const std::chrono::duration<double> d = std::chrono::steady_clock::now() - start;
    t.push_back(d.count() / calls);
  }
  std::nth_element(t.begin(), t.begin() + rounds / 2, t.end());
  return t[rounds / 2];
}

}  // namespace murattal::bench
