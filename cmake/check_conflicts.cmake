# Fails unless bison finds exactly the grammar's known conflicts: 4 shift/reduce, 14 reduce/reduce.
# Called with -DBISON=... -DGRAMMAR=... -DSTAMP=...
get_filename_component(stamp_dir ${STAMP} DIRECTORY)
file(MAKE_DIRECTORY ${stamp_dir})
# Bison's messages are read in the C locale, whatever the user's language.
execute_process(COMMAND ${CMAKE_COMMAND} -E env LC_ALL=C LANGUAGE= LANG=C
                        ${BISON} -Wconflicts-sr -Wconflicts-rr -o ${STAMP}.cpp ${GRAMMAR}
                ERROR_VARIABLE report RESULT_VARIABLE result)
file(REMOVE ${STAMP}.cpp)
set(sr 0)
set(rr 0)
if(report MATCHES "([0-9]+) shift/reduce conflict")
  set(sr ${CMAKE_MATCH_1})
endif()
if(report MATCHES "([0-9]+) reduce/reduce conflict")
  set(rr ${CMAKE_MATCH_1})
endif()
if(NOT result EQUAL 0 OR NOT sr EQUAL 4 OR NOT rr EQUAL 14)
  message(FATAL_ERROR "The grammar has ${sr} shift/reduce and ${rr} reduce/reduce conflicts; "
                      "it must have 4 and 14.\n${report}")
endif()
file(WRITE ${STAMP} "4 shift/reduce, 14 reduce/reduce\n")
