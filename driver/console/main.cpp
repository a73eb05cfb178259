#include <new>

#include "driver/console/arguments.h"
#include "driver/console/console.h"
#include "driver/console/dialogue.h"
#include "platform/system.h"

int main(int argc, char** argv) try {
  if (!arbolith::PrepareProcess()) return 1;
  arbolith::DescriptorSource in(0);
  arbolith::DescriptorSink out(1);
  // Answered before the dialogue opens Plant.inc: an argument never costs
  // the user an existing plant.
  const arbolith::CommandLine line = arbolith::ReadCommandLine(argc, argv);
  if (line.request != arbolith::Request::kDialogue) {
    arbolith::DescriptorSink err(2);
    const int status = arbolith::AnswerCommandLine(line, out, err);
    // A stop while the answer waited for room ends the program by it, as
    // at the dialogue; and an answer for a standard output that was closed
    // reached nobody.
    arbolith::EndByStopSignal();
    if (status == 0 && arbolith::StandardOutputWasClosed()) return 1;
    return status;
  }
  arbolith::Console console(&in, &out);
  if (!console.Ready()) {
    arbolith::Complain("not enough memory");
    return 1;
  }
  const int status = arbolith::RunDialogue(console);
  console.Flush();
  arbolith::EndByStopSignal();
  return status;
} catch (const std::bad_alloc&) {
  // The dialogue handles its own allocations; this is whatever else ran
  // out, and it must end the program in words, not with an abort.
  arbolith::Complain("not enough memory");
  return 1;
}
