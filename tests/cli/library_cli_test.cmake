# morvelin-cli library list / add / rebuild on a scratch library. Expects
# CLI (the tool), DB (the demo database text), DATA (the data folder with
# the demo library's programs) and WORK (a scratch folder).

file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
set(ENV{MORVELIN_INI} ${WORK}/test.ini)
set(LIB ${WORK}/MINE.NDX)

function(run)
  execute_process(COMMAND ${CLI} ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  set(RC "${rc}" PARENT_SCOPE)
  set(OUT "${out}" PARENT_SCOPE)
  set(ERR "${err}" PARENT_SCOPE)
endfunction()

function(expect_ok what)
  if(NOT RC EQUAL 0)
    message(FATAL_ERROR "${what}: exit ${RC}\n${ERR}")
  endif()
endfunction()

function(expect_failure what status pattern)
  if(NOT RC EQUAL ${status})
    message(FATAL_ERROR "${what}: exit ${RC}, ${status} expected\n${OUT}${ERR}")
  endif()
  if(NOT ERR MATCHES "${pattern}")
    message(FATAL_ERROR "${what}: stderr lacks \"${pattern}\":\n${ERR}")
  endif()
endfunction()

function(expect_out what pattern)
  if(NOT OUT MATCHES "${pattern}")
    message(FATAL_ERROR "${what}: stdout lacks \"${pattern}\":\n${OUT}")
  endif()
endfunction()

# A library that is not there is not made by listing it.
run(library list --library ${LIB} --database ${DB})
expect_failure("list of no library" 1 "no library there")
if(EXISTS ${WORK}/MINE)
  message(FATAL_ERROR "list made the library folder")
endif()

# add: the component file as Add to Library names it, and the index.
run(library add ${DATA}/library/filters/tone_stage.ndr --group filters --library ${LIB} --database ${DB})
expect_ok("add tone_stage")
expect_out("add tone_stage" "MINE/filters/TONE_S00.ndx")
foreach(f filters/TONE_S00.ndx library.arc)
  if(NOT EXISTS ${WORK}/MINE/${f})
    message(FATAL_ERROR "add did not write ${f}")
  endif()
endforeach()
run(library add ${DATA}/library/delays/stereo_echo.ndr --group=delays --library=${LIB} --database ${DB})
expect_ok("add stereo_echo")

# The same name again: refused, unless --replace (then one record still).
run(library add ${DATA}/library/filters/tone_stage.ndr --group filters --library ${LIB} --database ${DB})
expect_failure("add twice" 1 "\"TONE_STAGE\" is already in the library")
run(library add ${DATA}/library/filters/tone_stage.ndr --group filters --replace --library ${LIB} --database ${DB})
expect_ok("add --replace")
if(ERR MATCHES "Overwrite")
  message(FATAL_ERROR "add --replace asked:\n${ERR}")
endif()

run(library list --library ${LIB} --database ${DB})
expect_ok("list")
expect_out("list" "filters +TONE_STAGE +filters/TONE_S00.ndx\n")
expect_out("list" "delays +STEREO_ECHO +delays/STEREO00.ndx\n")
expect_out("list" "2 components in ")

# Refused: a group that is not one folder name, a component named like an
# operator, a file that gives no program, missing arguments.
run(library add ${DATA}/library/filters/tone_stage.ndr --group ../out --library ${LIB} --database ${DB})
expect_failure("add to ../out" 2 "--group needs a plain folder name")
file(WRITE ${WORK}/delay.ndr "HEADM adc DELAY d 2 2 adc-null adc-null 4 adc-nullobj adc-nullobj\r\nAMP a adc-left 0.5\r\nTAIL tail\r\n")
run(library add ${WORK}/delay.ndr --group filters --library ${LIB} --database ${DB})
expect_failure("add DELAY" 1 "\"DELAY\" is the name of an operator")
# A component the extended form cannot hold is refused with the numbers
# before a file or a folder is made.
string(REPEAT "KNOB k K 0 1 0.5 0\r\n" 12000 knobs)
file(WRITE ${WORK}/huge.ndr "HEADM adc HUGE h 2 2 adc-null adc-null 4 adc-nullobj adc-nullobj\r\n${knobs}TAIL tail\r\n")
run(library add ${WORK}/huge.ndr --group huge --library ${LIB} --database ${DB})
expect_failure("add of a huge component" 1 "holds at most 32 766")
if(EXISTS ${WORK}/MINE/huge)
  message(FATAL_ERROR "the refused component left a folder behind")
endif()
run(library add ${WORK}/none.ndr --group filters --library ${LIB} --database ${DB})
expect_failure("add of no file" 1 "no SuperModule can be made of it")
run(library add ${DATA}/library/filters/tone_stage.ndr --library ${LIB} --database ${DB})
expect_failure("add without a group" 2 "needs one FILE and --group G")
run(library remove --library ${LIB})
expect_failure("unknown command" 2 "unknown library command \"remove\"")

# A damaged index counts as empty: the scan finds the files again.
file(WRITE ${WORK}/MINE/library.arc "this is not an index at all, not even close")
run(library list --library ${LIB} --database ${DB})
expect_ok("list with a damaged index")
expect_out("list with a damaged index" "2 components in ")

# rebuild: every file opened again, the index written even when nothing
# changed; a deleted component drops out; the folder may be given itself.
file(REMOVE ${WORK}/MINE/library.arc)
run(library rebuild --library ${WORK}/MINE --database ${DB})
expect_ok("rebuild")
expect_out("rebuild" "2 components in ")
if(NOT EXISTS ${WORK}/MINE/library.arc)
  message(FATAL_ERROR "rebuild wrote no index")
endif()
file(REMOVE ${WORK}/MINE/delays/STEREO00.ndx)
run(library rebuild --library ${LIB} --database ${DB})
expect_ok("rebuild after a delete")
expect_out("rebuild after a delete" "1 components in ")
run(library list --library ${LIB} --database ${DB})
if(OUT MATCHES "STEREO_ECHO")
  message(FATAL_ERROR "a deleted component is still listed:\n${OUT}")
endif()
