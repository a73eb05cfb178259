#include "driver/console/progress.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "tests/support.h"

namespace {

// Standard error, caught for the length of one scope.
class CaughtErrors {
 public:
  CaughtErrors() {
    if (pipe(pipe_) != 0) std::abort();
    saved_ = dup(2);
    dup2(pipe_[1], 2);
  }
  std::string Release() {
    dup2(saved_, 2);
    close(saved_);
    close(pipe_[1]);
    std::string text;
    char buf[4096];
    for (ssize_t n; (n = read(pipe_[0], buf, sizeof buf)) > 0;) text.append(buf, n);
    close(pipe_[0]);
    return text;
  }

 private:
  int pipe_[2];
  int saved_;
};

TEST(Progress, ALongRunShowsOneLineThatRewritesItselfAndIsClearedAtTheEnd) {
  arbolith_test::StringSink disk;
  arbolith::TextStream stream(&disk);
  arbolith::SceneWriter scene(stream);
  scene.Begin();
  for (int i = 0; i < 30000; ++i) scene.PutSegment({0, 0, 0}, {0, 10, 0}, 2);  // some 2.4 MB
  for (const bool show : {true, false}) {
    SCOPED_TRACE(show);
    CaughtErrors caught;
    const auto before = std::chrono::steady_clock::now();
    double most_seconds = 0;  // the longest the run can have taken at the update
    {
      arbolith::Progress progress(&scene, 1e6, show);
      EXPECT_TRUE(progress.Proceed(4096));  // under a second: nothing yet
      usleep(1100000);
      EXPECT_TRUE(progress.Proceed(8192));
      most_seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - before).count();
      EXPECT_TRUE(progress.Proceed(12288));  // within a quarter second: no update
    }
    const std::string shown = caught.Release();
    if (!show) {
      EXPECT_EQ(shown, "");
      continue;
    }
    ASSERT_EQ(shown.compare(0, 16, "\r8192 segments, "), 0) << shown;
    EXPECT_NE(shown.find(" million a second, "), std::string::npos) << shown;
    EXPECT_EQ(shown.find('\n'), std::string::npos);               // never a line of its own
    EXPECT_EQ(shown.substr(shown.size() - 7), "\033[K\r\033[K");  // cleared at the end
    EXPECT_EQ(shown.find("12288"), std::string::npos);
    // The figures are this run's: its segments, its file's bytes, and a
    // rate and a time left for 1.1 s to most_seconds of it.
    unsigned long long drawn = 0;
    double mb = -1, rate = -1, left = -1;
    ASSERT_EQ(std::sscanf(shown.c_str(), "\r%llu segments, %lf MB, %lf million a second, %lf s left",
                          &drawn, &mb, &rate, &left),
              4)
        << shown;
    EXPECT_EQ(drawn, 8192u);
    char sent[32];
    std::snprintf(sent, sizeof sent, "%.1f", static_cast<double>(scene.Sent()) / 1e6);
    EXPECT_GT(scene.Sent(), 1000000u);
    EXPECT_EQ(mb, std::atof(sent));
    EXPECT_GE(rate, 8192 / most_seconds / 1e6 - 0.005);
    EXPECT_LE(rate, 8192 / 1.1 / 1e6 + 0.005);
    const double per_second = (1e6 - 8192) / 8192;  // seconds left for each one taken
    EXPECT_GE(left, std::floor(per_second * 1.1));
    EXPECT_LE(left, std::ceil(per_second * most_seconds));
  }
}

// Each figure of the line from its own: the segments drawn, the scene
// file's megabytes, the rate in millions a second and the seconds left at
// that rate, each rounded as shown.
TEST(Progress, TheLinesFiguresAreTheRunsOwn) {
  const struct {
    std::uint64_t drawn;
    double total;
    unsigned long long bytes;
    double seconds;
    const char* line;
  } cases[] = {
      {3000000, 9e6, 250000000, 1.5, "3000000 segments, 250.0 MB, 2.00 million a second, 3 s left"},
      {8192, 1e6, 1234567, 1.1, "8192 segments, 1.2 MB, 0.01 million a second, 133 s left"},
      {1, 2, 0, 4, "1 segments, 0.0 MB, 0.00 million a second, 4 s left"},
      {12345678, 12345678, 999949999, 2, "12345678 segments, 999.9 MB, 6.17 million a second, 0 s left"},
      {1073741, 1073741824.0 * 1024, 104857600000ull, 10,
       "1073741 segments, 104857.6 MB, 0.11 million a second, 10239998 s left"},
  };
  for (const auto& c : cases) {
    char line[160];
    const std::size_t n = arbolith::ProgressLine(line, sizeof line, c.drawn, c.total, c.bytes, c.seconds);
    EXPECT_EQ(std::string(line, n), "\r" + std::string(c.line) + "\033[K");
  }
  // A line longer than its room is cut to it, and ends there.
  char small[12];
  EXPECT_EQ(arbolith::ProgressLine(small, sizeof small, 8192, 1e6, 0, 1), 11u);
  EXPECT_EQ(std::string(small), "\r8192 segme");
}

}  // namespace
