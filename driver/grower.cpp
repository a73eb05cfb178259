#include "driver/grower.h"

namespace arbolith {

void GetUserString(Console& console, Seed* userseed) {
  console.write("Please enter string (up to 100 characters)");
  console.write("\n");
  // A read that meets the end of input leaves the empty text.
  char str[Console::kSeedRoom + 1] = "";
  console.readword(str);
  userseed->SetString(str);
}

void Interpreter::act(char ch1) {
  switch (ch1) {
    case 'd':
      plant.draw();
      echo.put('d');
      return;
    case 'L':
    case 'R':
    case 'X':
    case 'Y': {
      // The next character is the argument, whatever it is; at the seed's
      // end that is the terminator, which gives -48.
      seed.incpos(1);
      const char ch2 = seed.getcommand();
      const float v = static_cast<float>(static_cast<signed char>(ch2) - '0');
      if (ch1 == 'L') plant.modlength(v);
      if (ch1 == 'R') plant.modradius(v);
      if (ch1 == 'X') plant.modxzang(v);
      if (ch1 == 'Y') plant.modyzang(v);
      echo.put(ch1);
      echo.put(ch2);
      return;
    }
    case 'i':
      plant.in();
      break;
    case 'o':
      plant.out();
      break;
    case 'l':
      plant.left();
      break;
    case 'r':
      plant.right();
      break;
    case '[':
      plant.pushstats();
      break;
    case ']':
      plant.popstats();
      break;
    default:
      echo.write("Error!!!\n");
      break;
  }
  echo.put(ch1);
}

void Interpreter::GrowPlant(int deep) {
  // The levels are walked with place as the stack of parked cursors rather
  // than by native recursion, so that a depth of 32767 cannot exhaust the
  // call stack. Each level reads the seed from its first character and runs
  // its loop body at least once, even for the empty text.
  const int top = deep;
  seed.setpos(0);
  for (;;) {
    const char ch1 = seed.getcommand();
    if (ch1 == 'd' && deep < depth) {
      place[deep - 1] = seed.getpos();
      ++deep;
      seed.setpos(0);
      continue;
    }
    act(ch1);
    seed.incpos(1);
    // A level ends once its cursor reaches the end; the "d" that expanded it
    // is echoed only then, after the whole deeper echo.
    while (seed.getpos() >= seed.getstrlen()) {
      if (deep == top) return;
      --deep;
      seed.setpos(place[deep - 1]);
      echo.put('d');
      seed.incpos(1);
    }
  }
}

namespace {

void Dialogue(Console& console, Seed& seed, Plant& plant, Memory& memory) {
  GetUserString(console, &seed);
  console.write("enter depth(up to 10): ");
  std::int16_t depth = 0;
  console.readint(depth);

  // A depth below 1 asks for no cursors at all; every "d" then draws.
  int* place = nullptr;
  bool have_place = true;
  if (depth > 0) {
    place = static_cast<int*>(memory.allocate(sizeof(int) * static_cast<unsigned>(depth)));
    have_place = place != nullptr;
  }
  if (!have_place) console.write("Sorry! Not enough memory.");
  if (plant.setupholders(depth) == 0) {
    console.write("Sorry! Not enough memory.");
  } else if (have_place) {
    Interpreter(seed, plant, console, place, depth).GrowPlant(1);
  }

  console.write("\nexit: ");
  char ch = 0;
  console.readchar(ch);
  memory.release(place);
}

}  // namespace

int Arbolith(Console& console, SceneFile& file, Memory& memory) {
  {
    Seed seed;
    Plant plant(file, console, memory);
    Dialogue(console, seed, plant, memory);
  }  // the turtle closes the union and the file, then the seed goes
  return file.complete() ? 0 : 1;
}

int Arbolith(Console& console, const char* filename, Memory& memory) {
  SceneFile file(filename);
  return Arbolith(console, file, memory);
}

}  // namespace arbolith
