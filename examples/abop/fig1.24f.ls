# Fig. 1.24f: a bracketed OL-system, node rewriting (X draws nothing).
# The Algorithmic Beauty of Plants (Prusinkiewicz and Lindenmayer, 1990), p. 25.
n = 5
delta = 22.5
axiom: X
p1: X -> F-[[X]+X]+F[+FX]-X
p2: F -> FF
