#include "driver/console.h"
#include "driver/dialogue.h"
#include "platform/system.h"

int main() {
  if (!arbolith::PrepareProcess()) return 1;
  arbolith::DescriptorSource in(0);
  arbolith::DescriptorSink out(1);
  // On the stack, not the heap: its buffers would otherwise be the one
  // allocation that could throw out of the program.
  arbolith::Console console(&in, &out);
  const int status = arbolith::Arbolith(console);
  console.flush();
  return status;
}
