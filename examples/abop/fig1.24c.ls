# Fig. 1.24c: a bracketed OL-system, edge rewriting.
# The Algorithmic Beauty of Plants (Prusinkiewicz and Lindenmayer, 1990), p. 25.
# The book draws it in thin lines of one width: a width scale of 0.08 draws them
# so at this n.
# The book wraps the successor over two lines; it is one production.
n = 4
delta = 22.5
width scale: 0.08
axiom: F
p1: F -> FF-[-F+F+F]+[+F-F-F]
