#include "driver/interpreter.h"

namespace arbolith {

bool Interpreter::reserve() {
  return depth_ < 1 || cursors_.reserve(static_cast<std::size_t>(depth_));
}

void Interpreter::act(char command) {
  switch (command) {
    case 'd':
      turtle_.draw();
      echo_.put('d');
      // The only cost per segment: a counter and a test.
      if ((++drawn_ & (GrowthWatch::kEvery - 1)) == 0 && watch_ != nullptr) {
        stopped_ = !watch_->proceed(drawn_);
      }
      return;
    case 'L':
    case 'R':
    case 'X':
    case 'Y': {
      // The next character is the argument, whatever it is; at the seed's
      // end that is the terminator, which gives -48.
      seed_.step();
      const char argument = seed_.command();
      const float v = static_cast<float>(static_cast<signed char>(argument) - '0');
      if (command == 'L') turtle_.modlength(v);
      if (command == 'R') turtle_.modradius(v);
      if (command == 'X') turtle_.modxzang(v);
      if (command == 'Y') turtle_.modyzang(v);
      echo_.put(command);
      echo_.put(argument);
      return;
    }
    case 'i':
      turtle_.in();
      break;
    case 'o':
      turtle_.out();
      break;
    case 'l':
      turtle_.left();
      break;
    case 'r':
      turtle_.right();
      break;
    case '[':
      turtle_.pushstats();
      break;
    case ']':
      turtle_.popstats();
      break;
    default:
      echo_.write("Error!!!\n");
      break;
  }
  echo_.put(command);
}

void Interpreter::GrowPlant(int deep) {
  // The levels are walked with a stack of parked cursors rather than by
  // native recursion, so that a depth of 32767 cannot exhaust the call
  // stack. Each level reads the seed from its first character and runs its
  // loop body at least once, even for the empty text.
  const int top = deep;
  seed_.seek(0);
  for (;;) {
    const char command = seed_.command();
    if (command == 'd' && deep < depth_) {
      cursors_.push(static_cast<std::uint16_t>(seed_.position()));  // reserved: cannot fail
      ++deep;
      seed_.seek(0);
      continue;
    }
    act(command);
    if (stopped_) return;
    seed_.step();
    // A level ends once its cursor reaches the end; the "d" that expanded it
    // is echoed only then, after the whole deeper echo.
    while (seed_.position() >= seed_.length()) {
      if (deep == top) return;
      --deep;
      seed_.seek(cursors_.pop());
      echo_.put('d');
      seed_.step();
    }
  }
}

}  // namespace arbolith
