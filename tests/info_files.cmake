# The checked-in German info files are what tools/make-german-inf writes: runs make_info_file
# into a work directory and compares the results byte for byte.
#   -DGENERATOR=<make_info_file> -DDATA=<the data directory> -DWORK=<work dir>
cmake_minimum_required(VERSION 3.20)
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
set(failed "")
foreach(variant IN ITEMS "utf8;german.inf" "latin1;german-latin1.inf")
  list(GET variant 0 encoding)
  list(GET variant 1 name)
  execute_process(COMMAND ${GENERATOR} ${encoding} ${DATA}/Spelvane.inf ${DATA}/german.part
                          ${WORK}/${name}
                  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT status EQUAL 0)
    string(APPEND failed "make_info_file ${encoding} failed (${status}): ${out}\n")
    continue()
  endif()
  file(READ "${DATA}/${name}" want HEX)
  file(READ "${WORK}/${name}" got HEX)
  if(NOT want STREQUAL got)
    string(APPEND failed "data/${name} is not what tools/make-german-inf writes: run it\n")
  endif()
endforeach()
if(NOT failed STREQUAL "")
  message(FATAL_ERROR "${failed}")
endif()
