// The book turtle on a thread of its own, fed by the walk of a word on the
// caller's: the walk and the echo on one processor, the end points and
// the writers' records on another.
//
// What crosses is a compact stream of the modules the turtle carries out
// (BookTurtle::Reads), in the word's order, and nothing else: a module
// without parameters is its letter's byte, so that a run of letters
// crosses as a run of bytes; one with parameters is its letter's byte with
// the top bit set, then the bits of its first parameter, the only one the
// turtle reads. The turtle's letters are all below 0x80.
//
// The same segments and shapes reach the sinks as from the turtle fed on
// one thread, and the turtle starves at the same module: the stream counts
// the open "[" and "{", and the one that would grow a stack (the only
// module that asks the memory for anything) is carried out here, on the
// walk's thread, once the drawing has carried out everything before it.
// So the memory is asked in the same order as on one thread, never from
// two at once, and Starved() is known at once, where the walk asks it.
#ifndef ARBOLITH_MODEL_MODULE_STREAM_H
#define ARBOLITH_MODEL_MODULE_STREAM_H

#include <cstddef>

#include "model/book_turtle.h"
#include "model/module.h"
#include "platform/crew.h"
#include "platform/memory.h"

namespace arbolith {

// The most bytes one module takes in the stream.
constexpr std::size_t kMostModuleBytes = 1 + sizeof(double);

// The module's bytes at out, which has room for kMostModuleBytes; returns
// their end. Precondition: BookTurtle::Reads(m.letter).
char* PutModuleBytes(char* out, const Module& m);

// The modules of bytes[0, n), whole ones, to sink in their order: each
// run of letters in one PutLetters, each module with a parameter in a
// PutModule with that one.
void TakeModuleBytes(const char* bytes, std::size_t n, ModuleSink& sink);

// On lines of its own, written by the walk's thread at every module, beside
// the turtle the other thread writes.
class alignas(64) BookTurtleThread final : public ModuleSink {
 public:
  // A stream's buffer: a hand-over may wake the drawing's thread, which
  // costs far more than the bytes it carries, so few are wanted; three of
  // them are what the stream adds to the run's memory.
  static constexpr std::size_t kRoom = 256 * 1024;
  static constexpr int kBuffers = 3;

  // Starts the thread that feeds turtle, with buffers of room bytes (at
  // least kMostModuleBytes) from memory. Ready() is false when a buffer or
  // the thread was refused: the caller then feeds the turtle itself. From
  // here until Finish() only this object touches the turtle.
  BookTurtleThread(BookTurtle& turtle, Memory& memory, std::size_t room = kRoom);
  ~BookTurtleThread() { Finish(); }
  BookTurtleThread(const BookTurtleThread&) = delete;
  BookTurtleThread& operator=(const BookTurtleThread&) = delete;

  bool Ready() const { return crew_.Started(); }

  // On the walk's thread, in the word's order. Precondition: Ready().
  void PutModule(const Module& module) override;
  void PutLetters(const char* letters, std::size_t n) override;

  // The turtle's Starved(), known on the walk's thread as soon as the
  // module that starved it was put.
  bool Starved() const { return starved_; }

  // Hands the rest over, waits for the turtle to carry it out and ends the
  // thread; the turtle is the caller's again.
  void Finish();

 private:
  static void Draw(void* drawing, unsigned worker, char* bytes, std::size_t n, Crew::Turn& turn);

  // A "[" or "{": counted, and carried out here when it grows a stack.
  // False once the turtle starved.
  bool Open(char letter);
  // The buffer being filled, to the thread, and the next one.
  void HandOver();
  // Waits until the thread has carried out everything handed over: once
  // this side holds every buffer, none is waiting or being worked.
  void Drain();

  BookTurtle& turtle_;
  Crew crew_;                   // of one, the drawing's thread; not started once finished
  std::size_t room_;            // bytes of a buffer
  char* buffer_ = nullptr;      // being filled
  char* at_ = nullptr;          // its end so far
  char* spare_[kBuffers] = {};  // held by this side, empty
  int spares_ = 0;
  // The stacks as the turtle will hold them once it has carried out
  // everything put: open "[" and "{", and the room of each, as the turtle
  // last had them with this side alone touching it.
  std::size_t levels_ = 0;
  std::size_t polygons_ = 0;
  std::size_t level_room_;
  std::size_t polygon_room_;
  bool starved_ = false;
};

}  // namespace arbolith

#endif
