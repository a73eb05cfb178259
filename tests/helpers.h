// In-memory ends for the console and the scene file.
#ifndef ARBOLITH_TESTS_HELPERS_H
#define ARBOLITH_TESTS_HELPERS_H

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "driver/console.h"
#include "model/memory.h"
#include "model/scenewriter.h"
#include "model/textstream.h"
#include "model/turtle.h"
#include "platform/bytes.h"

namespace arbolith_test {

// Keeps every byte and the size of every put; refuses puts once `room`
// bytes have been taken (a full disk), keeping what fitted.
class StringSink final : public arbolith::ByteSink {
 public:
  explicit StringSink(std::size_t room = std::string::npos) : room_(room) {}
  bool put(const char* bytes, std::size_t n) override {
    puts.push_back(n);
    const std::size_t fit = std::min(n, room_ - std::min(room_, text.size()));
    text.append(bytes, fit);
    return fit == n;
  }
  std::string text;
  std::vector<std::size_t> puts;

 private:
  std::size_t room_;
};

// Hands out its text in pieces of at most `chunk` bytes, like a pipe.
class StringSource final : public arbolith::ByteSource {
 public:
  explicit StringSource(std::string text, std::size_t chunk = 4096)
      : text_(std::move(text)), chunk_(chunk) {}
  std::size_t get(char* bytes, std::size_t n) override {
    const std::size_t k = std::min({n, chunk_, text_.size() - pos_});
    std::memcpy(bytes, text_.data() + pos_, k);
    pos_ += k;
    ++calls;
    return k;
  }
  std::size_t unread() const { return text_.size() - pos_; }
  int calls = 0;

 private:
  std::string text_;
  std::size_t chunk_;
  std::size_t pos_ = 0;
};

// Refuses the allocations whose turn numbers (from 0) are listed.
class FailingMemory final : public arbolith::Memory {
 public:
  explicit FailingMemory(std::vector<int> refused) : refused_(std::move(refused)) {}
  void* allocate(std::size_t bytes) override {
    const int turn = turn_++;
    if (std::find(refused_.begin(), refused_.end(), turn) != refused_.end()) return nullptr;
    return Memory::allocate(bytes);
  }

 private:
  std::vector<int> refused_;
  int turn_ = 0;
};

// Keeps every segment a turtle draws.
struct Segment {
  arbolith::Point start;
  arbolith::Point end;
  float radius;
};
class SegmentList final : public arbolith::SegmentSink {
 public:
  void segment(const arbolith::Point& start, const arbolith::Point& end, float radius) override {
    all.push_back(Segment{start, end, radius});
  }
  std::vector<Segment> all;
};

// A console over a string, and a scene file over memory.
struct Bench {
  explicit Bench(std::string input = "") : source(std::move(input)) {}
  StringSource source;
  StringSink screen;
  arbolith::Console console{&source, &screen};
  StringSink disk;
  arbolith::TextStream stream{&disk};
  arbolith::SceneWriter scene{stream};
  std::string shown() {
    console.flush();
    return screen.text;
  }
};

}  // namespace arbolith_test

#endif
