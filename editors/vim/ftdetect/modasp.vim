" Models translated by modasp.
autocmd BufRead,BufNewFile *.ma setfiletype modasp
