# Fig. 1.24e: a bracketed OL-system, node rewriting (X draws nothing).
# The Algorithmic Beauty of Plants (Prusinkiewicz and Lindenmayer, 1990), p. 25.
# The book draws it in thin lines of one width: a width scale of 0.16 draws them
# so at this n.
n = 7
delta = 25.7
width scale: 0.16
axiom: X
p1: X -> F[+X][-X]FX
p2: F -> FF
