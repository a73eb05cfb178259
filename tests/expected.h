// Texts the program must produce, shared by the tests that compare them.
#ifndef ARBOLITH_TESTS_EXPECTED_H
#define ARBOLITH_TESTS_EXPECTED_H

#include <cstddef>
#include <string>

namespace arbolith_test {

const std::string kSeedPrompt = "Please enter string (up to 100 characters)\n";
const std::string kDepthPrompt = "enter depth(up to 10): ";
const std::string kPrompts = kSeedPrompt + kDepthPrompt;
const std::string kExit = "\nexit: ";
const std::string kHeader =
    "// created by Tollmer's POV Arbolith\r\n\r\n\r\n\r\n"
    "#declare Plant =           //The actual L-System\r\n"
    " union {\r\n";

inline std::string Times(int n, const std::string& s) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

// Cylinder records in a scene file's text.
inline std::size_t CountRecords(const std::string& scene) {
  std::size_t n = 0;
  for (std::size_t at = scene.find("   cylinder { <"); at != std::string::npos;
       at = scene.find("   cylinder { <", at + 1)) {
    ++n;
  }
  return n;
}

}  // namespace arbolith_test

#endif
