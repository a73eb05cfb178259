// A build without threads (a WebAssembly one without shared memory): the
// work that would run alongside runs on the main thread instead.
#include "platform/thread.h"

namespace arbolith {

struct Thread {};

Thread* StartThread(ThreadWork, void*, const char*) { return nullptr; }

void JoinThread(Thread*) {}

void Pause() {}

unsigned UsableProcessors() { return 1; }

}  // namespace arbolith
