# The shipped lists of the languages hold the words they are made for and leave out those that
# would hide a typo.
#   -DLISTS=<the folder of the built word lists>
cmake_minimum_required(VERSION 3.20)
set(failed "")

# Every word of `held` is a word of the list, no word of `left_out` is.
function(expect_words list held left_out)
  set(file "${LISTS}/${list}.twl")
  if(NOT EXISTS "${file}")
    string(APPEND failed "${list}.twl was not built\n")
    set(failed "${failed}" PARENT_SCOPE)
    return()
  endif()
  set(all ${held} ${left_out})
  string(REPLACE ";" "|" any "${all}")
  string(REPLACE "\\" "\\\\" any "${any}")
  file(STRINGS "${file}" lines REGEX "^(${any})\t")
  set(found "")
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "\t.*" "" word "${line}")
    list(APPEND found "${word}")
  endforeach()
  foreach(word IN LISTS held)
    if(NOT word IN_LIST found)
      string(APPEND failed "${list}.twl lacks ${word}\n")
    endif()
  endforeach()
  foreach(word IN LISTS left_out)
    if(word IN_LIST found)
      string(APPEND failed "${list}.twl holds ${word}\n")
    endif()
  endforeach()
  set(failed "${failed}" PARENT_SCOPE)
endfunction()

# Rare words of every field; the plural of a word of english.twl. Left out: the words of
# english.twl, and rare words one edit away from one of them (herbivore, vowels, otologies).
expect_words(english-extra "amplicon;hadronic;homotopy;breakpoint;feedbacks"
             "the;feedback;herbivory;voxels;ontologies")
# English words of every kind, also short ones; left out: what a German word gives with a
# letter deleted (Seite, Rolle, Inhalte, jeweils).
expect_words(english-in-german "and;workarounds;tasks;overlap;framework"
             "site;role;inhale;jewels")
# The old spellings, not the new ones of german.twl.
expect_words(german-old "da\\ss@;mu\\ss@;einflu\\ss@;\\\"u@berl\\\"a@\\ss@t" "dass;muss;einfluss")

if(NOT failed STREQUAL "")
  message(FATAL_ERROR "${failed}")
endif()
