// An echo kept as a text, for the tests that compare what a walk echoed.
#ifndef ARBOLITH_TESTS_DRIVER_GROWER_TEXT_ECHO_H
#define ARBOLITH_TESTS_DRIVER_GROWER_TEXT_ECHO_H

#include <cstddef>
#include <string>

#include "driver/grower/echo.h"

namespace arbolith_test {

class TextEcho final : public arbolith::Echo {
 public:
  TextEcho() : Echo(buffer_) {}
  std::string text;

 private:
  void Send(const char* bytes, std::size_t n) override { text.append(bytes, n); }
  char buffer_[kRoom];
};

}  // namespace arbolith_test

#endif
