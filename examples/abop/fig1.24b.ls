# Fig. 1.24b: a bracketed OL-system, edge rewriting.
# The Algorithmic Beauty of Plants (Prusinkiewicz and Lindenmayer, 1990), p. 25.
# The book draws it in thin lines of one width: a width scale of 0.08 draws them
# so at this n.
n = 5
delta = 20
width scale: 0.08
axiom: F
p1: F -> F[+F]F[-F][F]
