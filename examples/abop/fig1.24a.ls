# Fig. 1.24a: a bracketed OL-system, edge rewriting.
# The Algorithmic Beauty of Plants (Prusinkiewicz and Lindenmayer, 1990), p. 25.
# Some transcriptions turn by 360/14 = 25.714 degrees; the book prints 25.7.
n = 5
delta = 25.7
axiom: F
p1: F -> F[+F]F[-F]F
