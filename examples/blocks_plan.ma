% Blocks world for clingo: from c on a (a and b on the table) to the tower
% a on b on c within the horizon, at most one move per step: 11 plans.
#const horizon = 4.
:- sorts location >> block; step >> astep.
:- objects a, b, c :: block; table :: location.
:- objects 0..horizon :: step; 0..horizon-1 :: astep.
:- constants on(block, step) :: location.
:- constants move(block, location, astep), moved(block, astep) :: boolean.
:- variables B, B1 :: block; L, L1 :: location; T :: astep.
#hide.
#show move/4.

on(a,0) = table. on(b,0) = table. on(c,0) = a.

% Any block may move anywhere, one move per step.
{move(B,L,T)}.
move(B,L,T) = false <- not move(B,L,T).
<- astep(T) & 2{move(Bm,Lm,T) : block(Bm) : location(Lm)}.

% Only a clear block moves, onto a clear block or the table, never onto itself.
<- move(B,L,T) & on(B1,T) = B.
<- move(B,L,T) & block(L) & on(B1,T) = L.
<- move(B,B,T).

% Effects and inertia.
moved(B,T) <- move(B,L,T).
moved(B,T) = false <- not moved(B,T).
on(B,T + 1) = L <- move(B,L,T).
on(B,T + 1) = L <- on(B,T) = L & not moved(B,T).

% The goal holds at the last step.
<- not (on(a,horizon) = b & on(b,horizon) = c & on(c,horizon) = table).
