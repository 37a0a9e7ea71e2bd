# The word list build on a tiny input: make_word_list converts two small lists (one of them a
# supplement) and the merge run writes the word list file, as the build does with Debian's
# lists; a missing list names its package. The lists of left-out words: -x its words, -n its
# words and their one-edit neighbours (a command form one letter, a final s no edit, no
# neighbours of a possessive), -d what its words give with a letter deleted (four letters on).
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

function(left_out name args console words)
  execute_process(COMMAND ${CONVERTER} -o ${name}.words ${args}
                  WORKING_DIRECTORY "${WORK}" RESULT_VARIABLE status OUTPUT_VARIABLE out)
  expect("${name} status" "0" "${status}")
  expect("${name} console" "${name}.words: ${console}\n" "${out}")
  file(READ "${WORK}/${name}.words" got)
  string(REPLACE ";" "\t1\n" want "${words};end-of-file\t-1\n")
  expect("${name}.words" "${want}" "${got}")
  set(failed "${failed}" PARENT_SCOPE)
endfunction()
left_out(rare "-l;wrare;${CASE}/rare.txt;-n;wcore;${CASE}/core.txt"
         "4 words; 0 lines skipped that could not be converted; 1 words left out that a list of left-out words holds; 6 words left out one edit away from one of them"
         "amplicon;caf\\'e@s;feedbacks;herbivores")
left_out(english "-l;wenglish;${CASE}/english.txt;-d;wgerman;${CASE}/german.txt"
         "3 words; 0 lines skipped that could not be converted; 2 words left out that one of them gives with a letter deleted"
         "and;band;sites")
left_out(old "-l;wold;${CASE}/old.txt;-x;wnew;${CASE}/new.txt"
         "2 words; 0 lines skipped that could not be converted; 1 words left out that a list of left-out words holds"
         "da\\ss@;mu\\ss@")
execute_process(COMMAND ${CONVERTER} -o missing.words -l wold ${CASE}/old.txt
                        -n wnosuch ${CASE}/nosuch.txt
                WORKING_DIRECTORY "${WORK}" RESULT_VARIABLE status OUTPUT_VARIABLE out)
expect("status with a missing list of left-out words" "1" "${status}")
expect("console with a missing list of left-out words"
       "could not open ${CASE}/nosuch.txt: install the Debian package wnosuch\n" "${out}")
if(EXISTS "${WORK}/missing.words")
  string(APPEND failed "missing.words was written although a list is missing\n")
endif()
execute_process(COMMAND ${CONVERTER} -o nothing.words -x wnew ${CASE}/new.txt
                WORKING_DIRECTORY "${WORK}" RESULT_VARIABLE status OUTPUT_VARIABLE out)
expect("status with left-out words alone" "2" "${status}")

if(NOT failed STREQUAL "")
  message(FATAL_ERROR "${failed}")
endif()
