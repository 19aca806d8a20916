% SYNTAX TEST "source.modasp" "examples/graph_colouring.ma, annotated"
% Graph colouring: every node of a small graph gets one colour, neighbours
% <------ comment.line.percentage.modasp
% never share a colour, and the special colour is used only where needed.
#const n = 6.
% <------ meta.directive.modasp keyword.other.directive.modasp
%      ^^^^^ meta.directive.modasp string.unquoted.directive.modasp
%           ^ meta.directive.modasp punctuation.terminator.statement.modasp
:- sorts node; colour >> plain; colour >> special.
% <-- meta.declaration.modasp punctuation.definition.declaration.modasp
%  ^^^^^ meta.declaration.modasp keyword.other.declaration.modasp
%            ^ punctuation.separator.semicolon.modasp
%              ^^^^^^ entity.name.type.sort.modasp
%                     ^^ keyword.operator.supersort.modasp
%                        ^^^^^ entity.name.type.sort.modasp
:- objects 1..n :: node; red, green, blue :: plain; gold :: special.
%  ^^^^^^^ keyword.other.declaration.modasp
%          ^ constant.numeric.integer.modasp
%           ^^ keyword.operator.range.modasp
%             ^ variable.other.constant.modasp
%               ^^ keyword.operator.type.modasp
%                  ^^^^ entity.name.type.sort.modasp
%                        ^^^ variable.other.constant.modasp
:- constants edge(node, node) :: boolean; paint(node) :: colour.
%            ^^^^ entity.name.function.modasp
%                ^ punctuation.section.parens.begin.modasp
%                                ^^^^^^^ entity.name.type.sort.modasp
:- constants used(colour), expensive :: boolean.
:- variables X, Y :: node; C, D :: colour.
%  ^^^^^^^^^ keyword.other.declaration.modasp
%            ^ variable.other.modasp
%                                  ^^^^^^ entity.name.type.sort.modasp

% A ring through all nodes, two chords, and no other edges.
edge(X,Y) <- Y = X + 1.
% <---- entity.name.function.modasp
%    ^ variable.other.modasp
%         ^^ keyword.operator.implication.modasp
%              ^ keyword.operator.comparison.modasp
%                  ^ keyword.operator.arithmetic.modasp
%                    ^ constant.numeric.integer.modasp
%                     ^ punctuation.terminator.statement.modasp
edge(n,1).
edge(1,4). edge(2,5).
edge(Y,X) <- edge(X,Y).
edge(X,Y) = false <- not edge(X,Y).
%           ^^^^^ constant.language.boolean.modasp
%                    ^^^ keyword.operator.logical.modasp
%                       ^ - keyword.operator.logical.modasp

% Pick a colour for every node; neighbours differ.
{paint(X) = C}.
% <- meta.aggregate.modasp punctuation.section.aggregate.begin.modasp
%^^^^^ meta.aggregate.modasp entity.name.function.modasp
%            ^ meta.aggregate.modasp punctuation.section.aggregate.end.modasp
%             ^ punctuation.terminator.statement.modasp - meta.aggregate.modasp
<- edge(X,Y) & paint(X) = C & paint(Y) = C.
% <-- keyword.operator.implication.modasp
%            ^ keyword.operator.logical.modasp

% The special colour only on the first three nodes, and only once all
% the plain colours are in use.
<- paint(X) = C & special(C) & X > 3.
%                                ^ keyword.operator.comparison.modasp
used(C) <- paint(X) = C.
used(C) = false <- ~used(C).
%                  ^ keyword.operator.logical.modasp
paint(X) = C & special(C) -> expensive.
%                         ^^ keyword.operator.implication.modasp
%                            ^^^^^^^^^ variable.other.constant.modasp
expensive = false <- not expensive.
<- expensive & not 3{used(P) : plain(P)}.
%                  ^ meta.aggregate.modasp constant.numeric.integer.bound.modasp
%                   ^ meta.aggregate.modasp punctuation.section.aggregate.begin.modasp
%                            ^ meta.aggregate.modasp punctuation.separator.condition.modasp
%                                      ^ meta.aggregate.modasp punctuation.section.aggregate.end.modasp
