// Text gathered and written to a file descriptor in pieces of about 64 KiB,
// so that the peer pays for its lines, not for a system call per line.

const PIECE = 65536; // characters gathered before a write

export class Sink {
  constructor(fs, fd) {
    this.fs = fs;
    this.fd = fd;
    this.pending = '';
  }

  write(text) {
    this.pending += text;
    if (this.pending.length >= PIECE) this.flush();
  }

  flush() {
    if (this.pending.length === 0) return;
    // latin1 keeps the byte 0 and every other seed character one byte.
    const bytes = Buffer.from(this.pending, 'latin1');
    let done = 0;
    while (done < bytes.length) done += this.fs.writeSync(this.fd, bytes, done);
    this.pending = '';
  }
}
