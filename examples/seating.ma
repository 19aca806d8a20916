% Seating: six guests on a row of six chairs, one to a chair. At least three pairs of friends sit
% side by side, and as many as possible; then, less important, ann sits as near the door (chair 1)
% as she can. Optimisation statements need a mode that prints for clingo (--clingo, --solve).
:- sorts guest; chair.
:- objects ann, bob, cid, dan, eve, fay :: guest.
:- objects 1..6 :: chair.
:- constants seat(guest) :: chair.
:- constants friends(guest, guest), beside(guest, guest) :: boolean.
:- variables G, H :: guest; C, D :: chair.

% Friendship goes both ways.
friends(ann, bob). friends(ann, cid). friends(ann, dan). friends(bob, cid). friends(eve, fay).
friends(G, H) <- friends(H, G).
friends(G, H) = false <- not friends(G, H).

% Every guest gets a chair, and no chair holds two guests.
{seat(G) = C}.
<- seat(G) = C & seat(H) = C & G != H.

% G sits just left of H.
beside(G, H) <- seat(G) = C & seat(H) = D & D = C + 1.
beside(G, H) = false <- not beside(G, H).

% A count: at least three pairs of friends side by side.
<- not 3{beside(X, Y) : friends(X, Y)}.

% The optimum: most pairs of friends side by side first (priority 2), then ann near the door.
#maximize { 1@2,G,H : beside(G, H) & friends(G, H) }.
#minimize { C@1 : seat(ann) = C }.
