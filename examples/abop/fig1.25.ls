# Fig. 1.25: a three-dimensional bush-like structure.
# The Algorithmic Beauty of Plants (Prusinkiewicz and Lindenmayer, 1990), p. 26.
# ! thins the branches, ' moves to the next colour, { } is a leaf whose
# corners are the ends of the f moves inside it.
# Some transcriptions write ' as ; or turn by 22.9 degrees; this file
# follows the book: ' and 22.5.
n = 7
delta = 22.5
axiom: A
p1: A -> [&FL!A]/////'[&FL!A]///////'[&FL!A]
p2: F -> S/////F
p3: S -> FL
p4: L -> ['''^^{-f+f+f-|-f+f+f}]
