# Writes the checking parser's grammar: parser.y with its recovery rule, which stands there in a
# comment between a line "BEGIN RECOVERY" and a line "END RECOVERY */".
# Called with -DGRAMMAR=... -DOUTPUT=...
file(READ ${GRAMMAR} text)
string(FIND "${text}" "\nBEGIN RECOVERY\n" begin)
string(FIND "${text}" "\nEND RECOVERY */\n" end)
if(begin EQUAL -1 OR end EQUAL -1)
  message(FATAL_ERROR "${GRAMMAR} has no recovery rule between BEGIN RECOVERY and END RECOVERY */")
endif()
# The rule closes the comment before it; the comment's last line goes.
string(REPLACE "\nBEGIN RECOVERY\n" " */\n" text "${text}")
string(REPLACE "\nEND RECOVERY */\n" "\n" text "${text}")
file(WRITE ${OUTPUT}.tmp "${text}")
file(COPY_FILE ${OUTPUT}.tmp ${OUTPUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUTPUT}.tmp)
