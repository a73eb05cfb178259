# Fig. 2.7c: a sympodial tree-like structure after Aono and Kunii's model.
# The Algorithmic Beauty of Plants (Prusinkiewicz and Lindenmayer, 1990),
# chapter 2. Every turn carries its angle, so the file needs no delta.
n = 10
#define r1 0.9
#define r2 0.8
#define a1 20
#define a2 50
#define wr 0.707
axiom: A(1,10)
p1: A(l,w) : * -> !(w)F(l)[&(a1)B(l*r1,w*wr)]/(180)[&(a2)B(l*r2,w*wr)]
p2: B(l,w) : * -> !(w)F(l)[+(a1)$B(l*r1,w*wr)][-(a2)$B(l*r2,w*wr)]
