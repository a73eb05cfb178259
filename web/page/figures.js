// The book's figures the page offers, from examples/abop/: made by
// node web/make-figures.mjs, held to those files by tests/web/figures.mjs.
export const FIGURES = [
  {
    "name": "Fig. 1.24a",
    "file": "fig1.24a.ls",
    "title": "a bracketed OL-system, edge rewriting.",
    "text": "# Fig. 1.24a: a bracketed OL-system, edge rewriting.\n# The Algorithmic Beauty of Plants (Prusinkiewicz and Lindenmayer, 1990), p. 25.\n# Some transcriptions turn by 360/14 = 25.714 degrees; the book prints 25.7.\nn = 5\ndelta = 25.7\naxiom: F\np1: F -> F[+F]F[-F]F\n"
  },
  {
    "name": "Fig. 1.24b",
    "file": "fig1.24b.ls",
    "title": "a bracketed OL-system, edge rewriting.",
    "text": "# Fig. 1.24b: a bracketed OL-system, edge rewriting.\n# The Algorithmic Beauty of Plants (Prusinkiewicz and Lindenmayer, 1990), p. 25.\nn = 5\ndelta = 20\naxiom: F\np1: F -> F[+F]F[-F][F]\n"
  },
  {
    "name": "Fig. 1.24c",
    "file": "fig1.24c.ls",
    "title": "a bracketed OL-system, edge rewriting.",
    "text": "# Fig. 1.24c: a bracketed OL-system, edge rewriting.\n# The Algorithmic Beauty of Plants (Prusinkiewicz and Lindenmayer, 1990), p. 25.\n# The book wraps the successor over two lines; it is one production.\nn = 4\ndelta = 22.5\naxiom: F\np1: F -> FF-[-F+F+F]+[+F-F-F]\n"
  },
  {
    "name": "Fig. 1.24d",
    "file": "fig1.24d.ls",
    "title": "a bracketed OL-system, node rewriting (X draws nothing).",
    "text": "# Fig. 1.24d: a bracketed OL-system, node rewriting (X draws nothing).\n# The Algorithmic Beauty of Plants (Prusinkiewicz and Lindenmayer, 1990), p. 25.\nn = 7\ndelta = 20\naxiom: X\np1: X -> F[+X]F[-X]+X\np2: F -> FF\n"
  },
  {
    "name": "Fig. 1.24e",
    "file": "fig1.24e.ls",
    "title": "a bracketed OL-system, node rewriting (X draws nothing).",
    "text": "# Fig. 1.24e: a bracketed OL-system, node rewriting (X draws nothing).\n# The Algorithmic Beauty of Plants (Prusinkiewicz and Lindenmayer, 1990), p. 25.\nn = 7\ndelta = 25.7\naxiom: X\np1: X -> F[+X][-X]FX\np2: F -> FF\n"
  },
  {
    "name": "Fig. 1.24f",
    "file": "fig1.24f.ls",
    "title": "a bracketed OL-system, node rewriting (X draws nothing).",
    "text": "# Fig. 1.24f: a bracketed OL-system, node rewriting (X draws nothing).\n# The Algorithmic Beauty of Plants (Prusinkiewicz and Lindenmayer, 1990), p. 25.\nn = 5\ndelta = 22.5\naxiom: X\np1: X -> F-[[X]+X]+F[+FX]-X\np2: F -> FF\n"
  },
  {
    "name": "Fig. 1.25",
    "file": "fig1.25.ls",
    "title": "a three-dimensional bush-like structure.",
    "text": "# Fig. 1.25: a three-dimensional bush-like structure.\n# The Algorithmic Beauty of Plants (Prusinkiewicz and Lindenmayer, 1990), p. 26.\n# ! thins the branches, ' moves to the next colour, { } is a leaf whose\n# corners are the ends of the f moves inside it.\n# Some transcriptions write ' as ; or turn by 22.9 degrees; this file\n# follows the book: ' and 22.5.\nn = 7\ndelta = 22.5\naxiom: A\np1: A -> [&FL!A]/////'[&FL!A]///////'[&FL!A]\np2: F -> S/////F\np3: S -> FL\np4: L -> ['''^^{-f+f+f-|-f+f+f}]\n"
  },
  {
    "name": "Fig. 1.26",
    "file": "fig1.26.ls",
    "title": "a plant with flowers, its modules named by words in the book.",
    "text": "# Fig. 1.26: a plant with flowers, its modules named by words in the book.\n# The Algorithmic Beauty of Plants (Prusinkiewicz and Lindenmayer, 1990), p. 27.\n# Modules are single letters here:\n#   P plant, I internode, S seg, L leaf, K flower, D pedicel, W wedge.\nn = 5\ndelta = 18\naxiom: P\np1: P -> I + [P + K] - - / / [- - L] I [+ + L] - [P K] + + P K\np2: I -> F S [/ / & & L] [/ / ^ ^ L] F S\np3: S -> S F S\np4: L -> [' { + f - f f - f + | + f - f f - f }]\np5: K -> [& & & D ' / W / / / / W / / / / W / / / / W / / / / W]\np6: D -> F F\np7: W -> [' ^ F] [{ & & & & - f + f | - f + f }]\n"
  },
  {
    "name": "Fig. 1.27",
    "file": "fig1.27.ls",
    "title": "stochastic branching structures; each plant of the figure is",
    "text": "# Fig. 1.27: stochastic branching structures; each plant of the figure is\n# another --random-seed.\n# The Algorithmic Beauty of Plants (Prusinkiewicz and Lindenmayer, 1990), p. 28.\n# The book prints no angle with this figure: 22.5 degrees is this file's\n# choice, the angle of Fig. 1.24c whose branching it resembles.\nn = 5\ndelta = 22.5\naxiom: F\np1: F (0.33) -> F[+F]F[-F]F\np2: F (0.33) -> F[+F]F\np3: F (0.34) -> F[-F]F\n"
  },
  {
    "name": "Fig. 1.28",
    "file": "fig1.28.ls",
    "title": "one plant of the flower field, a stochastic Fig. 1.26 whose",
    "text": "# Fig. 1.28: one plant of the flower field, a stochastic Fig. 1.26 whose\n# seg grows at random; each plant of the field is another --random-seed.\n# The Algorithmic Beauty of Plants (Prusinkiewicz and Lindenmayer, 1990), p. 29.\n# Modules are single letters here:\n#   P plant, I internode, S seg, L leaf, K flower, D pedicel, W wedge.\n# One transcription gives seg the probabilities 0.1, 0.7 and 0.2; the\n# book's are 0.33, 0.33 and 0.34.\nn = 5\ndelta = 18\naxiom: P\np1: P -> I + [P + K] - - / / [- - L] I [+ + L] - [P K] + + P K\np2: I -> F S [/ / & & L] [/ / ^ ^ L] F S\np3: S (0.33) -> S [/ / & & L] [/ / ^ ^ L] F S\np4: S (0.33) -> S F S\np5: S (0.34) -> S\np6: L -> [' { + f - f f - f + | + f - f f - f }]\np7: K -> [& & & D ' / W / / / / W / / / / W / / / / W / / / / W]\np8: D -> F F\np9: W -> [' ^ F] [{ & & & & - f + f | - f + f }]\n"
  },
  {
    "name": "Fig. 2.6a",
    "file": "fig2.6a.ls",
    "title": "a monopodial tree-like structure after Honda's model.",
    "text": "# Fig. 2.6a: a monopodial tree-like structure after Honda's model.\n# The Algorithmic Beauty of Plants (Prusinkiewicz and Lindenmayer, 1990),\n# chapter 2. Every turn carries its angle, so the file needs no delta; $\n# rolls the branch's left side back to the horizontal.\n# One transcription of Fig. 2.6c turns by -(a0) in p2; the book has -(a2).\nn = 10\n#define r1 0.9\n#define r2 0.6\n#define a0 45\n#define a2 45\n#define d 137.5\n#define wr 0.707\naxiom: A(1,10)\np1: A(l,w) : * -> !(w)F(l)[&(a0)B(l*r2,w*wr)]/(d)A(l*r1,w*wr)\np2: B(l,w) : * -> !(w)F(l)[-(a2)$C(l*r2,w*wr)]C(l*r1,w*wr)\np3: C(l,w) : * -> !(w)F(l)[+(a2)$B(l*r2,w*wr)]B(l*r1,w*wr)\n"
  },
  {
    "name": "Fig. 2.6b",
    "file": "fig2.6b.ls",
    "title": "a monopodial tree-like structure after Honda's model.",
    "text": "# Fig. 2.6b: a monopodial tree-like structure after Honda's model.\n# The Algorithmic Beauty of Plants (Prusinkiewicz and Lindenmayer, 1990),\n# chapter 2. Every turn carries its angle, so the file needs no delta; $\n# rolls the branch's left side back to the horizontal.\n# One transcription of Fig. 2.6c turns by -(a0) in p2; the book has -(a2).\nn = 10\n#define r1 0.9\n#define r2 0.9\n#define a0 45\n#define a2 45\n#define d 137.5\n#define wr 0.707\naxiom: A(1,10)\np1: A(l,w) : * -> !(w)F(l)[&(a0)B(l*r2,w*wr)]/(d)A(l*r1,w*wr)\np2: B(l,w) : * -> !(w)F(l)[-(a2)$C(l*r2,w*wr)]C(l*r1,w*wr)\np3: C(l,w) : * -> !(w)F(l)[+(a2)$B(l*r2,w*wr)]B(l*r1,w*wr)\n"
  },
  {
    "name": "Fig. 2.6c",
    "file": "fig2.6c.ls",
    "title": "a monopodial tree-like structure after Honda's model.",
    "text": "# Fig. 2.6c: a monopodial tree-like structure after Honda's model.\n# The Algorithmic Beauty of Plants (Prusinkiewicz and Lindenmayer, 1990),\n# chapter 2. Every turn carries its angle, so the file needs no delta; $\n# rolls the branch's left side back to the horizontal.\n# One transcription of Fig. 2.6c turns by -(a0) in p2; the book has -(a2).\nn = 10\n#define r1 0.9\n#define r2 0.8\n#define a0 45\n#define a2 45\n#define d 137.5\n#define wr 0.707\naxiom: A(1,10)\np1: A(l,w) : * -> !(w)F(l)[&(a0)B(l*r2,w*wr)]/(d)A(l*r1,w*wr)\np2: B(l,w) : * -> !(w)F(l)[-(a2)$C(l*r2,w*wr)]C(l*r1,w*wr)\np3: C(l,w) : * -> !(w)F(l)[+(a2)$B(l*r2,w*wr)]B(l*r1,w*wr)\n"
  },
  {
    "name": "Fig. 2.6d",
    "file": "fig2.6d.ls",
    "title": "a monopodial tree-like structure after Honda's model.",
    "text": "# Fig. 2.6d: a monopodial tree-like structure after Honda's model.\n# The Algorithmic Beauty of Plants (Prusinkiewicz and Lindenmayer, 1990),\n# chapter 2. Every turn carries its angle, so the file needs no delta; $\n# rolls the branch's left side back to the horizontal.\n# One transcription of Fig. 2.6c turns by -(a0) in p2; the book has -(a2).\nn = 10\n#define r1 0.9\n#define r2 0.7\n#define a0 30\n#define a2 -30\n#define d 137.5\n#define wr 0.707\naxiom: A(1,10)\np1: A(l,w) : * -> !(w)F(l)[&(a0)B(l*r2,w*wr)]/(d)A(l*r1,w*wr)\np2: B(l,w) : * -> !(w)F(l)[-(a2)$C(l*r2,w*wr)]C(l*r1,w*wr)\np3: C(l,w) : * -> !(w)F(l)[+(a2)$B(l*r2,w*wr)]B(l*r1,w*wr)\n"
  },
  {
    "name": "Fig. 2.7a",
    "file": "fig2.7a.ls",
    "title": "a sympodial tree-like structure after Aono and Kunii's model.",
    "text": "# Fig. 2.7a: a sympodial tree-like structure after Aono and Kunii's model.\n# The Algorithmic Beauty of Plants (Prusinkiewicz and Lindenmayer, 1990),\n# chapter 2. Every turn carries its angle, so the file needs no delta.\nn = 10\n#define r1 0.9\n#define r2 0.7\n#define a1 5\n#define a2 65\n#define wr 0.707\naxiom: A(1,10)\np1: A(l,w) : * -> !(w)F(l)[&(a1)B(l*r1,w*wr)]/(180)[&(a2)B(l*r2,w*wr)]\np2: B(l,w) : * -> !(w)F(l)[+(a1)$B(l*r1,w*wr)][-(a2)$B(l*r2,w*wr)]\n"
  },
  {
    "name": "Fig. 2.7b",
    "file": "fig2.7b.ls",
    "title": "a sympodial tree-like structure after Aono and Kunii's model.",
    "text": "# Fig. 2.7b: a sympodial tree-like structure after Aono and Kunii's model.\n# The Algorithmic Beauty of Plants (Prusinkiewicz and Lindenmayer, 1990),\n# chapter 2. Every turn carries its angle, so the file needs no delta.\nn = 10\n#define r1 0.9\n#define r2 0.7\n#define a1 10\n#define a2 60\n#define wr 0.707\naxiom: A(1,10)\np1: A(l,w) : * -> !(w)F(l)[&(a1)B(l*r1,w*wr)]/(180)[&(a2)B(l*r2,w*wr)]\np2: B(l,w) : * -> !(w)F(l)[+(a1)$B(l*r1,w*wr)][-(a2)$B(l*r2,w*wr)]\n"
  },
  {
    "name": "Fig. 2.7c",
    "file": "fig2.7c.ls",
    "title": "a sympodial tree-like structure after Aono and Kunii's model.",
    "text": "# Fig. 2.7c: a sympodial tree-like structure after Aono and Kunii's model.\n# The Algorithmic Beauty of Plants (Prusinkiewicz and Lindenmayer, 1990),\n# chapter 2. Every turn carries its angle, so the file needs no delta.\nn = 10\n#define r1 0.9\n#define r2 0.8\n#define a1 20\n#define a2 50\n#define wr 0.707\naxiom: A(1,10)\np1: A(l,w) : * -> !(w)F(l)[&(a1)B(l*r1,w*wr)]/(180)[&(a2)B(l*r2,w*wr)]\np2: B(l,w) : * -> !(w)F(l)[+(a1)$B(l*r1,w*wr)][-(a2)$B(l*r2,w*wr)]\n"
  },
  {
    "name": "Fig. 2.7d",
    "file": "fig2.7d.ls",
    "title": "a sympodial tree-like structure after Aono and Kunii's model.",
    "text": "# Fig. 2.7d: a sympodial tree-like structure after Aono and Kunii's model.\n# The Algorithmic Beauty of Plants (Prusinkiewicz and Lindenmayer, 1990),\n# chapter 2. Every turn carries its angle, so the file needs no delta.\nn = 10\n#define r1 0.9\n#define r2 0.8\n#define a1 35\n#define a2 35\n#define wr 0.707\naxiom: A(1,10)\np1: A(l,w) : * -> !(w)F(l)[&(a1)B(l*r1,w*wr)]/(180)[&(a2)B(l*r2,w*wr)]\np2: B(l,w) : * -> !(w)F(l)[+(a1)$B(l*r1,w*wr)][-(a2)$B(l*r2,w*wr)]\n"
  },
  {
    "name": "Fig. 2.8a",
    "file": "fig2.8a.ls",
    "title": "a tree with ternary branching, bent by tropism.",
    "text": "# Fig. 2.8a: a tree with ternary branching, bent by tropism.\n# The Algorithmic Beauty of Plants (Prusinkiewicz and Lindenmayer, 1990),\n# chapter 2. Every turn carries its angle, so the file needs no delta; the\n# tropism line gives T and e, the turn after each F towards T.\n# Some transcriptions give T as (0, 0, -1) for a frame whose up is +z;\n# this file keeps the book's frame, up +y, and its T.\nn = 6\n#define d1 94.74\n#define d2 132.63\n#define a 18.95\n#define lr 1.109\n#define vr 1.732\ntropism: 0, -1, 0, 0.22\naxiom: !(1)F(200)/(45)A\np1: A : * -> !(vr)F(50)[&(a)F(50)A]/(d1)[&(a)F(50)A]/(d2)[&(a)F(50)A]\np2: F(l) : * -> F(l*lr)\np3: !(w) : * -> !(w*vr)\n"
  },
  {
    "name": "Fig. 2.8b",
    "file": "fig2.8b.ls",
    "title": "a tree with ternary branching, bent by tropism.",
    "text": "# Fig. 2.8b: a tree with ternary branching, bent by tropism.\n# The Algorithmic Beauty of Plants (Prusinkiewicz and Lindenmayer, 1990),\n# chapter 2. Every turn carries its angle, so the file needs no delta; the\n# tropism line gives T and e, the turn after each F towards T.\n# Some transcriptions give T as (0, 0, -1) for a frame whose up is +z;\n# this file keeps the book's frame, up +y, and its T.\nn = 8\n#define d1 137.5\n#define d2 137.5\n#define a 18.95\n#define lr 1.109\n#define vr 1.732\ntropism: 0, -1, 0, 0.14\naxiom: !(1)F(200)/(45)A\np1: A : * -> !(vr)F(50)[&(a)F(50)A]/(d1)[&(a)F(50)A]/(d2)[&(a)F(50)A]\np2: F(l) : * -> F(l*lr)\np3: !(w) : * -> !(w*vr)\n"
  },
  {
    "name": "Fig. 2.8c",
    "file": "fig2.8c.ls",
    "title": "a tree with ternary branching, bent by tropism.",
    "text": "# Fig. 2.8c: a tree with ternary branching, bent by tropism.\n# The Algorithmic Beauty of Plants (Prusinkiewicz and Lindenmayer, 1990),\n# chapter 2. Every turn carries its angle, so the file needs no delta; the\n# tropism line gives T and e, the turn after each F towards T.\n# Some transcriptions give T as (0, 0, -1) for a frame whose up is +z;\n# this file keeps the book's frame, up +y, and its T.\nn = 8\n#define d1 112.5\n#define d2 157.5\n#define a 22.5\n#define lr 1.79\n#define vr 1.732\ntropism: -0.02, -1, 0, 0.27\naxiom: !(1)F(200)/(45)A\np1: A : * -> !(vr)F(50)[&(a)F(50)A]/(d1)[&(a)F(50)A]/(d2)[&(a)F(50)A]\np2: F(l) : * -> F(l*lr)\np3: !(w) : * -> !(w*vr)\n"
  },
  {
    "name": "Fig. 2.8d",
    "file": "fig2.8d.ls",
    "title": "a tree with ternary branching, bent by tropism.",
    "text": "# Fig. 2.8d: a tree with ternary branching, bent by tropism.\n# The Algorithmic Beauty of Plants (Prusinkiewicz and Lindenmayer, 1990),\n# chapter 2. Every turn carries its angle, so the file needs no delta; the\n# tropism line gives T and e, the turn after each F towards T.\n# Some transcriptions give T as (0, 0, -1) for a frame whose up is +z;\n# this file keeps the book's frame, up +y, and its T.\nn = 6\n#define d1 180\n#define d2 252\n#define a 36\n#define lr 1.07\n#define vr 1.732\ntropism: -0.61, 0.77, -0.19, 0.4\naxiom: !(1)F(200)/(45)A\np1: A : * -> !(vr)F(50)[&(a)F(50)A]/(d1)[&(a)F(50)A]/(d2)[&(a)F(50)A]\np2: F(l) : * -> F(l*lr)\np3: !(w) : * -> !(w*vr)\n"
  }
];
