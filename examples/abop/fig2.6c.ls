# Fig. 2.6c: a monopodial tree-like structure after Honda's model.
# The Algorithmic Beauty of Plants (Prusinkiewicz and Lindenmayer, 1990),
# chapter 2. Every turn carries its angle, so the file needs no delta; $
# rolls the branch's left side back to the horizontal.
# One transcription of Fig. 2.6c turns by -(a0) in p2; the book has -(a2).
n = 10
#define r1 0.9
#define r2 0.8
#define a0 45
#define a2 45
#define d 137.5
#define wr 0.707
axiom: A(1,10)
p1: A(l,w) : * -> !(w)F(l)[&(a0)B(l*r2,w*wr)]/(d)A(l*r1,w*wr)
p2: B(l,w) : * -> !(w)F(l)[-(a2)$C(l*r2,w*wr)]C(l*r1,w*wr)
p3: C(l,w) : * -> !(w)F(l)[+(a2)$B(l*r2,w*wr)]B(l*r1,w*wr)
