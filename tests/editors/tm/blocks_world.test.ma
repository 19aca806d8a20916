% SYNTAX TEST "source.modasp" "examples/blocks_world.ma, annotated"
% Blocks world: blocks move between the table and each other, at most one move
% per step, from the start tower to the goal tower within the horizon: 4 plans,
% the three moves c, b, a in turn and one step without a move.
#const horizon = 4.
% <------ keyword.other.directive.modasp
:- sorts location >> block; step >> astep.
%        ^^^^^^^^ entity.name.type.sort.modasp
%                 ^^ keyword.operator.supersort.modasp
%                                   ^^^^^ entity.name.type.sort.modasp
:- objects a, b, c :: block; table :: location.
:- objects 0..horizon :: step; 0..horizon-1 :: astep.
%                                 ^^^^^^^ variable.other.constant.modasp
%                                        ^ keyword.operator.arithmetic.modasp
%                                         ^ constant.numeric.integer.modasp
:- constants on(block, step) :: location.
:- constants move(block, location, astep), moved(block, astep) :: boolean.
%                                                                 ^^^^^^^ entity.name.type.sort.modasp
:- constants clear(location, step), goal :: boolean.
:- variables B :: block; L :: location; S :: step; T, T1 :: astep.
%                                                     ^^ variable.other.modasp

% Start: c on a; a and b on the table.
on(a,0) = table. on(b,0) = table. on(c,0) = a.
%                ^^ entity.name.function.modasp
%                          ^^^^^ variable.other.constant.modasp

% A location is clear when no block is on it; the table always is.
clear(L,S) <- not 1{on(X,S) = L : block(X)}.
%             ^^^ keyword.operator.logical.modasp
%                 ^ meta.aggregate.modasp constant.numeric.integer.bound.modasp
%                  ^ meta.aggregate.modasp punctuation.section.aggregate.begin.modasp
%                           ^ meta.aggregate.modasp keyword.operator.comparison.modasp
%                               ^ meta.aggregate.modasp punctuation.separator.condition.modasp
%                                         ^ meta.aggregate.modasp punctuation.section.aggregate.end.modasp
clear(table,S).
clear(L,S) = false <- not clear(L,S).

% Moves: a clear block onto another clear location, never where it stands,
% at most one move per step.
{move(B,L,T)} <- clear(B,T) & clear(L,T) & B != L.
%                                            ^^ keyword.operator.comparison.modasp
<- move(B,L,T) & on(B,T) = L.
move(B,L,T) = false <- not move(B,L,T).
<- 2{move(X,Y,T) : block(X) : location(Y)}.
%  ^ meta.aggregate.modasp constant.numeric.integer.bound.modasp
%                ^ meta.aggregate.modasp punctuation.separator.condition.modasp
%                           ^ meta.aggregate.modasp punctuation.separator.condition.modasp
%                                         ^ punctuation.terminator.statement.modasp
move(B,L,T) -> moved(B,T).
moved(B,T) = false <- not moved(B,T).

% Effects and inertia.
on(B,T + 1) = L <- move(B,L,T).
%      ^ keyword.operator.arithmetic.modasp
on(B,T + 1) = L <- on(B,T) = L & not moved(B,T).

% No block is moved in two steps in a row.
<- moved(B,T) & moved(B,T1) & T1 = T + 1.

% Goal: a on b, b on c, c on the table at the last step.
goal <- on(a,horizon) = b & on(b,horizon) = c & on(c,horizon) = table.
goal = false <- not goal.
<- -goal.
%  ^ keyword.operator.arithmetic.modasp
%   ^^^^ variable.other.constant.modasp
