# Runs the counting build of the checker (TRAIN) on the training texts beside this file, as
# authors run it: a first check that collects every word, the list image of what it
# collected, checks with the image and with the word list, a merge, and suggestions. The
# counts that the runs leave in DIR/counted are then named as the objects of USED_OBJECTS look
# for them, in DIR/use; DIR/profile.stamp is written last.
foreach(v TRAIN DIR SOURCE_DIR USED_OBJECTS)
  if(NOT DEFINED ${v})
    message(FATAL_ERROR "train.cmake: ${v} is not set")
  endif()
endforeach()

set(TRAINING_DIR ${CMAKE_CURRENT_LIST_DIR})
file(REMOVE_RECURSE ${DIR}/counted ${DIR}/use ${DIR}/work)
file(MAKE_DIRECTORY ${DIR}/counted ${DIR}/use ${DIR}/work)
set(work ${DIR}/work)

# Each text a hundred times over, so that the scanning, and not the start, is what counts.
function(repeated name)
  file(READ ${TRAINING_DIR}/${name}.tex text)
  string(REPEAT "${text}" 100 many)
  file(WRITE ${work}/${name}.tex "${many}")
endfunction()

function(train)
  execute_process(COMMAND ${TRAIN} ${ARGN} WORKING_DIRECTORY ${work}
                  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "training run ${ARGN} ended with ${status}:\n${out}")
  endif()
endfunction()

foreach(pair english:Spelvane.inf german:german.inf)
  string(REPLACE ":" ";" pair ${pair})
  list(GET pair 0 name)
  list(GET pair 1 info)
  set(info ${SOURCE_DIR}/data/${info})
  repeated(${name})
  train(-c -i ${info} -o ${name}.out -l ${name}.twl ${name}.tex)
  train(-b ${name}.svi ${name}.twl)
  train(-c -n -u -i ${info} -o ${name}.out ${name}.tex ${name}.svi)
  train(-c -i ${info} -o ${name}.out -l again.twl ${name}.tex ${name}.twl)
  train(-c -n -u -P -C -i ${info} -o ${name}.out ${name}.tex ${name}.svi)
endforeach()
train(-m -l merged.twl english.twl german.twl)
# Suggestions (-s) for the English text's words, of which the German list knows few.
file(COPY_FILE ${TRAINING_DIR}/english.tex ${work}/once.tex)
train(-c -n -s -i ${SOURCE_DIR}/data/Spelvane.inf -o once.out once.tex german.twl)

# A count file is named after its object: the path with every / made a #.
string(REPLACE "/" "#" used ${USED_OBJECTS})
file(GLOB counted ${DIR}/counted/*.gcda)
foreach(file ${counted})
  get_filename_component(name ${file} NAME)
  if(name MATCHES "#checker#([^#]+)\\.gcda$")
    file(COPY_FILE ${file} "${DIR}/use/${used}#${CMAKE_MATCH_1}.gcda")
  endif()
endforeach()
# The message table is a library of its own, shared with Jobforge, and compiled without counts.
file(GLOB sources ${SOURCE_DIR}/checker/*.cpp)
# compounds.cpp is linked into the checker once an info-file keyword asks for compounds; until
# then no training run reaches it.
list(FILTER sources EXCLUDE REGEX "/(main|messages|compounds)\\.cpp$")
# The project module is not called by the checker yet: its objects are not linked into the
# counting build, so they leave no counts. Once the scanner calls it, this line can go.
list(FILTER sources EXCLUDE REGEX "/project[a-z_]*\\.cpp$")
foreach(source ${sources})
  get_filename_component(name ${source} NAME)
  if(NOT EXISTS "${DIR}/use/${used}#${name}.gcda")
    message(FATAL_ERROR "training left no counts for ${name}")
  endif()
endforeach()
file(TOUCH ${DIR}/profile.stamp)
