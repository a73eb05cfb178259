# Fig. 1.24e: a bracketed OL-system, node rewriting (X draws nothing).
# The Algorithmic Beauty of Plants (Prusinkiewicz and Lindenmayer, 1990), p. 25.
n = 7
delta = 25.7
axiom: X
p1: X -> F[+X][-X]FX
p2: F -> FF
