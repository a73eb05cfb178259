// The page's bounds, in segments.

// A plant above this is refused before growing, and a Plant.inc above it
// is not opened: its scene file alone (about 96 bytes a segment) is then
// some 400 MB, held by the tab until it is downloaded.
export const GROW_BOUND = 4194304;

// The view shows at most this many cylinders (28 bytes of segment each,
// and their slices drawn over a few seconds in software). Above it, the
// file is whole and the view says how much of it it shows.
export const VIEW_BOUND = 1048576;

// The .glb and .obj are offered up to this many segments, the whole plant
// each time, never a part: above it they are refused, and the message says
// so (at six sides the .obj alone would be some 1.3 GB and the .glb 600 MB,
// held by the tab). The console program writes them at any size.
export const EXPORT_BOUND = 1048576;

// The longest address the page writes, in characters: Firefox opens no
// longer link, Chromium none past twice this. An L-system's text whose
// address would be longer gets none: a link that cannot be opened is no
// link to the plant.
export const LINK_BOUND = 1048576;
