# Fig. 1.27: stochastic branching structures; each plant of the figure is
# another --random-seed.
# The Algorithmic Beauty of Plants (Prusinkiewicz and Lindenmayer, 1990), p. 28.
# The book prints no angle with this figure: 22.5 degrees is this file's
# choice, the angle of Fig. 1.24c whose branching it resembles.
n = 5
delta = 22.5
axiom: F
p1: F (0.33) -> F[+F]F[-F]F
p2: F (0.33) -> F[+F]F
p3: F (0.34) -> F[-F]F
