# Fig. 1.24a: a bracketed OL-system, edge rewriting.
# The Algorithmic Beauty of Plants (Prusinkiewicz and Lindenmayer, 1990), p. 25.
# The book draws it in thin lines of one width: a width scale of 0.12 draws them
# so at this n.
# Some transcriptions turn by 360/14 = 25.714 degrees; the book prints 25.7.
n = 5
delta = 25.7
width scale: 0.12
axiom: F
p1: F -> F[+F]F[-F]F
