# Fig. 1.24d: a bracketed OL-system, node rewriting (X draws nothing).
# The Algorithmic Beauty of Plants (Prusinkiewicz and Lindenmayer, 1990), p. 25.
n = 7
delta = 20
axiom: X
p1: X -> F[+X]F[-X]+X
p2: F -> FF
