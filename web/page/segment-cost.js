// What one segment costs the view in a frame, ms, learnt from the frames
// it draws, and so how many segments the next frame may draw.
//
// A frame's measure is the time from its start until the browser hands
// the next one, which it does once the last is drawn; but the drawing may
// lag the script (software WebGL draws in another process, a frame or two
// behind), so that the next frame comes back quickly after much work and a
// later one pays for it. No single frame therefore sets the cost, neither
// a quick one nor a slow one: it is the time of the last few frames over
// the segments they drew, each frame weighing less with every frame drawn
// after it, and a slow one counting as a few times its segments' cost at
// most. A frame of few segments adds few to the sum, and so cannot
// make the cost of many; and every frame counts, however few it drew, so
// that a cost set too high by a slow frame comes down again while the
// frames it allows are small.
//
// Invariant: time >= 0, segments > 0, so cost() is a finite number >= 0.

// The weight a frame keeps for each frame drawn after it.
const KEEP = 0.6;
// The first guess counts as a frame of this many segments: the first
// frames measured outweigh it at once.
const PRIOR = 16384;
// A frame counts as at most this many times what its segments cost at the
// cost learnt before it: one slow frame (a page that was hidden, and so
// given no frames; a collection of garbage; another process) raises the
// cost a step, and a cost that has truly risen is met in a few frames.
const RISE = 4;

export class SegmentCost {
  // guess: the cost of a segment before any frame is measured, ms (> 0).
  constructor(guess) {
    this.time = guess * PRIOR; // ms: the frames' times, weighted
    this.segments = PRIOR; // the same frames' segments, weighted alike
    this.last = 0; // segments in the last frame measured, 0 before any
  }

  // A frame drew `segments` (>= 0) and the next came `ms` after its start.
  // A frame that drew nothing, or a time that is not a number >= 0, says
  // nothing and is passed over.
  learn(ms, segments) {
    if (!(segments > 0) || !(ms >= 0)) return;
    this.time = this.time * KEEP + Math.min(ms, RISE * segments * this.cost());
    this.segments = this.segments * KEEP + segments;
    this.last = segments;
  }

  // ms a segment.
  cost() {
    return this.time / this.segments;
  }

  // How many segments fit a frame of `budget` ms (> 0) at the cost learnt
  // so far, and at most twice the last frame's (or the first guess's
  // frame, after a small one): a cost learnt too low then overruns a
  // frame by at most that frame's work again.
  fits(budget) {
    const fit = Math.max(1, Math.floor(budget / this.cost()));
    return Math.min(fit, Math.max(PRIOR, 2 * this.last));
  }
}
