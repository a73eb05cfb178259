// Words of modules written as text, for the tests of what reads them.
#ifndef ARBOLITH_TESTS_MODEL_MODULE_WORDS_H
#define ARBOLITH_TESTS_MODEL_MODULE_WORDS_H

#include <cstddef>
#include <cstdlib>
#include <string>
#include <vector>

#include "model/module.h"

namespace arbolith_test {

// "F(2)+&(30,1)[f]": each letter a module, its parameters in parentheses.
inline std::vector<arbolith::Module> Word(const std::string& text) {
  std::vector<arbolith::Module> word;
  for (std::size_t i = 0; i < text.size(); ++i) {
    arbolith::Module m;
    m.letter = text[i];
    if (i + 1 < text.size() && text[i + 1] == '(') {
      const char* p = text.c_str() + i + 2;
      for (;;) {
        char* end;
        m.parameters[m.count++] = std::strtod(p, &end);
        p = end;
        if (*p++ == ')') break;
      }
      i = static_cast<std::size_t>(p - text.c_str()) - 1;
    }
    word.push_back(m);
  }
  return word;
}

}  // namespace arbolith_test

#endif
