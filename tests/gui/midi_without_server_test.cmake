# The editor with MIDI chosen where no MIDI system runs (no ALSA sequencer,
# no JACK server of the name given) says so in one line on stderr, not in
# libjack's and RtMidi's thirty. Expects EDITOR, DEMO and WORK.
if(EXISTS /dev/snd/seq)
  message(STATUS "an ALSA sequencer is here: nothing to test")
  return()
endif()
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
file(WRITE ${WORK}/MORVELIN.INI "[Drivers]\nCommName=0\n")
# The editor runs until it is stopped: a few seconds are enough for the
# start-up, which opens the link.
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env MORVELIN_INI=${WORK}/MORVELIN.INI QT_QPA_PLATFORM=offscreen
          JACK_DEFAULT_SERVER=morvelin-no-such-server XDG_STATE_HOME=${WORK}/state
          ${EDITOR} --new-instance ${DEMO}
  TIMEOUT 4 ERROR_VARIABLE err OUTPUT_QUIET)
# Qt's own notes about the platform are not the editor's.
string(REGEX REPLACE "[^\n]*(QStandardPaths|propagateSizeHints)[^\n]*\n?" "" err "${err}")
string(STRIP "${err}" err)
if(NOT err STREQUAL "morvelin: MIDI is off: no ALSA sequencer and no JACK server running")
  message(FATAL_ERROR "stderr was:\n${err}")
endif()
