// The book's 3-D turtle: the frame of heading, left and up, turned by the
// modules of an L-system word as The Algorithmic Beauty of Plants turns it,
// drawing segments, polygons and colours. It draws into a SegmentSink and
// a ShapeSink and does no I/O of its own.
//
// Every value is a double formed by IEEE + - * / and sqrt alone, with the
// program's own sine and cosine, so that a word draws the same bits on
// every target; a segment's ends and radius are rounded to float once,
// where they are handed on.
#ifndef ARBOLITH_MODEL_BOOK_TURTLE_H
#define ARBOLITH_MODEL_BOOK_TURTLE_H

#include <cstddef>
#include <cstdint>

#include "model/module.h"
#include "model/shape_sink.h"
#include "model/stack.h"
#include "model/turtle.h"
#include "platform/memory.h"

namespace arbolith {

struct BookTurtleSettings {
  bool has_delta = false;  // a file without delta: a turn needs its parameter
  double delta = 0;        // degrees: the turn of + - & ^ \ / without a parameter
  bool has_tropism = false;
  double tropism[3] = {};  // T as written (not normalised)
  double elasticity = 0;   // e
  // The width before the first "!(w)", and what "!" without a parameter
  // takes off it: the book's first width in Fig. 2.6 and 2.7, so that a
  // plant that never sets its width (Fig. 1.25) starts as those do and
  // keeps a width through nine levels of "!".
  double width = 10;
  double width_step = 1;
  // A segment's radius is half its width times this: chosen so that the
  // book's trees of Fig. 2.6 and 2.7, whose first segment is 1 long and 10
  // wide, look as the book draws them (the book's widths are a line's on
  // its page, not in the turtle's units). The trees of Fig. 2.8 give their
  // widths in the turtle's units, and look as the book draws them with 1.
  double width_scale = kBookWidthScale;
  static constexpr double kBookWidthScale = 0.02;
};

struct Vector3 {
  double x;
  double y;  // the up axis
  double z;
};

// What a "[" saves and its "]" brings back.
struct BookTurtleState {
  Vector3 position;  // turtle units
  Vector3 heading;   // H: the way F goes
  Vector3 left;      // L
  Vector3 up;        // U
  double width;      // turtle units before the scale; never lowered below 0 by "!"
  std::uint32_t colour;  // below kColours
};

// On lines of its own: drawing on a thread of its own (model/module_stream.h),
// it writes its state at every module, and the walk's objects lie beside it.
class alignas(64) BookTurtle final : public ModuleSink {
 public:
  // At the origin with H = +y, L = -x, U = +z, the settings' width and
  // colour 0. shapes may be null: polygons and colours are then dropped.
  BookTurtle(const BookTurtleSettings& settings, SegmentSink& segments,
             ShapeSink* shapes = nullptr, Memory& memory = HeapMemory());
  BookTurtle(const BookTurtle&) = delete;
  BookTurtle& operator=(const BookTurtle&) = delete;

  // The letters the turtle carries out: F f + - & ^ \ / | $ [ ] ! ' { } .
  // Every other module leaves the turtle and its sinks as they were.
  static constexpr bool Reads(char letter) {
    switch (letter) {
      case 'F': case 'f': case '+': case '-': case '&': case '^': case '\\': case '/':
      case '|': case '$': case '[': case ']': case '!': case '\'': case '{': case '}':
      case '.':
        return true;
      default:
        return false;
    }
  }

  // Carries the module out; nothing once Starved(). Of a module it reads
  // the letter and, when it carries any, the first parameter alone.
  void PutModule(const Module& module) override;
  // The same for modules without parameters, in one loop.
  void PutLetters(const char* letters, std::size_t n) override;

  // True once a "[" or "{" was refused the memory to keep its state: the
  // segments drawn until then are the plant's own, the rest would not be,
  // so nothing more is drawn. The walk should stop.
  bool Starved() const { return starved_; }

  const BookTurtleState& State() const { return state_; }
  std::size_t Level() const { return saved_.Size(); }     // open "["
  std::size_t Polygons() const { return open_.Size(); }  // open "{"
  std::uint64_t Drawn() const { return drawn_; }         // segments so far
  // The open "[" and "{" the stacks hold before the next one must grow
  // them, which asks the memory for more.
  std::size_t LevelRoom() const { return saved_.Room(); }
  std::size_t PolygonRoom() const { return open_.Room(); }

 private:
  // A polygon being drawn: its triangles are a fan from the first vertex,
  // each handed on once its last corner is known, so that a polygon of any
  // size needs these alone.
  struct OpenPolygon {
    Point first;  // its first vertex
    Point last;   // its latest vertex
  };

  // A module: its letter, and p (its first parameter) when has.
  void Carry(char letter, bool has, double p);
  // The sines and cosines of the angles turned lately, by the angle's
  // bits: a word turns by a few angles (delta, the constants of its
  // productions) again and again, and each costs the reduction and the
  // series of numeric/trig.h once.
  struct Angles {
    static constexpr unsigned kBits = 4;
    struct Entry {
      std::uint64_t bits = 0;  // of the angle in degrees
      bool used = false;
      double sin = 0;
      double cos = 0;
    };
    Entry entries[1u << kBits];
    const Entry& Of(double degrees);
  };

  // By the angle whose sine and cosine are given.
  void Turn(const Angles::Entry& a);   // + and -: about U
  void Pitch(const Angles::Entry& a);  // & and ^: about L
  void Roll(const Angles::Entry& a);   // \ and /: about H
  void Horizontal();                   // $
  void Tropism();
  void Forward(double length, bool draw);
  void Vertex();  // the position, to the innermost open polygon
  void Save();
  void Restore();
  void SetColour(std::uint32_t colour);
  // Tells shapes_ the colour, when it is not the one it was told last.
  void ShowColour();

  BookTurtleSettings settings_;
  Angles angles_;
  // delta's and -delta's, as angles_ gave them: the turns of a module
  // without a parameter, the most common, need no look-up.
  Angles::Entry delta_;
  Angles::Entry minus_delta_;
  BookTurtleState state_;
  SegmentSink& segments_;
  ShapeSink* shapes_;
  Stack<BookTurtleState> saved_;  // one per open "["
  Stack<OpenPolygon> open_;       // one per open "{", the innermost on top
  std::uint32_t shown_colour_ = 0;  // the colour shapes_ was last told
  std::uint64_t drawn_ = 0;
  bool starved_ = false;
};

}  // namespace arbolith

#endif
