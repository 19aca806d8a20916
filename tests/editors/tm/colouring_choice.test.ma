% SYNTAX TEST "source.modasp" "examples/colouring_choice.ma, annotated"
% Graph colouring for clingo: every node of a small graph picks one of three
% colours, and neighbours never share one. Only the colouring is shown: 18
% answer sets.
:- sorts node; colour.
%  ^^^^^ keyword.other.declaration.modasp
:- objects 1..5 :: node; red, green, blue :: colour.
%  ^^^^^^^ keyword.other.declaration.modasp
:- constants edge(node, node) :: boolean; paint(node) :: colour.
%  ^^^^^^^^^ keyword.other.declaration.modasp
:- variables X, Y :: node; C :: colour.
%  ^^^^^^^^^ keyword.other.declaration.modasp
#hide.
#show paint/2.

% A ring of five nodes with one chord.
edge(1,2). edge(2,3). edge(3,4). edge(4,5). edge(5,1). edge(1,3).
edge(X,Y) = false <- not edge(X,Y).

% Pick a colour for every node; neighbours differ.
{paint(X) = C}.
<- edge(X,Y) & paint(X) = C & paint(Y) = C.
