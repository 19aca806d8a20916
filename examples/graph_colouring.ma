% Graph colouring: every node of a small graph gets one colour, neighbours
% never share a colour, and the special colour is used only where needed.
#const n = 6.
:- sorts node; colour >> plain; colour >> special.
:- objects 1..n :: node; red, green, blue :: plain; gold :: special.
:- constants edge(node, node) :: boolean; paint(node) :: colour.
:- constants used(colour), expensive :: boolean.
:- variables X, Y :: node; C, D :: colour.

% A ring through all nodes, two chords, and no other edges.
edge(X,Y) <- Y = X + 1.
edge(n,1).
edge(1,4). edge(2,5).
edge(Y,X) <- edge(X,Y).
edge(X,Y) = false <- not edge(X,Y).

% Pick a colour for every node; neighbours differ.
{paint(X) = C}.
<- edge(X,Y) & paint(X) = C & paint(Y) = C.

% The special colour only on the first three nodes, and only once all
% the plain colours are in use.
<- paint(X) = C & special(C) & X > 3.
used(C) <- paint(X) = C.
used(C) = false <- ~used(C).
paint(X) = C & special(C) -> expensive.
expensive = false <- not expensive.
<- expensive & not 3{used(P) : plain(P)}.
