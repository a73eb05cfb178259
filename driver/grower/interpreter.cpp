#include "driver/grower/interpreter.h"


namespace arbolith {
bool Interpreter::Steer(int pos) {
  Stretch& s = stretches_[static_cast<std::size_t>(pos)];
  if (!turtle_.CanSave(s.nesting)) return false;
  turtle_.SetHeading(Steered(s, seed_.Text(), pos, turtle_.State().heading, turtle_.XzStep(),
                             turtle_.YzStep()));
  return true;
}

bool Interpreter::Reserve() {
  return depth_ < 1 || cursors_.Reserve(static_cast<std::size_t>(depth_));
}

void Interpreter::Modify(char command, char argument) {
  const float v = static_cast<float>(static_cast<signed char>(argument) - '0');
  if (command == 'L') turtle_.ScaleLength(v);
  if (command == 'R') turtle_.ScaleRadius(v);
  if (command == 'X') turtle_.ScaleXzArc(v);
  if (command == 'Y') turtle_.ScaleYzArc(v);
}

void Interpreter::Act(char command) {
  if (IsModifier(command)) {
    // The next character is the argument, whatever it is; at the seed's
    // end that is the terminator, which gives -48.
    seed_.Step();
    const char argument = seed_.Command();
    Modify(command, argument);
    echo_.Put(command);
    echo_.Put(argument);
    return;
  }
  echo_.Write("Error!!!\n");
  echo_.Put(command);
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
  PlanStretches(seed_, stretches_);
  const char* const text = seed_.Text();
  const int length = seed_.Length();
  int pos = 0;
  // Invariant: echo_from <= pos + 1, and the characters of text from
  // echo_from up to pos are carried out and not yet echoed.
  int echo_from = 0;
  for (;;) {
    const char command = text[pos];
    const Stretch& stretch = stretches_[static_cast<std::size_t>(pos)];
    if (stretch.end != 0 && Steer(pos)) {
      pos = stretch.end - 1;  // its echo is its own text, owed from echo_from
    } else {
      switch (command) {
        case 'd':
          if (deep < depth_) {
            if (pos > echo_from) {
              echo_.Write(text + echo_from, static_cast<std::size_t>(pos - echo_from));
            }
            cursors_.Push(static_cast<std::uint16_t>(pos));  // reserved: cannot fail
            ++deep;
            pos = 0;
            echo_from = 0;
            continue;
          }
          turtle_.Draw();
          // The only cost per segment: a counter and a test.
          if ((++drawn_ & (GrowthWatch::kEvery - 1)) == 0 && watch_ != nullptr) {
            echo_.Write(text + echo_from, static_cast<std::size_t>(pos + 1 - echo_from));
            echo_from = pos + 1;
            stopped_ = !watch_->Proceed(drawn_);
            if (stopped_) {
              seed_.Seek(pos);
              return;
            }
          }
          break;
        case 'i':
        case 'o':
        case 'l':
        case 'r':
          turtle_.Turn(command);
          break;
        case '[':
          if (!turtle_.SaveState()) {
            // Drawing on would draw a different plant: it ends here, with
            // what was carried out echoed.
            if (pos > echo_from) {
              echo_.Write(text + echo_from, static_cast<std::size_t>(pos - echo_from));
            }
            starved_ = true;
            seed_.Seek(pos);
            return;
          }
          break;
        case ']':
          turtle_.RestoreState();
          break;
        default:
          // An argument inside the seed echoes as itself, after its
          // command: the pair's echo is owed like a turn's. The terminator
          // as an argument is left to act.
          if (IsModifier(command) && pos + 1 < length) {
            Modify(command, text[pos + 1]);
            ++pos;
            break;
          }
          if (pos > echo_from) {
            echo_.Write(text + echo_from, static_cast<std::size_t>(pos - echo_from));
          }
          seed_.Seek(pos);
          Act(command);
          pos = seed_.Position();
          echo_from = pos + 1;
          break;
      }
    }
    ++pos;
    // A level ends once its cursor reaches the end; the "d" that expanded it
    // is echoed only then, after the whole deeper echo.
    while (pos >= length) {
      if (echo_from < pos) echo_.Write(text + echo_from, static_cast<std::size_t>(pos - echo_from));
      if (deep == top) {
        seed_.Seek(pos);
        return;
      }
      --deep;
      echo_from = cursors_.Pop();
      pos = echo_from + 1;
    }
  }
}

}  // namespace arbolith
