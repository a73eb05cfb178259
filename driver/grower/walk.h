// The one walk of the seed: level by level, every "d" below the depth
// standing for the whole seed one level deeper, with the echo every
// command owes once carried out. What a command does is the caller's
// Steps, a type whose calls are inlined into the walk, so that the
// interpreter on the turtle, the interpreter feeding a drawing thread and
// the walk ahead on the headings alone are the same walk, and cannot step
// apart (the walk ahead's feed is only of use while it meets the very
// headings the drawing meets).
//
// Steps has:
//   bool Steer(Stretch& s, int pos)  the stretch s starting at pos carried
//                                    out whole; false, doing nothing, when
//                                    it must be walked command by command
//   bool Draw()                      a segment; false to ask Proceed()
//   bool Proceed()                   after a false Draw(), with the echo
//                                    sent up to that "d": false ends the walk
//   void Turn(char command)          i, o, l or r
//   bool Save()                      a "["; false ends the walk before it
//   void Restore()                   a "]"
//   void Modify(char command, char argument)   L, R, X or Y
//   void Echo(const char* text, std::size_t n), void Put(char c),
//   void Write(const char* text)     the echo
#ifndef ARBOLITH_DRIVER_GROWER_WALK_H
#define ARBOLITH_DRIVER_GROWER_WALK_H

#include <cstddef>
#include <cstdint>

#include "driver/grower/seed.h"
#include "driver/grower/steering.h"

namespace arbolith {

// Walks text (length characters, terminated) from level top, expanding
// each "d" below depth; cursors holds one parked position per level below
// top (Push never fails, Pop only what was pushed). stretches: as planned
// for text. Returns the position the walk ended at: past the end when
// whole, else at the "d" or "[" that ended it.
template <class Steps, class Cursors>
int WalkSeed(const char* text, int length, Stretches& stretches, int top, int depth,
             Cursors& cursors, Steps& steps) {
  // Each level reads the seed from its first character and runs its loop
  // body at least once, even for the empty text.
  //
  // Most commands echo as their own character once carried out, so their
  // echo is the seed's text itself: it is owed from echo_from and sent in
  // one copy whenever something else must reach the echo first.
  int deep = top;
  int pos = 0;
  // Invariant: echo_from <= pos + 1, and the characters of text from
  // echo_from up to pos are carried out and not yet echoed.
  int echo_from = 0;
  for (;;) {
    const char command = text[pos];
    Stretch& stretch = stretches[static_cast<std::size_t>(pos)];
    if (stretch.end != 0 && steps.Steer(stretch, pos)) {
      pos = stretch.end - 1;  // its echo is its own text, owed from echo_from
    } else {
      switch (command) {
        case 'd':
          if (deep < depth) {
            if (pos > echo_from)
              steps.Echo(text + echo_from, static_cast<std::size_t>(pos - echo_from));
            cursors.Push(static_cast<std::uint16_t>(pos));
            ++deep;
            pos = 0;
            echo_from = 0;
            continue;
          }
          if (!steps.Draw()) {
            steps.Echo(text + echo_from, static_cast<std::size_t>(pos + 1 - echo_from));
            echo_from = pos + 1;
            if (!steps.Proceed()) return pos;
          }
          break;
        case 'i':
        case 'o':
        case 'l':
        case 'r':
          steps.Turn(command);
          break;
        case '[':
          if (!steps.Save()) {
            // What was carried out is echoed; the "[" was not.
            if (pos > echo_from)
              steps.Echo(text + echo_from, static_cast<std::size_t>(pos - echo_from));
            return pos;
          }
          break;
        case ']':
          steps.Restore();
          break;
        default:
          // An argument inside the seed echoes as itself, after its
          // command: the pair's echo is owed like a turn's.
          if (IsModifier(command) && pos + 1 < length) {
            steps.Modify(command, text[pos + 1]);
            ++pos;
            break;
          }
          if (pos > echo_from)
            steps.Echo(text + echo_from, static_cast<std::size_t>(pos - echo_from));
          if (IsModifier(command)) {
            // At the seed's end the argument is the terminator, which
            // gives -48 and echoes as a zero byte.
            steps.Modify(command, text[pos + 1]);
            steps.Put(command);
            steps.Put(text[pos + 1]);
            ++pos;
          } else {
            steps.Write("Error!!!\n");
            steps.Put(command);
          }
          echo_from = pos + 1;
          break;
      }
    }
    ++pos;
    // A level ends once its cursor reaches the end; the "d" that expanded it
    // is echoed only then, after the whole deeper echo.
    while (pos >= length) {
      if (echo_from < pos) steps.Echo(text + echo_from, static_cast<std::size_t>(pos - echo_from));
      if (deep == top) return pos;
      --deep;
      echo_from = cursors.Pop();
      pos = echo_from + 1;
    }
  }
}

}  // namespace arbolith

#endif
