# morvelin-cli diff: exit statuses, the line and JSON forms, both forms of
# file read alike. Expects CLI, DB (the demo database text), DATA (the demo
# programs) and WORK (a scratch folder).

file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
set(ENV{MORVELIN_INI} ${WORK}/test.ini)

function(run)
  execute_process(COMMAND ${CLI} diff ${ARGN} --database ${DB} RESULT_VARIABLE rc
                  OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 60)
  set(RC "${rc}" PARENT_SCOPE)
  set(OUT "${out}" PARENT_SCOPE)
  set(ERR "${err}" PARENT_SCOPE)
endfunction()

function(expect rc out what)
  if(NOT RC EQUAL ${rc})
    message(FATAL_ERROR "${what}: exit ${RC}, ${rc} expected\n${OUT}\n${ERR}")
  endif()
  if(NOT "${OUT}" STREQUAL "${out}")
    message(FATAL_ERROR "${what}: output\n${OUT}\nexpected\n${out}")
  endif()
endfunction()

# The same program in its two forms is the same program; the extended form
# keeps places the plain one keeps too.
run(${DATA}/demo.ndr ${DATA}/demo.ndx)
expect(0 "" "demo.ndr against demo.ndx")
run(${DATA}/demo.ndr ${DATA}/demo.ndr --positions --format json)
expect(0 "[]\n" "a program against itself, as JSON")

# One value, one connection and one renamed module changed.
file(READ ${DATA}/demo.ndr text)
string(REPLACE "time-out 0.35" "time-out 0.45" text "${text}")
string(REPLACE "FILTER \"flt\" dly-out" "FILTER \"flt\" wobble-out" text "${text}")
string(REPLACE "\"mix\"" "\"mixer\"" text "${text}")
string(REPLACE "mix-out" "mixer-out" text "${text}")
file(WRITE ${WORK}/changed.ndr "${text}")
run(${DATA}/demo.ndr ${WORK}/changed.ndr)
expect(1 "value \"dly\" feedback: \"0.35\" -> \"0.45\"
connection \"flt\" in: \"dly-out\" -> \"wobble-out\"
renamed \"mix\" -> \"mixer\" (MIXER)
" "a changed copy")
run(${DATA}/demo.ndr ${WORK}/changed.ndr --format=json)
if(NOT RC EQUAL 1 OR NOT OUT MATCHES "^\\[\n  {\"kind\": \"value\", \"module\": \"dly\"")
  message(FATAL_ERROR "JSON of a changed copy: exit ${RC}\n${OUT}")
endif()

# Trouble is 2: a file that cannot be read, a wrong command line.
run(${DATA}/demo.ndr ${WORK}/missing.ndr)
if(NOT RC EQUAL 2 OR NOT ERR MATCHES "missing.ndr")
  message(FATAL_ERROR "a missing file: exit ${RC}\n${ERR}")
endif()
run(${DATA}/demo.ndr)
expect(2 "" "one file")
run(${DATA}/demo.ndr ${DATA}/demo.ndx --format xml)
expect(2 "" "an unknown format")
