#include "model/module_stream.h"

#include <cstring>

namespace arbolith {
namespace {

constexpr unsigned char kHasParameter = 0x80;

// What the stream does with a letter's byte.
enum Kind : unsigned char {
  kDropped,  // the turtle does nothing with it
  kPlain,    // crosses as it is
  kOpens,    // "[" or "{": counted, and may grow a stack
  kCloses,   // "]" or "}": counted, and crosses
};

struct Kinds {
  Kind of[256];
  constexpr Kinds() : of() {
    for (unsigned c = 0; c < 256; ++c) {
      const char letter = static_cast<char>(c);
      of[c] = !BookTurtle::Reads(letter)       ? kDropped
              : letter == '[' || letter == '{' ? kOpens
              : letter == ']' || letter == '}' ? kCloses
                                               : kPlain;
    }
  }
};
constexpr Kinds kKinds;

Kind KindOf(char letter) { return kKinds.of[static_cast<unsigned char>(letter)]; }

// The same for any sink; the drawing's thread calls it on the turtle
// itself, whose calls then need no table.
template <class Sink>
void Take(const char* bytes, std::size_t n, Sink& sink) {
  const char* const end = bytes + n;
  while (bytes != end) {
    const char* const run = bytes;
    while (bytes != end && (static_cast<unsigned char>(*bytes) & kHasParameter) == 0) ++bytes;
    if (bytes != run) sink.PutLetters(run, static_cast<std::size_t>(bytes - run));
    if (bytes == end) return;
    Module m;
    m.letter = static_cast<char>(static_cast<unsigned char>(*bytes) & ~kHasParameter);
    m.count = 1;
    std::memcpy(&m.parameters[0], bytes + 1, sizeof(double));
    bytes += kMostModuleBytes;
    sink.PutModule(m);
  }
}

}  // namespace

char* PutModuleBytes(char* out, const Module& m) {
  if (m.count == 0) {
    *out = m.letter;
    return out + 1;
  }
  *out = static_cast<char>(static_cast<unsigned char>(m.letter) | kHasParameter);
  std::memcpy(out + 1, &m.parameters[0], sizeof(double));
  return out + kMostModuleBytes;
}

void TakeModuleBytes(const char* bytes, std::size_t n, ModuleSink& sink) { Take(bytes, n, sink); }

BookTurtleThread::BookTurtleThread(BookTurtle& turtle, Memory& memory, std::size_t room)
    : turtle_(turtle),
      room_(room < kMostModuleBytes ? kMostModuleBytes : room),
      levels_(turtle.Level()),
      polygons_(turtle.Polygons()),
      level_room_(turtle.LevelRoom()),
      polygon_room_(turtle.PolygonRoom()),
      starved_(turtle.Starved()) {
  crew_ = Crew::Start(1, kBuffers, room_, memory, Draw, this, "arbolith-draw");
  if (!crew_.Started()) return;
  buffer_ = crew_.Take();
  at_ = buffer_;
}

void BookTurtleThread::Draw(void* drawing, unsigned, char* bytes, std::size_t n, Crew::Turn&) {
  Take(bytes, n, static_cast<BookTurtleThread*>(drawing)->turtle_);
}

void BookTurtleThread::PutModule(const Module& module) {
  if (starved_) return;
  const Kind kind = KindOf(module.letter);
  if (kind == kDropped) return;
  if (room_ - static_cast<std::size_t>(at_ - buffer_) < kMostModuleBytes) HandOver();
  if (kind == kOpens) {
    // Its parameters mean nothing to the turtle.
    Open(module.letter);
    return;
  }
  if (kind == kCloses) {
    std::size_t& open = module.letter == ']' ? levels_ : polygons_;
    if (open > 0) --open;
  }
  at_ = PutModuleBytes(at_, module);
}

void BookTurtleThread::PutLetters(const char* letters, std::size_t n) {
  const char* const end = letters + n;
  while (letters != end && !starved_) {
    const std::size_t left = room_ - static_cast<std::size_t>(at_ - buffer_);
    if (left == 0) {
      HandOver();
      continue;
    }
    // As many letters as the buffer surely holds, a byte each at most; a
    // "[" that drains starts a new buffer, which holds the rest as well.
    const std::size_t most = static_cast<std::size_t>(end - letters);
    const char* const stop = letters + (left < most ? left : most);
    char* at = at_;
    for (; letters != stop; ++letters) {
      const char c = *letters;
      const Kind kind = KindOf(c);
      if (kind == kPlain) {
        *at++ = c;
      } else if (kind == kCloses) {
        std::size_t& open = c == ']' ? levels_ : polygons_;
        if (open > 0) --open;
        *at++ = c;
      } else if (kind == kOpens) {
        at_ = at;
        if (!Open(c)) return;
        at = at_;
      }
    }
    at_ = at;
  }
}

bool BookTurtleThread::Open(char letter) {
  const bool level = letter == '[';
  std::size_t& open = level ? levels_ : polygons_;
  std::size_t& room = level ? level_room_ : polygon_room_;
  if (open < room) {
    *at_++ = letter;
    ++open;
    return true;
  }
  // The turtle's push grows the stack: here, with the drawing idle, so
  // that the memory is asked in the module's turn and from this thread.
  Drain();
  Module m;
  m.letter = letter;
  turtle_.PutModule(m);
  if (turtle_.Starved()) {
    starved_ = true;
    return false;
  }
  ++open;
  room = level ? turtle_.LevelRoom() : turtle_.PolygonRoom();
  return true;
}

void BookTurtleThread::HandOver() {
  if (at_ != buffer_) {
    crew_.Give(buffer_, static_cast<std::size_t>(at_ - buffer_));
    buffer_ = spares_ > 0 ? spare_[--spares_] : crew_.Take();
  }
  at_ = buffer_;
}

void BookTurtleThread::Drain() {
  if (at_ != buffer_) {
    crew_.Give(buffer_, static_cast<std::size_t>(at_ - buffer_));
    buffer_ = nullptr;
  }
  // The thread hands a buffer back only once its work is done, under the
  // crew's lock: holding them all, this side sees all the turtle did.
  for (int held = spares_ + (buffer_ != nullptr ? 1 : 0); held < kBuffers; ++held) {
    spare_[spares_++] = crew_.Take();
  }
  if (buffer_ == nullptr) buffer_ = spare_[--spares_];
  at_ = buffer_;
}

void BookTurtleThread::Finish() {
  if (!crew_.Started()) return;
  if (at_ != buffer_) crew_.Give(buffer_, static_cast<std::size_t>(at_ - buffer_));
  crew_.Finish();  // frees every buffer, the held ones too
  buffer_ = at_ = nullptr;
  spares_ = 0;
}

}  // namespace arbolith
