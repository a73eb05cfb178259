// The L-systems the page's tests grow: the book's chapter-1 figures, one
// parametric and one stochastic figure, typed from the book's
// definitions; and a text of each class the console refuses.
export const FIGURES = [
  { name: 'Fig. 1.24a', text: 'n = 5\ndelta = 25.7\naxiom: F\nF -> F[+F]F[-F]F\n' },
  { name: 'Fig. 1.24b', text: 'n = 5\ndelta = 20\naxiom: F\nF -> F[+F]F[-F][F]\n' },
  { name: 'Fig. 1.24c', text: 'n = 4\ndelta = 22.5\naxiom: F\nF -> FF-[-F+F+F]+[+F-F-F]\n' },
  { name: 'Fig. 1.24d', text: 'n = 7\ndelta = 20\naxiom: X\nX -> F[+X]F[-X]+X\nF -> FF\n' },
  { name: 'Fig. 1.24e', text: 'n = 7\ndelta = 25.7\naxiom: X\nX -> F[+X][-X]FX\nF -> FF\n' },
  { name: 'Fig. 1.24f', text: 'n = 5\ndelta = 22.5\naxiom: X\nX -> F-[[X]+X]+F[+FX]-X\nF -> FF\n' },
  {
    name: 'Fig. 1.25',
    text:
      'n = 7\ndelta = 22.5\naxiom: A\n' +
      "A -> [&FL!A]/////'[&FL!A]///////'[&FL!A]\nF -> S/////F\nS -> FL\n" +
      "L -> ['''^^{-f+f+f-|-f+f+f}]\n",
  },
  {
    name: 'Fig. 1.26',
    text:
      'n = 5\ndelta = 18\naxiom: P\n' +
      'P -> I+[P+O]--//[--L]I[++L]-[PO]++PO\nI -> FS[//&&L][//^^L]FS\nS -> SFS\n' +
      "L -> ['{+f-ff-f+|+f-ff-f}]\nO -> [&&&D'/W////W////W////W////W]\nD -> FF\n" +
      "W -> ['^F][{&&&&-f+f|-f+f}]\n",
  },
  {
    name: 'Fig. 2.6a',
    text:
      '#define r1 0.9\n#define r2 0.6\n#define a0 45\n#define a2 45\n#define d 137.5\n#define wr 0.707\n' +
      'n = 10\naxiom: A(1,10)\n' +
      'A(l,w) -> !(w)F(l)[&(a0)B(l*r2,w*wr)]/(d)A(l*r1,w*wr)\n' +
      'B(l,w) -> !(w)F(l)[-(a2)$C(l*r2,w*wr)]C(l*r1,w*wr)\n' +
      'C(l,w) -> !(w)F(l)[+(a2)$B(l*r2,w*wr)]B(l*r1,w*wr)\n',
  },
  {
    name: 'Fig. 1.27',
    randomSeed: '7',
    text: 'n = 5\ndelta = 25.7\naxiom: F\nF -> F[+F]F[-F]F : 0.33\nF -> F[+F]F : 0.33\nF -> F[-F]F : 0.34\n',
  },
];

// A text of each class the console refuses.
export const REFUSALS = [
  { name: 'an unknown directive', text: 'n = 2\nsteps: 4\naxiom: F\n' },
  { name: 'a missing arrow', text: 'n = 2\naxiom: F\nF FF\n' },
  { name: 'unbalanced brackets', text: 'n = 2\naxiom: F[+F\n' },
  { name: 'an undefined name', text: 'n = 2\naxiom: F(x)\n' },
  { name: 'probabilities that do not sum to 1', text: 'n = 2\ndelta = 20\naxiom: F\nF -> F+F : 0.5\nF -> F-F : 0.4\n' },
  { name: 'NUL bytes', text: 'n = 2\naxiom: F\u0000\n' },
  { name: 'an empty file', text: '' },
  { name: 'a turn without delta', text: 'n = 2\naxiom: F+F\n' },
];
