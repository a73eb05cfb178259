# Fig. 1.24b: a bracketed OL-system, edge rewriting.
# The Algorithmic Beauty of Plants (Prusinkiewicz and Lindenmayer, 1990), p. 25.
n = 5
delta = 20
axiom: F
p1: F -> F[+F]F[-F][F]
