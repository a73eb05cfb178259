#include "driver/console/progress.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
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
  const arbolith::SceneWriter scene(stream);
  for (const bool show : {true, false}) {
    SCOPED_TRACE(show);
    CaughtErrors caught;
    {
      arbolith::Progress progress(&scene, 1e6, show);
      EXPECT_TRUE(progress.Proceed(4096));  // under a second: nothing yet
      usleep(1100000);
      EXPECT_TRUE(progress.Proceed(8192));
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
