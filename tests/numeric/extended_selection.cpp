// Compiled on its own by a build test, with flags that change long double:
// says at compile time which arithmetic the turtle got.
#include "numeric/extended.h"

static_assert(arbolith::kExtendedIsX87 == (ARBOLITH_EXPECT_X87 != 0),
              "the turtle's arithmetic is not the one this long double calls for");
