#include <new>

#include "driver/console.h"
#include "driver/dialogue.h"
#include "platform/system.h"

int main() try {
  if (!arbolith::PrepareProcess()) return 1;
  arbolith::DescriptorSource in(0);
  arbolith::DescriptorSink out(1);
  arbolith::Console console(&in, &out);
  if (!console.ready()) {
    arbolith::Complain("not enough memory");
    return 1;
  }
  const int status = arbolith::Arbolith(console);
  console.flush();
  arbolith::EndByStopSignal();
  return status;
} catch (const std::bad_alloc&) {
  // The dialogue handles its own allocations; this is whatever else ran
  // out, and it must end the program in words, not with an abort.
  arbolith::Complain("not enough memory");
  return 1;
}
