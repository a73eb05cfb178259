#include "driver/interpreter.h"

namespace arbolith {

bool Interpreter::reserve() {
  return depth_ < 1 || cursors_.reserve(static_cast<std::size_t>(depth_));
}

void Interpreter::act(char command) {
  switch (command) {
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
    default:
      echo_.write("Error!!!\n");
      echo_.put(command);
      return;
  }
}

void Interpreter::GrowPlant(int deep) {
  // The levels are walked with a stack of parked cursors rather than by
  // native recursion, so that a depth of 32767 cannot exhaust the call
  // stack. Each level reads the seed from its first character and runs its
  // loop body at least once, even for the empty text.
  //
  // Most commands echo as their own character once carried out, so their
  // echo is the seed's text itself: it is owed from echo_from and sent in
  // one copy whenever something else must reach the console first.
  const int top = deep;
  const char* const text = seed_.text();
  const int length = seed_.length();
  int pos = 0;
  // Invariant: echo_from <= pos + 1, and the characters of text from
  // echo_from up to pos are carried out and not yet echoed.
  int echo_from = 0;
  for (;;) {
    const char command = text[pos];
    switch (command) {
      case 'd':
        if (deep < depth_) {
          if (pos > echo_from) {
            echo_.write(text + echo_from, static_cast<std::size_t>(pos - echo_from));
          }
          cursors_.push(static_cast<std::uint16_t>(pos));  // reserved: cannot fail
          ++deep;
          pos = 0;
          echo_from = 0;
          continue;
        }
        turtle_.draw();
        // The only cost per segment: a counter and a test.
        if ((++drawn_ & (GrowthWatch::kEvery - 1)) == 0 && watch_ != nullptr) {
          echo_.write(text + echo_from, static_cast<std::size_t>(pos + 1 - echo_from));
          echo_from = pos + 1;
          stopped_ = !watch_->proceed(drawn_);
          if (stopped_) {
            seed_.seek(pos);
            return;
          }
        }
        break;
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
        if (pos > echo_from) {
          echo_.write(text + echo_from, static_cast<std::size_t>(pos - echo_from));
        }
        seed_.seek(pos);
        act(command);
        pos = seed_.position();
        echo_from = pos + 1;
        break;
    }
    ++pos;
    // A level ends once its cursor reaches the end; the "d" that expanded it
    // is echoed only then, after the whole deeper echo.
    while (pos >= length) {
      if (echo_from < pos) echo_.write(text + echo_from, static_cast<std::size_t>(pos - echo_from));
      if (deep == top) {
        seed_.seek(pos);
        return;
      }
      --deep;
      echo_from = cursors_.pop();
      pos = echo_from + 1;
    }
  }
}

}  // namespace arbolith
