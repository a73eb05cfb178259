#include "driver/console/progress.h"

#include <gtest/gtest.h>
#include <unistd.h>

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

}  // namespace
