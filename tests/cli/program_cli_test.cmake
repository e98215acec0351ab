# morvelin-cli convert / check / new / show on the demo programs and on
# damaged ones. Expects CLI (the tool), DB (the demo database text), DATA
# (the folder of the demo programs) and WORK (a scratch folder).

file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
set(ENV{MORVELIN_INI} ${WORK}/test.ini)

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

function(expect_same a b what)
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${a} ${b} RESULT_VARIABLE differ)
  if(differ)
    message(FATAL_ERROR "${what}: ${a} and ${b} differ")
  endif()
endfunction()

file(GLOB plain_demos ${DATA}/*.ndr)
file(GLOB extended_demos ${DATA}/*.ndx)
list(LENGTH plain_demos n_plain)
list(LENGTH extended_demos n_extended)
if(n_plain LESS 2 OR n_extended LESS 2)
  message(FATAL_ERROR "expected at least two demo programs of each form")
endif()

# Plain to extended to plain: no change in the plain text.
foreach(demo ${plain_demos})
  get_filename_component(name ${demo} NAME_WE)
  run(check ${demo} --database ${DB})
  expect_ok("check ${name}.ndr")
  run(convert ${demo} ${WORK}/${name}.ndx --database ${DB})
  expect_ok("convert ${name}.ndr to .ndx")
  run(convert ${WORK}/${name}.ndx ${WORK}/${name}.ndr --database ${DB})
  expect_ok("convert ${name}.ndx to .ndr")
  if(NOT ERR MATCHES "Saving Nodrel: Saving a file with a .NDR extension will mean")
    message(FATAL_ERROR "writing the plain form did not warn:\n${ERR}")
  endif()
  expect_same(${demo} ${WORK}/${name}.ndr "${name}: plain, extended, plain")
endforeach()

# Extended to extended: byte for byte when the path written is the same.
foreach(demo ${extended_demos})
  get_filename_component(name ${demo} NAME_WE)
  run(convert ${demo} ${WORK}/${name}-x.ndx --database ${DB})
  expect_ok("convert ${name}.ndx")
  file(COPY_FILE ${WORK}/${name}-x.ndx ${WORK}/${name}-before.ndx)
  run(convert ${WORK}/${name}-x.ndx ${WORK}/${name}-x.ndx --database ${DB})
  expect_ok("convert ${name}-x.ndx onto itself")
  expect_same(${WORK}/${name}-before.ndx ${WORK}/${name}-x.ndx "${name}: extended, extended")
  # The committed extended demo holds the same program as the plain one.
  if(EXISTS ${DATA}/${name}.ndr)
    run(convert ${demo} ${WORK}/${name}-from-x.ndr --database ${DB})
    expect_ok("convert ${name}.ndx to .ndr")
    expect_same(${DATA}/${name}.ndr ${WORK}/${name}-from-x.ndr "${name}: demo forms agree")
  endif()
endforeach()

# new: the program a new document starts with.
run(new ${WORK}/new.ndr --database ${DB})
expect_ok("new")
file(READ ${WORK}/new.ndr text HEX)
string(HEX "HEADM \"adc\" \"Empty\" \"Empty\" 2 2 adc-null adc-null 4 adc-nullobj adc-nullobj\r\nTAIL \"tail\"\r\n" expected)
if(NOT text STREQUAL expected)
  message(FATAL_ERROR "new wrote:\n${text}\nnot\n${expected}")
endif()

# show: one line per module, SuperModules with their insides indented.
run(show ${DATA}/supermod_demo_plain.ndr --database ${DB})
expect_ok("show")
foreach(pattern "\n  echo2 \\(ECHO_TONE\\) SuperModule, 3 inner modules\n"
                "\n      lp \\(FILTER\\): in <- echo2/d2-out, mode = 0, freq = 2500"
                "\n  ; Two echo SuperModules")
  if(NOT OUT MATCHES "${pattern}")
    message(FATAL_ERROR "show lacks \"${pattern}\":\n${OUT}")
  endif()
endforeach()

# check reports unresolved references and unknown operators.
file(WRITE ${WORK}/unresolved.ndr "HEADM adc t g 2 2 nowhere-out adc-null 4 adc-nullobj adc-nullobj\r\nTAIL tail\r\n")
run(check ${WORK}/unresolved.ndr --database ${DB})
expect_failure("check unresolved" "Loading Nodrel: Cannot find signal: nowhere-out")
if(NOT OUT MATCHES "1 unresolved references")
  message(FATAL_ERROR "check did not count the reference:\n${OUT}")
endif()
# check reports values a number field cannot hold: not a number, and out
# of the evaluated limits (the knob's value is a number field; the reverb's
# size a control input with limits 0 to 1), with module, field and line.
file(READ ${DATA}/demo.ndr demo_text)
string(REPLACE "KNOB \"time\" \"Delay\" 1 1000 250 0" "KNOB \"time\" \"Delay\" 1 1000 \"'2x\" 0" bad_text "${demo_text}")
string(REPLACE "REVERB \"verb\" mix-out adc-right 0.5" "REVERB \"verb\" mix-out adc-right 5" bad_text "${bad_text}")
file(WRITE ${WORK}/badvalues.ndr "${bad_text}")
run(check ${WORK}/badvalues.ndr --database ${DB})
if(NOT RC EQUAL 1)
  message(FATAL_ERROR "check of bad values: exit ${RC}, 1 expected\n${OUT}${ERR}")
endif()
foreach(finding "badvalues.ndr:3: time-value \"'2x\": not a number"
                "badvalues.ndr:9: verb-size \"5\": above the maximum 1"
                "0 unresolved references, 0 unknown operators, 2 bad values")
  string(FIND "${OUT}" "${finding}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "check did not report \"${finding}\":\n${OUT}")
  endif()
endforeach()

# A SuperModule file as older versions wrote it, its outside-fed inputs
# neither connected nor given a value (""): check says so and fails;
# convert reads them as unconnected and writes a file check accepts. No
# internal check fires on the way.
file(WRITE ${WORK}/oldsmod.ndr "HEADM adc DLYFLT DLYFLT 2 2 adc-null adc-null 4 adc-nullobj adc-nullobj\r\n;Ss=GROUP 2 DLYFLT dlyflt\r\nDELAY dly \"\" 1000 \"\" 0.35 0.5\r\nFILTER flt dly-out 0 \"\" 0.707\r\nTAIL tail\r\n")
run(check ${WORK}/oldsmod.ndr --database ${DB})
if(NOT RC EQUAL 1 OR NOT OUT MATCHES "3 inputs with neither a source nor a value")
  message(FATAL_ERROR "check of empty inputs: exit ${RC}, 1 expected\n${OUT}${ERR}")
endif()
run(convert ${WORK}/oldsmod.ndr ${WORK}/oldsmod-fixed.ndr --database ${DB})
expect_ok("convert of empty inputs")
if(ERR MATCHES "Assertion Failed")
  message(FATAL_ERROR "convert fired an internal check:\n${ERR}")
endif()
run(check ${WORK}/oldsmod-fixed.ndr --database ${DB})
expect_ok("check of the converted file")

# convert to the extended form of a program beyond its limit: refused
# with the numbers and the way out, nothing written; the plain form takes it.
string(REPEAT "KNOB k K 0 1 0.5 0\r\n" 12000 knobs)
file(WRITE ${WORK}/huge.ndr "HEADM adc huge h 2 2 adc-null adc-null 4 adc-nullobj adc-nullobj\r\n${knobs}TAIL tail\r\n")
run(convert ${WORK}/huge.ndr ${WORK}/huge.ndx --database ${DB})
expect_failure("convert of a huge program" "holds at most 32 766. Nothing was written. Save it in the plain form")
if(EXISTS ${WORK}/huge.ndx)
  message(FATAL_ERROR "the refused conversion wrote ${WORK}/huge.ndx")
endif()
run(convert ${WORK}/huge.ndr ${WORK}/huge2.ndr --database ${DB})
expect_ok("convert of a huge program to the plain form")

file(WRITE ${WORK}/unknown.ndr "HEADM adc t g 2 2 adc-null adc-null 4 adc-nullobj adc-nullobj\r\nBOGUS b 1\r\nTAIL tail\r\n")
run(check ${WORK}/unknown.ndr --database ${DB})
expect_failure("check unknown operator" "Loading Nodrel: Unknown Operator in line: 2 \"BOGUS\"")

# Failures: a missing input, a folder that cannot be written, a bad option.
run(convert ${WORK}/missing.ndr ${WORK}/out.ndx --database ${DB})
expect_failure("convert of a missing file" "cannot read the program")
run(convert ${DATA}/demo.ndr ${WORK}/no/such/folder/out.ndx --database ${DB})
expect_failure("convert into a missing folder" "cannot write the program")
run(convert ${DATA}/demo.ndr --database ${DB})
if(NOT RC EQUAL 2)
  message(FATAL_ERROR "convert with one path: exit ${RC}, 2 expected")
endif()

# A folder, a FIFO and a device as the program: a failure with the
# reason, never a hang or an uncaught exception.
file(MAKE_DIRECTORY ${WORK}/folder.ndr)
execute_process(COMMAND mkfifo ${WORK}/fifo.ndr RESULT_VARIABLE made)
if(NOT made EQUAL 0)
  message(FATAL_ERROR "mkfifo failed")
endif()
foreach(cmd check show convert)
  set(extra)
  if(cmd STREQUAL "convert")
    set(extra ${WORK}/out-of-nothing.ndx)
  endif()
  run(${cmd} ${WORK}/folder.ndr ${extra} --database ${DB})
  expect_failure("${cmd} of a folder" "folder.ndr: cannot read the program \\(it is a folder\\)")
  run(${cmd} ${WORK}/fifo.ndr ${extra} --database ${DB})
  expect_failure("${cmd} of a FIFO" "fifo.ndr: cannot read the program \\(it is not a regular file\\)")
  run(${cmd} /dev/zero ${extra} --database ${DB})
  expect_failure("${cmd} of a device" "cannot read the program \\(it is not a regular file\\)")
  if(ERR MATCHES "internal error")
    message(FATAL_ERROR "${cmd}: an exception escaped:\n${ERR}")
  endif()
endforeach()
run(check ${DATA}/demo.ndr --database ${WORK}/fifo.ndr)
expect_failure("a FIFO as the database" "\\(it is not a regular file\\)")

# A read-only target is not overwritten, also by root, and the reason is
# given; so is a folder in place of the target.
file(WRITE ${WORK}/ro.ndx "kept")
file(CHMOD ${WORK}/ro.ndx PERMISSIONS OWNER_READ GROUP_READ)
run(convert ${DATA}/demo.ndr ${WORK}/ro.ndx --database ${DB})
expect_failure("convert onto a read-only file" "ro.ndx: cannot write the program \\(the file is read-only\\)")
file(READ ${WORK}/ro.ndx kept)
if(NOT kept STREQUAL "kept")
  message(FATAL_ERROR "convert overwrote a read-only file")
endif()
run(convert ${DATA}/demo.ndr ${WORK}/folder.ndr --database ${DB})
expect_failure("convert onto a folder" "cannot write the program \\(it is a folder\\)")
run(convert ${DATA}/demo.ndr ${WORK}/no/such/folder/out.ndr --database ${DB})
expect_failure("convert into a missing folder" "\\(the folder: No such file or directory\\)")

# A zero byte in a name is shown, not taken for the end of the output.
execute_process(COMMAND ${CMAKE_COMMAND} -E env LC_ALL=C sed "s/Demo delay/Demo\\x00delay/" ${DATA}/demo.ndx
                OUTPUT_FILE ${WORK}/zero.ndx RESULT_VARIABLE patched)
if(NOT patched EQUAL 0)
  message(FATAL_ERROR "could not make the program with a zero byte")
endif()
run(show ${WORK}/zero.ndx --database ${DB})
expect_ok("show of a title with a zero byte")
if(NOT OUT MATCHES "Program \"Demo\\\\x00delay\", 10 modules" OR NOT OUT MATCHES "tail \\(TAIL\\)\n$")
  message(FATAL_ERROR "show cut the output at the zero byte:\n${OUT}")
endif()

# reposition: a straight chain (listed out of order) becomes one row at
# x = 100, 250, 400 and y = 100; an unconnected knob goes to the row below
# it, 25 under the boxes.
file(WRITE ${WORK}/chain.ndr
  "HEADM adc \"Chain\" demo 2 2 c-out c-out 1 adc-nullobj adc-nullobj\r\n"
  "LOWPASS c b-out 2000\r\nLOWPASS a adc-in1 2000\r\nLOWPASS b a-out 2000\r\n"
  "KNOB k \"K\" 0 1 0.5 0\r\nTAIL demo\r\n")
run(reposition ${WORK}/chain.ndr ${WORK}/chain-laid.ndr --database ${DB})
expect_ok("reposition chain.ndr")
file(READ ${WORK}/chain-laid.ndr laid)
foreach(line "LOWPASS \"a\" adc-in1 2000 ;=100,100,100,0" "LOWPASS \"b\" a-out 2000 ;=250,100,100,0"
             "LOWPASS \"c\" b-out 2000 ;=400,100,100,0" "KNOB \"k\" \"K\" 0 1 0.5 0 ;=100,225,100,0")
  string(FIND "${laid}" "${line}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "reposition: \"${line}\" missing in\n${laid}")
  endif()
endforeach()
run(reposition ${WORK}/missing.ndr ${WORK}/x.ndr --database ${DB})
expect_failure("reposition of a missing file" "cannot read the program")
run(reposition ${WORK}/fifo.ndr ${WORK}/x.ndr --database ${DB})
expect_failure("reposition of a FIFO" "fifo.ndr: cannot read the program \\(it is not a regular file\\)")
run(reposition ${WORK}/chain.ndr ${WORK}/folder.ndr --database ${DB})
expect_failure("reposition onto a folder" "folder.ndr: cannot write the program \\(it is a folder\\)")
run(reposition ${WORK}/chain.ndr)
if(NOT RC EQUAL 2)
  message(FATAL_ERROR "reposition with one argument: exit ${RC}, usage error expected")
endif()
