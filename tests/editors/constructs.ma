% Every construct of the language once, for the editor tests.
#const n = 3.
#const top = 2.
#hide item/1.
hide.
show p/1.
:- sorts thing >> item; place.
:- objects a, b :: item; 1..n :: place.
:- constants at(item) :: place; open, hidden :: boolean.
:- variables X, Y :: place; I :: item.
-open | hidden <- not open & ~hidden.
at(I) = X -> X >= 1 & X != 2 & X == Y.
<- 2{at(I) = X, not open : item(I)}top.
Y = abs(X - 1) ** 2 mod 3 + X #div 2 \ 1.
p(absent, model, nota).
#BEGIN_ASP
q :- not r. #END_ASP. still raw
#END_ASP.
#BEGIN_ASP#END_ASP.
x [ y ] ! ?.
:- sorts room; % rooms
  hall >> room.
#maximize { 2@1,X : at(X) = 1 & not open }.
