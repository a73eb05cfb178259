// The dialogue and the growth interpreter.
#ifndef ARBOLITH_DRIVER_GROWER_H
#define ARBOLITH_DRIVER_GROWER_H

#include <cstdint>

#include "driver/console.h"
#include "driver/seed.h"
#include "model/memory.h"
#include "model/plant.h"

namespace arbolith {

// Prompts for the seed and keeps the word typed as userseed's text.
void GetUserString(Console& console, Seed* userseed);

// Walks the seed, level by level, steering the turtle and echoing every
// command once it has been carried out.
class Interpreter {
 public:
  // The caller guarantees that place has room for depth - 1 cursors when
  // depth > 1; it is not read otherwise.
  Interpreter(Seed& text, Plant& turtle, Console& console, int* cursors, int levels)
      : seed(text), plant(turtle), echo(console), place(cursors), depth(levels) {}

  // Interprets the whole seed once at growth level deep, every "d" below
  // the depth standing for the whole seed one level deeper.
  void GrowPlant(int deep);

 private:
  void act(char ch1);  // every command but an expanded "d"

  Seed& seed;
  Plant& plant;
  Console& echo;
  int* place;  // place[j - 1]: the cursor of the "d" that level j expands
  int depth;   // the deepest growth level
};

// The whole run on a scene file the caller has just opened: creates the
// seed and the turtle, holds the dialogue, and tears them down in reverse
// order, which closes the file. Returns the exit status: 0 when the scene
// file was opened and every write reached it, else 1.
int Arbolith(Console& console, SceneFile& file, Memory& memory = HeapMemory());

// The same, opening the named file first.
int Arbolith(Console& console, const char* filename = kSceneFileName,
             Memory& memory = HeapMemory());

}  // namespace arbolith

#endif
