# Fig. 1.28: one plant of the flower field, a stochastic Fig. 1.26 whose
# seg grows at random; each plant of the field is another --random-seed.
# The Algorithmic Beauty of Plants (Prusinkiewicz and Lindenmayer, 1990), p. 29.
# Modules are single letters here:
#   P plant, I internode, S seg, L leaf, K flower, D pedicel, W wedge.
# One transcription gives seg the probabilities 0.1, 0.7 and 0.2; the
# book's are 0.33, 0.33 and 0.34.
n = 5
delta = 18
axiom: P
p1: P -> I + [P + K] - - / / [- - L] I [+ + L] - [P K] + + P K
p2: I -> F S [/ / & & L] [/ / ^ ^ L] F S
p3: S (0.33) -> S [/ / & & L] [/ / ^ ^ L] F S
p4: S (0.33) -> S F S
p5: S (0.34) -> S
p6: L -> [' { + f - f f - f + | + f - f f - f }]
p7: K -> [& & & D ' / W / / / / W / / / / W / / / / W / / / / W]
p8: D -> F F
p9: W -> [' ^ F] [{ & & & & - f + f | - f + f }]
