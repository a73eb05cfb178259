# Fig. 2.8c: a tree with ternary branching, bent by tropism.
# The Algorithmic Beauty of Plants (Prusinkiewicz and Lindenmayer, 1990),
# chapter 2. Every turn carries its angle, so the file needs no delta; the
# tropism line gives T and e, the turn after each F towards T.
# Some transcriptions give T as (0, 0, -1) for a frame whose up is +z;
# this file keeps the book's frame, up +y, and its T.
n = 8
#define d1 112.5
#define d2 157.5
#define a 22.5
#define lr 1.79
#define vr 1.732
tropism: -0.02, -1, 0, 0.27
axiom: !(1)F(200)/(45)A
p1: A : * -> !(vr)F(50)[&(a)F(50)A]/(d1)[&(a)F(50)A]/(d2)[&(a)F(50)A]
p2: F(l) : * -> F(l*lr)
p3: !(w) : * -> !(w*vr)
