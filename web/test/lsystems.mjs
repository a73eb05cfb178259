// The L-systems the page's tests grow: the book's chapter-1 figures, one
// parametric figure, and a text of each class the console refuses.
import { FIGURES as OFFERED } from '../page/figures.js';
// The figures of examples/abop/ as the page offers them: every one of
// chapter 1 (the two stochastic ones among them, 1.28 under another random
// seed) and the parametric Fig. 2.6a.
const CHOSEN = /^Fig\. (1\.\d+[a-z]*|2\.6a)$/;
export const FIGURES = OFFERED.filter((f) => CHOSEN.test(f.name)).map((f) => (f.name === 'Fig. 1.28' ? { ...f, randomSeed: '7' } : f));

// A text of each class the console refuses.
export const REFUSALS = [
  { name: 'an unknown directive', text: 'n = 2\nsteps: 4\naxiom: F\n' },
  { name: 'a missing arrow', text: 'n = 2\naxiom: F\nF FF\n' },
  { name: 'unbalanced brackets', text: 'n = 2\naxiom: F[+F\n' },
  { name: 'an undefined name', text: 'n = 2\naxiom: F(x)\n' },
  { name: 'an undefined name far along a long line', text: `n = 2\naxiom: ${'F+'.repeat(60)}F(x)\ndelta = 20\n` },
  { name: 'probabilities that do not sum to 1', text: 'n = 2\ndelta = 20\naxiom: F\nF -> F+F : 0.5\nF -> F-F : 0.4\n' },
  { name: 'NUL bytes', text: 'n = 2\naxiom: F\u0000\n' },
  { name: 'an undefined name after tabs', text: 'n = 2\naxiom:\tF\t(x)\n' },
  { name: 'an empty file', text: '' },
  { name: 'a turn without delta', text: 'n = 2\naxiom: F+F\n' },
];
