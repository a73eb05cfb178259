// Where the grower's echo goes: a buffer of the face's, filled here with
// inline appends (the interpreter echoes every command it carries out, so
// a call per character would show) and handed to the face when full or
// flushed. The console sends it to standard output, the page keeps it.
#ifndef ARBOLITH_DRIVER_GROWER_ECHO_H
#define ARBOLITH_DRIVER_GROWER_ECHO_H

#include <cstddef>
#include <cstring>

namespace arbolith {

class Echo {
 public:
  static constexpr std::size_t kRoom = 1 << 16;  // bytes of echo held before they are sent

  Echo(const Echo&) = delete;
  Echo& operator=(const Echo&) = delete;

  // The caller guarantees the buffer given to the constructor is not null.
  void Put(char c) {
    if (used_ == kRoom) Flush();
    buffer_[used_++] = c;
  }
  void Write(const char* text);
  // n bytes, zeros included; flushes where n calls of Put would.
  void Write(const char* text, std::size_t n) {
    if (n <= kRoom - used_) {
      std::memcpy(buffer_ + used_, text, n);
      used_ += n;
    } else {
      Spill(text, n);
    }
  }
  // Hands what is buffered to the face.
  void Flush() {
    if (used_ > 0) Send(buffer_, used_);
    used_ = 0;
  }

 protected:
  // buffer: kRoom bytes that outlive the echo, or null when the face has
  // none (then nothing may be written).
  explicit Echo(char* buffer) : buffer_(buffer) {}
  ~Echo() = default;

  // Takes n buffered bytes (n > 0); they are overwritten once it returns.
  virtual void Send(const char* bytes, std::size_t n) = 0;

 private:
  void Spill(const char* text, std::size_t n);  // write past the buffer's end

  char* buffer_;
  std::size_t used_ = 0;  // bytes in buffer_
};

}  // namespace arbolith

#endif
