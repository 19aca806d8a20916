% SYNTAX TEST "source.modasp" "target-dialect lines, raw blocks, spellings and words that only look like keywords"
hide.
% <---- meta.directive.modasp keyword.other.directive.modasp
hide x. % still the directive.
%       ^ meta.directive.modasp string.unquoted.directive.modasp
%     ^ meta.directive.modasp string.unquoted.directive.modasp
%                            ^ meta.directive.modasp punctuation.terminator.statement.modasp
show p/1.
% <---- keyword.other.directive.modasp
#domain item(X).
% <------- keyword.other.directive.modasp
hidden(X) <- shown(X).
% <------ entity.name.function.modasp - meta.directive.modasp
%            ^^^^^ entity.name.function.modasp - meta.directive.modasp
showing <- constant.
% <------- variable.other.constant.modasp - meta.directive.modasp
%          ^^^^^^^^ variable.other.constant.modasp - meta.directive.modasp
p(absent, model, nota, X) <- not q.
% ^^^^^^ variable.other.constant.modasp
%         ^^^^^ variable.other.constant.modasp
%                ^^^^ variable.other.constant.modasp
%                            ^^^ keyword.operator.logical.modasp
Y = abs(X) #mod 2 \ 3 #div 4 ** 2 #pow 1 + #abs(X).
%   ^^^ support.function.abs.modasp
%          ^^^^ keyword.operator.arithmetic.modasp
%                 ^ keyword.operator.arithmetic.modasp
%                     ^^^^ keyword.operator.arithmetic.modasp
%                            ^^ keyword.operator.arithmetic.modasp
%                                 ^^^^ keyword.operator.arithmetic.modasp
%                                          ^^^^ support.function.abs.modasp
n{a, not b}m <- lo{c}3.
% <- meta.aggregate.modasp variable.other.constant.bound.modasp
%          ^ meta.aggregate.modasp variable.other.constant.bound.modasp
%               ^^ meta.aggregate.modasp variable.other.constant.bound.modasp
%                    ^ meta.aggregate.modasp constant.numeric.integer.bound.modasp
{a, {b}}.
%   ^ meta.aggregate.modasp meta.aggregate.modasp punctuation.section.aggregate.begin.modasp
%     ^ meta.aggregate.modasp meta.aggregate.modasp punctuation.section.aggregate.end.modasp
%      ^ meta.aggregate.modasp punctuation.section.aggregate.end.modasp
#BEGIN_ASP
% <---------- meta.embedded.block.raw.modasp keyword.control.raw.begin.modasp
q :- not r, p(X). #END_ASP. still inside
% <- meta.embedded.block.raw.modasp string.unquoted.raw.modasp
%                 ^^^^^^^^^ meta.embedded.block.raw.modasp string.unquoted.raw.modasp
#END_ASP.
% <--------- meta.embedded.block.raw.modasp keyword.control.raw.end.modasp
a.
% <- variable.other.constant.modasp - meta.embedded.block.raw.modasp
#BEGIN_ASP#END_ASP.
%         ^^^^^^^^^ keyword.control.raw.end.modasp
b.
% <- variable.other.constant.modasp - meta.embedded.block.raw.modasp
x [ y ] ! ?.
% ^ invalid.illegal.modasp
%       ^ invalid.illegal.modasp
