% SYNTAX TEST "source.modasp" "examples/scheduling.ma, annotated"
% Scheduling: four jobs on two machines. Every job gets a machine and a
% start hour, jobs on one machine never overlap, urgent jobs start early,
% and at most one job misses its deadline.
#const last = 8.
:- sorts job >> urgent; machine; hour.
%                       ^^^^^^^ variable.other.constant.modasp
:- objects j1, j2, j3 :: job; j4 :: urgent; m1, m2 :: machine.
%          ^^ variable.other.constant.modasp
%                                   ^^^^^^ entity.name.type.sort.modasp
:- objects 0..last :: hour.
:- constants start(job), length(job), deadline(job) :: hour.
:- constants runs_on(job) :: machine.
%            ^^^^^^^ entity.name.function.modasp
:- constants late(job), busy(machine, hour) :: boolean.
:- variables J, K :: job; M :: machine; T, U, D, E :: hour.

% Lengths and deadlines in hours.
length(j1) = 3. length(j2) = 2. length(j3) = 4. length(j4) = 1.
deadline(J) = 6 <- J != j3.
deadline(j3) = last.

% Every job gets one machine and one start, and ends by the last hour.
{runs_on(J) = M}.
{start(J) = T}.
<- start(J) = T & length(J) = D & T + D - 1 > last.
%                                       ^ keyword.operator.arithmetic.modasp
%                                           ^ keyword.operator.comparison.modasp

% A machine is busy while a job runs on it; jobs on one machine never overlap.
busy(M,U) <- runs_on(J) = M & start(J) = T & length(J) = D & T <= U & U < T + D.
%                                                              ^^ keyword.operator.comparison.modasp
busy(M,U) = false <- not busy(M,U).
<- runs_on(J) = M & runs_on(K) = M & J != K & start(J) = T & start(K) = U & length(J) = D & T <= U & U < T + D.

% Machine m2 is serviced every fourth hour, and j1 and j2 share a crew.
<- busy(m2,U) & U mod 4 == 0.
%                 ^^^ keyword.operator.arithmetic.modasp
%                       ^^ keyword.operator.comparison.modasp
<- start(j1) = T & start(j2) = U & abs(T - U) < 2.
%                                  ^^^ support.function.abs.modasp

% Deadlines: urgent jobs start within two hours and are never late.
late(J) <- start(J) = T & length(J) = D & deadline(J) = E & T + D > E.
late(J) = false <- ~late(J).
<- urgent(J) & start(J) = T & T >= 2.
%                               ^^ keyword.operator.comparison.modasp
late(J) -> -urgent(J).
%       ^^ keyword.operator.implication.modasp
<- 2{late(L) : job(L)}.

% Both machines are used.
<- machine(M) & not 1{runs_on(L) = M : job(L)}.
