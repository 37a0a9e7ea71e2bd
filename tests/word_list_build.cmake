# The word list build on a tiny input: make_word_list converts two small lists (one of them a
# supplement) and the merge run writes the word list file, as the build does with Debian's
# lists; a missing list names its package.
#   -DCONVERTER=<make_word_list> -DCHECKER=<Spelvane> -DCASE=<the fixture folder> -DWORK=<work dir>
cmake_minimum_required(VERSION 3.20)
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
set(failed "")

function(expect what want got)
  if(NOT want STREQUAL got)
    string(APPEND failed "${what} differs.\n--- expected\n${want}\n--- actual\n${got}\n")
    set(failed "${failed}" PARENT_SCOPE)
  endif()
endfunction()

execute_process(COMMAND ${CONVERTER} -o tiny.words -l wtiny ${CASE}/list.txt
                        -s wtinyswiss ${CASE}/swiss.txt
                WORKING_DIRECTORY "${WORK}" RESULT_VARIABLE status OUTPUT_VARIABLE out)
expect("make_word_list status" "0" "${status}")
expect("make_word_list console"
       "tiny.words: 7 words; 2 lines skipped that could not be converted; 1 supplement words left out that write ss for ß\n"
       "${out}")
execute_process(COMMAND ${CHECKER} -m -l tiny.twl tiny.words
                WORKING_DIRECTORY "${WORK}" RESULT_VARIABLE status OUTPUT_QUIET)
expect("merge run status" "0" "${status}")
file(READ "${CASE}/expected.twl" want)
file(READ "${WORK}/tiny.twl" got)
expect("tiny.twl" "${want}" "${got}")

execute_process(COMMAND ${CONVERTER} -o none.words -l wtiny ${CASE}/list.txt
                        -l wnosuch ${CASE}/nosuch.txt
                WORKING_DIRECTORY "${WORK}" RESULT_VARIABLE status OUTPUT_VARIABLE out)
expect("status with a missing list" "1" "${status}")
expect("console with a missing list"
       "could not open ${CASE}/nosuch.txt: install the Debian package wnosuch\n" "${out}")
if(EXISTS "${WORK}/none.words")
  string(APPEND failed "none.words was written although a list is missing\n")
endif()

if(NOT failed STREQUAL "")
  message(FATAL_ERROR "${failed}")
endif()
