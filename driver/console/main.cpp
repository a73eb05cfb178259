#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "driver/grower/answers.h"
#include "driver/console/arguments.h"
#include "driver/console/console.h"
#include "driver/console/dialogue.h"
#include "driver/grower/forecast.h"
#include "driver/console/lsystem_run.h"
#include "driver/console/outputs.h"
#include "driver/grower/run_plan.h"
#include "model/output_formats.h"
#include "platform/system.h"

namespace {

// Standard output when nothing may be echoed on it.
class Dropped final : public arbolith::ByteSink {
 public:
  bool Put(const char*, std::size_t) override { return true; }
};

// The refusals that need the system or the plant's size, still before
// anything is opened, as each format's row (model/output_formats.h) asks
// them: a file that must be seekable (a .glb is finished by writing its
// start again) where a pipe or a device would get it, a plant its format
// cannot hold (a .glb's lengths are 32-bit); and a companion named on a
// line of its own (an .obj's material library), which a line end or
// another control character in its file name would break.
int CheckOutputs(const arbolith::CommandLine& line, const arbolith::Answers* answers,
                 arbolith::ByteSink& err) {
  for (std::size_t i = 0; i < line.count; ++i) {
    const arbolith::Output& o = line.outputs[i];
    const arbolith::OutputFormat& row = arbolith::RowOf(o.format);
    if (row.companion != nullptr) {
      for (const char* c = arbolith::FileNameOf(o.name); *c != '\0'; ++c) {
        if (static_cast<unsigned char>(*c) < 0x20 || *c == 0x7f) {
          return arbolith::Refuse(std::string("'") + o.name +
                                      "': an .obj names its .mtl on a line of its own: a file "
                                      "name with a control character cannot be written there",
                                  err);
        }
      }
    }
    if (row.seekable != nullptr && !arbolith::SeekablePath(o.name)) {
      return arbolith::Refuse(std::string("'") + o.name + "': " + row.seekable +
                                  ": name a regular file, not a pipe or a device",
                              err);
    }
    if (answers != nullptr && row.fits != nullptr) {
      const arbolith::Forecast forecast = arbolith::Foresee(answers->seed, answers->depth);
      if (!arbolith::Fits(o.format, arbolith::MostSegments(forecast.segments), line.mesh)) {
        char count[arbolith::kCountRoom];
        arbolith::PutCount(forecast, count);
        return arbolith::Refuse(std::string("'") + o.name + "': the plant's " + count +
                                    " segments do not fit " + row.bound,
                                err);
      }
    }
  }
  return 0;
}

bool ToStandardOutput(const arbolith::CommandLine& line) {
  for (std::size_t i = 0; i < line.count; ++i) {
    if (std::strcmp(line.outputs[i].name, "-") == 0) return true;
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) try {
  if (!arbolith::PrepareProcess()) return 1;
  // Under a tight address-space limit the heap may have no room at all:
  // then neither a refusal's text nor the exception that would tell of it
  // can be made, and the C++ runtime would abort. Said in words instead,
  // as a run says it. Once the heap has given one block it has taken room
  // from the system for far more than the command line's texts.
  if (void* room = std::malloc(1)) {
    std::free(room);
  } else {
    arbolith::Complain("not enough memory");
    return 1;
  }
  arbolith::DescriptorSource in(0);
  arbolith::DescriptorSink out(1);
  arbolith::DescriptorSink err(2);
  // Answered before anything is opened: an argument never costs the user
  // an existing plant.
  const arbolith::CommandLine line = arbolith::ReadCommandLine(argc, argv);
  const bool run = line.request == arbolith::Request::kDialogue ||
                   line.request == arbolith::Request::kScripted ||
                   line.request == arbolith::Request::kLSystem;
  if (!run) {
    const int status = arbolith::AnswerCommandLine(line, out, err);
    // A stop while the answer waited for room ends the program by it, as
    // at the dialogue; and an answer for a standard output that was closed
    // reached nobody.
    const int refusal = errno;  // a refused write's, when status is 1
    arbolith::EndByStopSignal();
    if (status == 0 && arbolith::StandardOutputWasClosed()) return 1;
    // A usage or version that standard output refused (a full disk, a
    // closed pipe) is told, as -o - tells its failure: a status of 1 is
    // never left unexplained.
    if (status == 1) {
      char told[256];
      std::snprintf(told, sizeof told, "standard output: %s", std::strerror(refusal));
      arbolith::Complain(told);
    }
    return status;
  }
  // The command line read them whole: nothing is allocated for them.
  arbolith::Answers given;
  const arbolith::Answers* answers = nullptr;
  if (line.request == arbolith::Request::kScripted) {
    given = arbolith::ScriptedAnswers(line);
    answers = &given;
  }
  if (const int refused = CheckOutputs(line, answers, err)) return refused;
  // The environment's word over the run's plan, read and any bad value told
  // now, at the start, as the manual page says: not after an L-system file
  // has been read and its plant's size worked out, which can take long.
  arbolith::EnvironmentOverrides();
  if (line.request == arbolith::Request::kLSystem) {
    const int status = arbolith::RunLSystem(line, in, out, err);
    arbolith::EndByStopSignal();
    return status;
  }

  Dropped dropped;
  // An echo into the null device, or where standard output was closed,
  // reaches nobody: a run whose files all failed must not grow its plant
  // for it.
  const bool echo =
      !line.quiet && !ToStandardOutput(line) && !arbolith::StandardOutputReachesNobody();
  arbolith::Console console(&in, echo ? static_cast<arbolith::ByteSink*>(&out) : &dropped);
  if (!console.Ready()) {
    arbolith::Complain("not enough memory");
    return 1;
  }
  // Without -o, Plant.inc; the dialogue alone opens it as it always did.
  const arbolith::Output plant{arbolith::kSceneFileName, arbolith::Format::kScene};
  int status;
  if (line.count == 0 && answers == nullptr) {
    status = arbolith::RunDialogue(console);
  } else if (line.count == 0) {
    status = arbolith::RunDialogue(console, &plant, 1, answers, echo, line.mesh);
  } else {
    status = arbolith::RunDialogue(console, line.outputs, line.count, answers, echo, line.mesh);
  }
  console.Flush();
  arbolith::EndByStopSignal();
  return status;
} catch (const std::bad_alloc&) {
  // The dialogue handles its own allocations; this is whatever else ran
  // out, and it must end the program in words, not with an abort.
  arbolith::Complain("not enough memory");
  return 1;
}
