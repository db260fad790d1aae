// Working memory for one shaping call, used by the shaper and the test's reference walk.
#pragma once

#include <cstddef>
#include <memory>

namespace murattal::text_detail {

// Working memory for one call: on the stack for the short texts of every frame,
// on the heap only for long ones.
template <typename T, std::size_t StackSize>
class Scratch {
 public:
  explicit Scratch(std::size_t size) {
    if (size > StackSize) {
      heap_.reset(new T[size]);
      data_ = heap_.get();
    }
  }
  T* data() { return data_; }

 private:
  T stack_[StackSize];
  std::unique_ptr<T[]> heap_;
  T* data_ = stack_;
};

}  // namespace murattal::text_detail
