% A choice head, a negated body aggregate, a raw block, and a rule whose plain expansion is past
% 64 rules, so that it is written with auxiliary atoms.
:- sorts n.
:- objects 1..3 :: n.
:- constants p(n), r, s :: boolean.
:- variables X :: n.
#hide.
#show p/2. #show r/1. #show s/1. #show extra/1.
{p(X)}.
r <- not 2{p(Y) : n(Y)}.
s <- (p(1) | p(2)) & (p(2) | p(3)) & (p(1) | p(3)) & (p(1) | p(2) | p(3)) & (p(3) | not p(1)) & (p(2) | not p(3)) & (p(1) | not p(2)).
#BEGIN_ASP
extra(X) :- p(X,true), X > 1.
#END_ASP.
