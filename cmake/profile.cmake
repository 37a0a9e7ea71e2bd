# The optimised build with the counts of training runs. A counting build of this project
# (profile/build: the same sources and object names, compiled with -fprofile-generate) checks
# the training texts of tools/training; the objects of spelvane_core are then compiled with
# what it counted. The counts are kept under the names that those objects look for, in
# profile/use, and every object waits for profile/profile.stamp.
set(SPELVANE_PROFILE_DIR ${PROJECT_BINARY_DIR}/profile)
set(counting_build ${SPELVANE_PROFILE_DIR}/build)
file(GLOB checker_files CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/checker/*.cpp
     ${PROJECT_SOURCE_DIR}/checker/*.h)
add_custom_command(
  OUTPUT ${SPELVANE_PROFILE_DIR}/profile.stamp
  COMMAND ${CMAKE_COMMAND} -S ${PROJECT_SOURCE_DIR} -B ${counting_build} -G ${CMAKE_GENERATOR}
          -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_COMPILER=${CMAKE_CXX_COMPILER}
          -DCMAKE_CXX_FLAGS=${CMAKE_CXX_FLAGS} -DCMAKE_CXX_FLAGS_RELEASE=${CMAKE_CXX_FLAGS_RELEASE}
          -DSPELVANE_TESTS=OFF -DSPELVANE_PROFILE=OFF
          -DSPELVANE_COUNT_INTO=${SPELVANE_PROFILE_DIR}/counted
  COMMAND ${CMAKE_COMMAND} --build ${counting_build} --target Spelvane
  COMMAND ${CMAKE_COMMAND} -DTRAIN=${counting_build}/Spelvane -DDIR=${SPELVANE_PROFILE_DIR}
          -DSOURCE_DIR=${PROJECT_SOURCE_DIR}
          -DUSED_OBJECTS=${PROJECT_BINARY_DIR}/CMakeFiles/spelvane_core.dir/checker
          -P ${PROJECT_SOURCE_DIR}/tools/training/train.cmake
  DEPENDS ${checker_files} ${PROJECT_SOURCE_DIR}/CMakeLists.txt
          ${PROJECT_SOURCE_DIR}/tools/training/train.cmake
          ${PROJECT_SOURCE_DIR}/tools/training/english.tex
          ${PROJECT_SOURCE_DIR}/tools/training/german.tex
          ${PROJECT_SOURCE_DIR}/data/Spelvane.inf ${PROJECT_SOURCE_DIR}/data/german.inf
  COMMENT "Training the checker for the optimised build" VERBATIM)
add_custom_target(spelvane_profile DEPENDS ${SPELVANE_PROFILE_DIR}/profile.stamp)

target_compile_options(spelvane_core PRIVATE -fprofile-use=${SPELVANE_PROFILE_DIR}/use
                                             -fprofile-partial-training -Wno-missing-profile)
get_target_property(core_sources spelvane_core SOURCES)
set_source_files_properties(${core_sources} PROPERTIES
                            OBJECT_DEPENDS ${SPELVANE_PROFILE_DIR}/profile.stamp)
add_dependencies(spelvane_core spelvane_profile)
