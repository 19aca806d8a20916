% Every connective, read as the grammar groups it: & and | of equal strength to the left, the
% three negations one, F <- G as G -> F. With -p the booleans are plain atoms: a value atom of
% true or none.
:- constants a, b, c, d, e, f, g :: boolean.
#hide.
#show a/1. #show b/1. #show c/1. #show d/1. #show e/1. #show f/1. #show g/1.
a | b.
c <- a & not b.
d <- (a -> c).
e <- ~d | -b.
f -> g.
(f | g) <- e & not not a.
not (c & e) <- b.
g -> (d | not f).
