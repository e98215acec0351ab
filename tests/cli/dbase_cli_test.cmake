# morvelin-cli dbase list / store on the demo database and on damaged files.
# Expects CLI (the tool), DEMO (the demo database text) and WORK (a scratch folder).

file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})

# Runs the tool; out/err/rc in the caller's OUT, ERR, RC.
function(run)
  # A command that hangs (on a FIFO, say) fails the test instead of
  # holding it up.
  execute_process(COMMAND ${CLI} ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err
                  TIMEOUT 60)
  set(RC "${rc}" PARENT_SCOPE)
  set(OUT "${out}" PARENT_SCOPE)
  set(ERR "${err}" PARENT_SCOPE)
endfunction()

function(expect_ok what)
  if(NOT RC EQUAL 0)
    message(FATAL_ERROR "${what}: exit ${RC}\n${ERR}")
  endif()
endfunction()

function(expect_failure what pattern)
  if(RC EQUAL 0)
    message(FATAL_ERROR "${what}: exit 0, failure expected")
  endif()
  if(NOT ERR MATCHES "${pattern}")
    message(FATAL_ERROR "${what}: stderr lacks \"${pattern}\":\n${ERR}")
  endif()
endfunction()

# store of the text, then store of the result: identical stored files.
run(dbase store ${DEMO} ${WORK}/first.SBS)
expect_ok("store of the demo text")
run(dbase store ${WORK}/first.SBS ${WORK}/second.SBS)
expect_ok("store of the stored form")
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${WORK}/first.SBS ${WORK}/second.SBS
                RESULT_VARIABLE differ)
if(differ)
  message(FATAL_ERROR "storing the stored form changed it")
endif()
file(READ ${WORK}/first.SBS head LIMIT 20 HEX)
if(NOT head MATCHES "^....ffff01000c00")
  message(FATAL_ERROR "not the stored form: ${head}")
endif()

# list shows every operator of the demo, and the two pass-through operators.
run(dbase list ${WORK}/first.SBS)
expect_ok("list")
file(STRINGS ${DEMO} names REGEX "^ *OPERATOR_NAME:")
list(LENGTH names count)
if(count LESS 40)
  message(FATAL_ERROR "the demo has only ${count} operators")
endif()
foreach(line ${names} "OPERATOR_NAME:A_TO_A" "OPERATOR_NAME:C_TO_C")
  string(REGEX REPLACE "^ *OPERATOR_NAME:" "" name "${line}")
  string(TOUPPER "${name}" name)
  if(NOT OUT MATCHES "(^|\n)${name}  class ")
    message(FATAL_ERROR "list does not show ${name}")
  endif()
endforeach()
math(EXPR total "${count} + 2")
if(NOT OUT MATCHES "\n${total} operators\n$")
  message(FATAL_ERROR "list does not end with \"${total} operators\"")
endif()
if(NOT OUT MATCHES "\n  MULTIPLE [^\n]*ACTION_SPECIFIER:@chans\n    SIGNAL +in~1")
  message(FATAL_ERROR "list does not nest the repeated channel block")
endif()

# The channel limit reaches the head's count fields.
run(dbase list ${DEMO} --channels 4)
expect_ok("list --channels 4")
if(NOT OUT MATCHES "ED_INT +chans [^\n]*MAXIMUM:4")
  message(FATAL_ERROR "--channels 4 did not limit chans")
endif()
run(dbase list ${DEMO} --channels four)
expect_failure("--channels four" "--channels needs a number")

# Damaged and missing files fail with a message.
file(WRITE ${WORK}/open.txt "{{TYPE:OPERATOR\nOPERATOR_NAME:x\n}")
run(dbase list ${WORK}/open.txt)
expect_failure("unclosed description" "damaged: description 1 is not complete")
# A stored file cut short.
execute_process(COMMAND head -c 300 ${WORK}/first.SBS OUTPUT_FILE ${WORK}/cut.SBS)
run(dbase list ${WORK}/cut.SBS)
expect_failure("truncated stored file" "The module database file is damaged \\(")
run(dbase store ${WORK}/missing.SBS ${WORK}/out.SBS)
expect_failure("missing input" "Cannot open the module database file")
if(EXISTS ${WORK}/out.SBS)
  message(FATAL_ERROR "a failed store wrote its output")
endif()
run(dbase store ${DEMO} ${WORK}/no/such/folder/out.SBS)
expect_failure("unwritable output" "NdrDbase Error: Cannot save database")
# Without a file: the database the editor reads (the build tree's own).
run(dbase list)
expect_ok("list without a file")
if(NOT OUT MATCHES "DELAY")
  message(FATAL_ERROR "list without a file did not list the editor's database:\n${OUT}")
endif()
run(dbase list ${DEMO} ${DEMO})
expect_failure("list of two files" "at most one FILE")
run(--version)
expect_ok("--version")
if(NOT OUT MATCHES "^morvelin-cli [0-9]+\\.[0-9]+")
  message(FATAL_ERROR "--version printed: ${OUT}")
endif()
run(nosuchcommand)
expect_failure("unknown command" "unknown command")
run(--help)
expect_ok("--help")
if(NOT OUT MATCHES "dbase")
  message(FATAL_ERROR "--help does not name dbase")
endif()

# A FIFO and a folder as the database: a failure with the reason, no hang.
execute_process(COMMAND mkfifo ${WORK}/fifo.SBS RESULT_VARIABLE made)
if(NOT made EQUAL 0)
  message(FATAL_ERROR "mkfifo failed")
endif()
run(dbase list ${WORK}/fifo.SBS)
expect_failure("list of a FIFO" "\\(it is not a regular file\\)")
run(dbase list ${WORK})
expect_failure("list of a folder" "\\(it is a folder\\)")

# Saving says why it failed: a folder, a read-only file (also for root).
run(dbase store ${DEMO} ${WORK})
expect_failure("store onto a folder" "Cannot save database \\(it is a folder\\)")
file(WRITE ${WORK}/ro.SBS "kept")
file(CHMOD ${WORK}/ro.SBS PERMISSIONS OWNER_READ)
run(dbase store ${DEMO} ${WORK}/ro.SBS)
expect_failure("store onto a read-only file" "Cannot save database \\(the file is read-only\\)")

# A zero byte in a text of the database is shown, not the end of the line.
run(dbase store ${DEMO} ${WORK}/plain.SBS)
expect_ok("store for the zero-byte test")
execute_process(COMMAND ${CMAKE_COMMAND} -E env LC_ALL=C sed "s/inputs and outputs/inputs\\x00and outputs/" ${WORK}/plain.SBS
                OUTPUT_FILE ${WORK}/zero.SBS RESULT_VARIABLE patched)
run(dbase list ${WORK}/zero.SBS)
expect_ok("list with a zero byte")
if(NOT OUT MATCHES "HEADM  class SYSTEM  \"inputs\\\\x00and outputs of the Vortan\"\n")
  message(FATAL_ERROR "list cut the line at the zero byte:\n${OUT}")
endif()
