// Sample-rate conversion for the audio path: a windowed-sinc filter stepped at
// the exact ratio of the two rates, streaming block by block. Output frame j is
// the input at time j / out_rate, with frames before the first taken as silence,
// so a stream keeps its timing; finish() gives the frames the last input owes.
// Plain C++: no SDL here.
#pragma once

#include <vector>

namespace murattal {

class Resampler {
 public:
  Resampler(int in_rate, int out_rate, int channels);

  // Converts `frames` interleaved input frames, appending what they complete to `out`.
  void put(const float* in, int frames, std::vector<float>& out);
  // Appends the rest: in all, ceil(input frames * out_rate / in_rate) frames come out.
  void finish(std::vector<float>& out);

 private:
  void produce(std::vector<float>& out, long long until_input);

  int in_rate_, out_rate_, channels_;
  int half_;    // taps on each side of a point, in input frames
  int phases_;  // points between two input frames that have their own taps
  bool exact_;  // every place an output frame can fall has its own point
  int whole_, rest_;  // input frames per output frame: whole, and the rest in 1 / out_rate_
  std::vector<float> taps_;  // phases_ rows of 2 * half_ taps
  std::vector<float> history_;  // input frames from first_, interleaved
  long long first_;             // input frame index of history_'s first frame
  long long received_ = 0;      // input frames put so far
  long long made_ = 0;          // output frames made so far
  long long at_ = 0;            // input frame at or before the next output frame's point
  long long step_ = 0;          // and how far past it, in 1 / out_rate_ of an input frame
};

}  // namespace murattal
