# morvelin --version and --help print and exit without a display or a
# window (an editor that opened instead would hang until the timeout).
# Expects EDITOR and VERSION.
foreach(option --version --help)
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env --unset=DISPLAY --unset=WAYLAND_DISPLAY
            --unset=QT_QPA_PLATFORM ${EDITOR} ${option}
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 20)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "morvelin ${option}: ${rc}\n${err}")
  endif()
  set(${option} "${out}")
endforeach()
if(NOT "${--version}" STREQUAL "morvelin ${VERSION}\n")
  message(FATAL_ERROR "--version printed: ${--version}")
endif()
foreach(part "Usage: morvelin" "--new-instance" "--export-picture" "settings" "module database")
  string(FIND "${--help}" "${part}" at)
  if(at LESS 0)
    message(FATAL_ERROR "--help lacks \"${part}\":\n${--help}")
  endif()
endforeach()
