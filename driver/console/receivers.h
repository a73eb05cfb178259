// Who still receives a scripted run (-s and -d, or -l): the growth goes
// on only while one does.
#ifndef ARBOLITH_DRIVER_CONSOLE_RECEIVERS_H
#define ARBOLITH_DRIVER_CONSOLE_RECEIVERS_H

#include "driver/console/console.h"
#include "driver/console/outputs.h"
#include "driver/console/progress.h"
#include "model/scene_writer.h"

namespace arbolith {

// The receivers of a scripted run: its files while one still takes the
// plant, and its echo while it reaches standard output.
class ScriptReceivers final : public Receivers {
 public:
  ScriptReceivers(const Console& console, bool echoed, const SceneWriter* scene,
                  const RunFiles* files)
      : console_(console), echoed_(echoed), scene_(scene), files_(files) {}
  bool Any() const override {
    return (echoed_ && !console_.Gone()) || (scene_ != nullptr && scene_->Writing()) ||
           (files_ != nullptr && files_->MeshTaking());
  }

 private:
  const Console& console_;
  bool echoed_;               // the echo goes to standard output
  const SceneWriter* scene_;  // or null: no scene file named
  const RunFiles* files_;     // or null: Plant.inc alone
};

}  // namespace arbolith

#endif
