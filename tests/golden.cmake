# Runs one golden case: copies the case's input files into a fresh work directory, runs the
# program there with the case's arguments and environment, and compares standard output, exit
# status and every file in the work directory byte for byte with the case's expected/ folder.
# Anything on standard error fails the case, and so does a file the run leaves that expected/
# does not list. A case without expected/ fails and names the files where the run's output,
# status and files wait to be checked and copied.
#   -DPROGRAM=<binary> -DCASE=<source dir of the case> -DWORK=<work dir> [-DPREPEND_INFO=<file>]
#   -DDATA=<the shipped data folder, which env may name as @DATA@>
# Case files: args (one argument per line), env (optional, KEY=VALUE per line), fsize
# (optional, a file size limit in 512-byte blocks; SIGXFSZ is ignored), nofile (optional, a
# limit of open files), any input files, expected/stdout, expected/status and
# expected/<every file the run writes or changes>.

cmake_minimum_required(VERSION 3.20)

foreach(var PROGRAM CASE WORK)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "golden.cmake needs -D${var}=")
  endif()
endforeach()

file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
file(GLOB_RECURSE inputs RELATIVE "${CASE}" LIST_DIRECTORIES false "${CASE}/*")
set(control args env fsize nofile)
set(input_files "")
foreach(f IN LISTS inputs)
  if(f MATCHES "^expected/" OR f IN_LIST control)
    continue()
  endif()
  get_filename_component(dir "${WORK}/${f}" DIRECTORY)
  file(MAKE_DIRECTORY "${dir}")
  file(COPY "${CASE}/${f}" DESTINATION "${dir}")
  list(APPEND input_files "${f}")
endforeach()

# With -DPREPEND_INFO=<file>, every info file of the case begins with that file's entries: the
# case then shows that those entries change nothing.
if(DEFINED PREPEND_INFO)
  file(READ "${PREPEND_INFO}" prepended)
  foreach(f IN LISTS input_files)
    if(f MATCHES "\\.inf$")
      file(READ "${WORK}/${f}" original)
      file(WRITE "${WORK}/${f}" "${prepended}${original}")
    endif()
  endforeach()
endif()

set(args "")
if(EXISTS "${CASE}/args")
  file(STRINGS "${CASE}/args" args)
endif()
set(env_cmd ${CMAKE_COMMAND} -E env --unset=SPELL --unset=QEDIT)
if(EXISTS "${CASE}/env")
  file(STRINGS "${CASE}/env" env_lines)
  foreach(line IN LISTS env_lines)
    string(REPLACE "@WORK@" "${WORK}" line "${line}")
    string(REPLACE "@DATA@" "${DATA}" line "${line}")
    list(APPEND env_cmd "${line}")
  endforeach()
endif()
set(run ${PROGRAM} ${args})
# Limits are set by a shell that then becomes the program. Newlines, not semicolons: a
# semicolon would split the CMake list.
set(limits "")
if(EXISTS "${CASE}/fsize")
  file(STRINGS "${CASE}/fsize" blocks)
  string(APPEND limits "ulimit -f ${blocks}\ntrap '' XFSZ\n")
endif()
if(EXISTS "${CASE}/nofile")
  file(STRINGS "${CASE}/nofile" files)
  string(APPEND limits "ulimit -n ${files}\n")
endif()
if(NOT limits STREQUAL "")
  set(run /bin/sh -c "${limits}exec \"$0\" \"$@\"" ${run})
endif()

# Every run is bounded: one that never ends (a template that is a device) is stopped and fails
# with a status that no expected file holds.
execute_process(COMMAND ${env_cmd} ${run}
                WORKING_DIRECTORY "${WORK}"
                TIMEOUT 60
                RESULT_VARIABLE status
                OUTPUT_FILE "${WORK}/../${CASE_NAME}.stdout"
                ERROR_VARIABLE err
                INPUT_FILE /dev/null)

file(WRITE "${WORK}/../${CASE_NAME}.status" "${status}\n")

set(failed "")
if(NOT err STREQUAL "")
  string(APPEND failed "standard error is not empty:\n${err}\n")
endif()

# A new case: show where the run left what it did, to be checked by hand and copied.
if(NOT IS_DIRECTORY "${CASE}/expected")
  get_filename_component(out "${WORK}/.." ABSOLUTE)
  message(FATAL_ERROR "golden case ${CASE_NAME} has no expected/ folder yet. The run left\n"
          "  its standard output in ${out}/${CASE_NAME}.stdout\n"
          "  its exit status (${status}) in ${out}/${CASE_NAME}.status\n"
          "  its files beside the inputs in ${WORK}/\n${failed}")
endif()

function(compare what expected_file actual_file)
  if(NOT EXISTS "${actual_file}")
    string(APPEND failed "${what}: the run did not write it\n")
    set(failed "${failed}" PARENT_SCOPE)
    return()
  endif()
  file(READ "${expected_file}" want HEX)
  file(READ "${actual_file}" got HEX)
  if(NOT want STREQUAL got)
    file(READ "${expected_file}" want_text)
    file(READ "${actual_file}" got_text)
    string(APPEND failed "${what} differs.\n--- expected\n${want_text}\n--- actual\n${got_text}\n")
  endif()
  set(failed "${failed}" PARENT_SCOPE)
endfunction()

compare("stdout" "${CASE}/expected/stdout" "${WORK}/../${CASE_NAME}.stdout")
file(STRINGS "${CASE}/expected/status" want_status)
if(NOT status STREQUAL want_status)
  string(APPEND failed "exit status ${status}, expected ${want_status}\n")
endif()

file(GLOB_RECURSE expected_files RELATIVE "${CASE}/expected" LIST_DIRECTORIES false
     "${CASE}/expected/*")
list(REMOVE_ITEM expected_files stdout status)
foreach(f IN LISTS expected_files)
  compare("${f}" "${CASE}/expected/${f}" "${WORK}/${f}")
endforeach()

file(GLOB_RECURSE present RELATIVE "${WORK}" LIST_DIRECTORIES false "${WORK}/*")
foreach(f IN LISTS present)
  if(NOT f IN_LIST expected_files AND NOT f IN_LIST input_files)
    string(APPEND failed "unexpected file left behind: ${f}\n")
  endif()
endforeach()

if(NOT failed STREQUAL "")
  message(FATAL_ERROR "golden case ${CASE_NAME}:\n${failed}")
endif()
