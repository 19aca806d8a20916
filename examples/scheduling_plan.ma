% Scheduling for clingo: three jobs on two machines. Every job gets a machine
% and a start hour, jobs on one machine never overlap, every job ends by the
% last hour, and at most one job misses its deadline: 134 answer sets.
#const last = 5.
:- sorts job; machine; hour.
:- objects j1, j2, j3 :: job; m1, m2 :: machine; 0..last :: hour.
:- constants start(job), length(job), deadline(job) :: hour.
:- constants runs_on(job) :: machine; late(job) :: boolean.
:- variables J, K :: job; M :: machine; T, U, D, E :: hour.
#hide.
#show start/2. #show runs_on/2. #show late/2.

length(j1) = 3. length(j2) = 2. length(j3) = 2.
deadline(j1) = 4. deadline(j2) = 3. deadline(j3) = 5.

{start(J) = T}.
{runs_on(J) = M}.
<- start(J) = T & length(J) = D & T + D - 1 > last.
<- runs_on(J) = M & runs_on(K) = M & J != K & start(J) = T & start(K) = U & length(J) = D & T <= U & U < T + D.

late(J) <- start(J) = T & length(J) = D & deadline(J) = E & T + D > E.
late(J) = false <- not late(J).
<- 2{late(Jl) : job(Jl)}.
