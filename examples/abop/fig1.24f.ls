# Fig. 1.24f: a bracketed OL-system, node rewriting (X draws nothing).
# The Algorithmic Beauty of Plants (Prusinkiewicz and Lindenmayer, 1990), p. 25.
# The book draws it in thin lines of one width: a width scale of 0.08 draws them
# so at this n.
n = 5
delta = 22.5
width scale: 0.08
axiom: X
p1: X -> F-[[X]+X]+F[+FX]-X
p2: F -> FF
