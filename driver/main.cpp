#include <fcntl.h>

#include <csignal>
#include <memory>

#include "driver/console.h"
#include "driver/grower.h"

int main() {
  // A missing standard descriptor would be handed to the scene file by the
  // open, and the console would then write into the plant.
  for (int fd = 0; fd <= 2; ++fd) {
    if (fcntl(fd, F_GETFD) == -1 && open("/dev/null", O_RDWR) != fd) return 1;
  }
  // A reader that goes away (a closed pipe) must not stop the plant half
  // written: the console then drops its text and the scene file completes.
  std::signal(SIGPIPE, SIG_IGN);
  arbolith::FdSource in(0);
  arbolith::FdSink out(1);
  auto console = std::make_unique<arbolith::Console>(&in, &out);
  const int status = arbolith::Arbolith(*console);
  console->flush();
  return status;
}
