// One stream of segments, or of bytes, handed to several receivers: the
// scene file and the mesh files of one growth, or one scene file's bytes to
// several files. With one receiver the caller hands it on directly and pays
// nothing here.
#ifndef ARBOLITH_MODEL_FAN_OUT_H
#define ARBOLITH_MODEL_FAN_OUT_H

#include <cstddef>

#include "model/shape_sink.h"
#include "model/turtle.h"
#include "platform/bytes.h"

namespace arbolith {

// The outputs a command line may name: more are refused before any opens.
constexpr std::size_t kMostOutputs = 16;

class SegmentFanOut final : public SegmentSink {
 public:
  // False, adding nothing, when kMostOutputs are there.
  bool Add(SegmentSink& sink) {
    if (count_ == kMostOutputs) return false;
    sinks_[count_++] = &sink;
    return true;
  }
  std::size_t Size() const { return count_; }
  void PutSegment(const Point& start, const Point& end, float radius) override {
    for (std::size_t i = 0; i < count_; ++i) sinks_[i]->PutSegment(start, end, radius);
  }

 private:
  SegmentSink* sinks_[kMostOutputs] = {};
  std::size_t count_ = 0;
};

// The colours and triangles of the book's turtle to each of its outputs
// that takes them, beside its SegmentFanOut.
class ShapeFanOut final : public ShapeSink {
 public:
  // False, adding nothing, when kMostOutputs are there.
  bool Add(ShapeSink& sink) {
    if (count_ == kMostOutputs) return false;
    sinks_[count_++] = &sink;
    return true;
  }
  std::size_t Size() const { return count_; }
  void PutColour(unsigned colour) override {
    for (std::size_t i = 0; i < count_; ++i) sinks_[i]->PutColour(colour);
  }
  void PutTriangle(const Point& a, const Point& b, const Point& c) override {
    for (std::size_t i = 0; i < count_; ++i) sinks_[i]->PutTriangle(a, b, c);
  }

 private:
  ShapeSink* sinks_[kMostOutputs] = {};
  std::size_t count_ = 0;
};

// Every put to each sink still taking bytes: one refusing sink does not
// cost the others their file. A put fails once every sink has refused one.
class ByteFanOut final : public ByteSink {
 public:
  bool Add(ByteSink& sink) {
    if (count_ == kMostOutputs) return false;
    sinks_[count_] = &sink;
    good_[count_++] = true;
    return true;
  }
  bool Put(const char* bytes, std::size_t n) override {
    bool any = false;
    for (std::size_t i = 0; i < count_; ++i) {
      if (good_[i]) good_[i] = sinks_[i]->Put(bytes, n);
      any = any || good_[i];
    }
    return any;
  }
  // True when every sink kept every byte and closed well.
  bool Close() override {
    bool all = true;
    for (std::size_t i = 0; i < count_; ++i) {
      const bool closed = sinks_[i]->Close();
      all = all && good_[i] && closed;
    }
    return all;
  }
  // Whether sink i has kept every byte put so far.
  bool Good(std::size_t i) const { return good_[i]; }

 private:
  ByteSink* sinks_[kMostOutputs] = {};
  bool good_[kMostOutputs] = {};
  std::size_t count_ = 0;
};

}  // namespace arbolith

#endif
