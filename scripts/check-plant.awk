# Finds the records of a Plant.inc that POV-Ray 3.7 cannot parse: a value
# beyond the float range (its text holds "#"), and a cylinder whose two
# ends are equal, which POV-Ray stops at as a degenerate cylinder. Prints
# one line per finding, at most ten, then a count of the rest.
/^   cylinder \{ </ {
  line = $0
  sub(/\r$/, "", line)
  body = line
  sub(/^   cylinder \{ </, "", body)
  n = split(body, v, />,<|>, |,|}/)
  why = ""
  for (i = 1; i <= 7; i++) {
    if (index(v[i], "#") > 0) {
      why = "the value " v[i] " lies beyond the float range; POV-Ray cannot read it"
      break
    }
  }
  # Compared as numbers: "-0.000000" and "0.000000" are the same point.
  if (why == "" && v[1] + 0 == v[4] + 0 && v[2] + 0 == v[5] + 0 && v[3] + 0 == v[6] + 0) {
    why = "both ends are <" v[1] "," v[2] "," v[3] ">; POV-Ray 3.7 stops at a cylinder of zero length"
  }
  if (why != "") {
    found++
    if (found <= 10) printf "%s line %d: %s\n", FILENAME, FNR, why
  }
}
END {
  if (found > 10) printf "... and %d more such records\n", found - 10
}
