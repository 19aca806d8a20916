% SYNTAX TEST "source.modasp" "examples/river_crossing.ma, annotated"
% River crossing: a farmer takes a wolf, a goat and a cabbage across a river in a boat that holds
% him and at most one of them. Left without him, the wolf eats the goat and the goat the cabbage.
% The plan has `h` steps; `modasp --solve --horizon=h` finds the fewest.
#const h = 9.
:- sorts thing >> cargo; bank; step >> astep.
%  ^^^^^ keyword.other.declaration.modasp
:- objects wolf, goat, cabbage :: cargo; farmer :: thing; left, right :: bank.
%  ^^^^^^^ keyword.other.declaration.modasp
:- objects 0..h :: step; 0..h-1 :: astep.
%  ^^^^^^^ keyword.other.declaration.modasp
:- constants at(thing, step) :: bank; across(bank) :: bank.
%  ^^^^^^^^^ keyword.other.declaration.modasp
:- constants cross(astep), carry(cargo, astep) :: boolean.
%  ^^^^^^^^^ keyword.other.declaration.modasp
:- variables X :: thing; C, C1 :: cargo; B, B1 :: bank; S :: step; T :: astep.
%  ^^^^^^^^^ keyword.other.declaration.modasp
#hide.
#show cross/2.
#show carry/3.

across(left) = right. across(right) = left.
at(X,0) = left.

% Each step the farmer may cross, with at most one thing from his bank.
{cross(T)}.
cross(T) = false <- not cross(T).
{carry(C,T)}.
carry(C,T) = false <- not carry(C,T).
<- carry(C,T) & not cross(T).
<- carry(C,T) & at(C,T) = B & at(farmer,T) = B1 & B != B1.
<- astep(T) & 2{carry(Cm,T) : cargo(Cm)}.

% Effects and inertia.
at(farmer,T + 1) = B1 <- cross(T) & at(farmer,T) = B & across(B) = B1.
at(farmer,T + 1) = B <- not cross(T) & at(farmer,T) = B.
at(C,T + 1) = B1 <- carry(C,T) & at(C,T) = B & across(B) = B1.
at(C,T + 1) = B <- not carry(C,T) & at(C,T) = B.

% Nothing is eaten, at any step.
<- at(wolf,S) = B & at(goat,S) = B & at(farmer,S) = B1 & B != B1.
<- at(goat,S) = B & at(cabbage,S) = B & at(farmer,S) = B1 & B != B1.

% Everything is across at the last step.
<- not (at(farmer,h) = right & at(wolf,h) = right & at(goat,h) = right & at(cabbage,h) = right).
