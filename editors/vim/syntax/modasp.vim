" Vim syntax file for the modelling language that modasp translates (*.ma).
" Install: copy syntax/ and ftdetect/ into ~/.vim (or a package's start/ folder).

if exists("b:current_syntax")
  finish
endif

let s:cpo_save = &cpo
set cpo&vim

" Names are made of letters, digits and underscores; the case of the first letter tells a
" variable (upper) from a name (lower).
syntax iskeyword @,48-57,_
syntax case match

" Names and numbers first, so that the more specific items below win where they start at the
" same column (Vim prefers the item defined last).
syntax match modaspName     "\<[a-z][A-Za-z0-9_]*"
syntax match modaspFunction "\<[a-z][A-Za-z0-9_]*\ze\s*("
syntax match modaspVariable "\<[A-Z][A-Za-z0-9_]*"
syntax match modaspNumber   "\<[0-9]\+"
syntax keyword modaspBuiltinSort boolean
syntax keyword modaspBoolean true false

syntax match modaspOperator "\*\*\|#pow\|#div\|#mod\|\\\|+\|-\|\*\|/\|\<mod\>"
syntax match modaspAbs      "#abs\|\<abs\>"
syntax match modaspRange    "\.\."
syntax match modaspCompare  "==\|!=\|<=\|>=\|<\|>\|="
syntax match modaspConnective "&\||\|\~\|<-\|->"
" The negation keyword is "not" followed by a blank.
syntax match modaspConnective "\<not\ze "
syntax match modaspPeriod   "\.\(\.\)\@!"
syntax match modaspInvalid  "[][!?]"
syntax match modaspCompare  "!="

" Declarations: the keyword after ":-", the sort after "::", and supersort pairs.
syntax match modaspDeclaration ":-\s*\(sorts\|objects\|constants\|variables\)\>"
syntax match modaspTypeSep  "::" nextgroup=modaspSort skipwhite
syntax match modaspSort     "\<[a-z][A-Za-z0-9_]*" contained
syntax match modaspSupersort "\<[a-z][A-Za-z0-9_]*\s*>>\s*[a-z][A-Za-z0-9_]*" contains=modaspSupersortOp,modaspSortName
syntax match modaspSupersortOp ">>" contained
syntax match modaspSortName "\<[a-z][A-Za-z0-9_]*" contained
" Every name of a sort declaration is a sort, up to its period (which stays a period), whatever the
" lines it spans.
syntax region modaspSortList matchgroup=modaspDeclaration start=":-\s*sorts\>" end="\.\@=" keepend
      \ contains=modaspSortName,modaspSupersortOp,modaspComment

" Aggregates: the braces and the bounds written before and after them.
syntax match modaspBound    "\<\([0-9]\+\|[a-z][A-Za-z0-9_]*\)\ze\s*{"
syntax match modaspBrace    "[{}]"
syntax match modaspBound    "\(}\s*\)\@<=\<\([0-9]\+\|[a-z][A-Za-z0-9_]*\)\>\(\s*(\)\@!"
syntax match modaspCondition ":\(:\|-\)\@!"

" Optimisation statements: the keyword, and "@" before an element's priority.
syntax match modaspOptimization "#\(minimize\|maximize\)\>"
syntax match modaspPriority "@"

" Target-dialect lines run to the last period of their line; every bare word but "hide" needs a
" blank after it.
syntax match modaspDirective "\(#hide\|\<hide\>\).*\."
syntax match modaspDirective "\(#\|\<\)\(show\|const\|domain\) .*\."

" Raw blocks close at the first marker that starts a line (or follows the opening marker).
syntax region modaspRaw matchgroup=modaspRawMarker start="#BEGIN_ASP" end="\(^\|\(#BEGIN_ASP\)\@<=\)#END_ASP\."

" Comments, from "%" to the end of the line.
syntax match modaspComment "%.*$" contains=@Spell

highlight default link modaspComment     Comment
highlight default link modaspDirective   PreProc
highlight default link modaspRaw         String
highlight default link modaspRawMarker   PreProc
highlight default link modaspDeclaration Keyword
highlight default link modaspOptimization Keyword
highlight default link modaspPriority    Operator
highlight default link modaspTypeSep     Operator
highlight default link modaspSort        Type
highlight default link modaspSortName    Type
highlight default link modaspSupersortOp Operator
highlight default link modaspBuiltinSort Type
highlight default link modaspBoolean     Boolean
highlight default link modaspConnective  Statement
highlight default link modaspCompare     Operator
highlight default link modaspOperator    Operator
highlight default link modaspAbs         Function
highlight default link modaspRange       Operator
highlight default link modaspBrace       Delimiter
highlight default link modaspBound       Number
highlight default link modaspCondition   Delimiter
highlight default link modaspPeriod      Delimiter
highlight default link modaspNumber      Number
highlight default link modaspVariable    Identifier
highlight default link modaspFunction    Function
highlight default link modaspName        Constant
highlight default link modaspInvalid     Error

let b:current_syntax = "modasp"

let &cpo = s:cpo_save
unlet s:cpo_save
