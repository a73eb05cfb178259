// The page's growth of an L-system: the editor's text, n and random seed
// read as the console reads "arbolith -l FILE -d N --random-seed S", and
// grown through the same walk and turtle (driver/grower/lsystem_growth.h)
// into the bytes the console writes, with the echo and the view's
// segments as for a seed (web/growth_page.h).
#ifndef ARBOLITH_WEB_LSYSTEM_PAGE_H
#define ARBOLITH_WEB_LSYSTEM_PAGE_H

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "driver/grower/lsystem.h"
#include "driver/grower/lsystem_forecast.h"
#include "platform/bytes.h"
#include "web/growth_page.h"

namespace arbolith {

struct LSystemRequest {
  std::unique_ptr<LSystem> system;  // as read
  int steps = 0;                    // n: the field's, else the file's
  std::uint64_t random_seed = 0;    // the field's, else the console's default
  WordForecast forecast;            // of the word of step n
};

// Why a request is refused: the console's words, and for a text it
// refuses, where in it.
struct LSystemRefusal {
  int line = 0;    // from 1; 0 when the refusal is of a field, not of the text
  int column = 0;  // from 1
  std::string message;
};

// text: the editor's bytes (UTF-8); steps: n as typed, empty for the
// file's own; random_seed: as typed, empty for the console's default.
// False with *refusal set when the console would refuse the same file and
// values.
bool ReadLSystemRequest(const std::string& text, const std::string& steps,
                        const std::string& random_seed, LSystemRequest* out,
                        LSystemRefusal* refusal);

// As GrowForPage, for a request read: Plant.inc, with its palette and
// polygons, into file, the word of step n into the echo.
PageGrowth GrowLSystemForPage(const LSystemRequest& request, ByteSink& file, std::size_t keep,
                              std::uint64_t limit, PageWatch* watch);

// As ExportForPage, for a request read: the bytes of the console's -o.
PageMesh ExportLSystemForPage(const LSystemRequest& request, Format format, ByteSink& file,
                              std::uint64_t limit, PageWatch* watch);

}  // namespace arbolith

#endif
