# Fig. 1.26: a plant with flowers, its modules named by words in the book.
# The Algorithmic Beauty of Plants (Prusinkiewicz and Lindenmayer, 1990), p. 27.
# Modules are single letters here:
#   P plant, I internode, S seg, L leaf, K flower, D pedicel, W wedge.
n = 5
delta = 18
axiom: P
p1: P -> I + [P + K] - - / / [- - L] I [+ + L] - [P K] + + P K
p2: I -> F S [/ / & & L] [/ / ^ ^ L] F S
p3: S -> S F S
p4: L -> [' { + f - f f - f + | + f - f f - f }]
p5: K -> [& & & D ' / W / / / / W / / / / W / / / / W / / / / W]
p6: D -> F F
p7: W -> [' ^ F] [{ & & & & - f + f | - f + f }]
