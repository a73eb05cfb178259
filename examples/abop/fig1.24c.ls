# Fig. 1.24c: a bracketed OL-system, edge rewriting.
# The Algorithmic Beauty of Plants (Prusinkiewicz and Lindenmayer, 1990), p. 25.
# The book wraps the successor over two lines; it is one production.
n = 4
delta = 22.5
axiom: F
p1: F -> FF-[-F+F+F]+[+F-F-F]
