# Shared compile settings and helpers for the layer and subsystem targets.
include(GNUInstallDirs)
add_library(game_options INTERFACE)
target_compile_options(game_options INTERFACE -Wall -Wextra -Wpedantic -Wno-missing-field-initializers)
if(GAME_WERROR)
  target_compile_options(game_options INTERFACE -Werror)
endif()
# The objects' own operator delete hands on the global sized forms, which
# clang declares only with sized deallocation on (GCC has it on by default).
if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  target_compile_options(game_options INTERFACE $<$<COMPILE_LANGUAGE:CXX>:-fsized-deallocation>)
endif()
if(GAME_FUZZ)
  # Every library is built with libFuzzer's coverage and the sanitizers, so
  # the fuzzer sees (and steers by) the code under test, not only the
  # target's own file; the targets link the fuzzer itself (fuzz/).
  # clang 14 cannot compile a coroutine (engine::Task and every function that
  # returns one) with the coverage and UBSan's function-type check together
  # ("Cannot represent a difference across sections"): that one check is off.
  target_compile_options(game_options INTERFACE -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize=function
                                                -fno-omit-frame-pointer)
  target_link_options(game_options INTERFACE -fsanitize=address,undefined)
elseif(GAME_SANITIZE STREQUAL "address")
  target_compile_options(game_options INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  target_link_options(game_options INTERFACE -fsanitize=address,undefined)
elseif(GAME_SANITIZE STREQUAL "thread")
  # GCC's flow analysis under -fsanitize=thread at -O2 reports uninitialised
  # std::optional payloads that are never read; keep the warning off there.
  target_compile_options(game_options INTERFACE -fsanitize=thread -fno-omit-frame-pointer -Wno-maybe-uninitialized)
  target_link_options(game_options INTERFACE -fsanitize=thread)
endif()
# Exported only as a link dependency (its sanitizer link flags); its compile
# flags never reach a program that links the installed libraries.
install(TARGETS game_options EXPORT gameclientTargets)

# game_library(<target> DEPS <targets...>)
# One static library per layer / subsystem; sources are every .cpp below the
# folder, so adding a class never touches a CMake file.
#
# Each target sees only the headers of itself and of what it links: its folder
# is published under an include root of its own (build/include/<target>/,
# holding a link to the folder at its path below src/), and that root travels
# to the targets that link it. An include against the layering is then a
# missing file at compile time.
function(game_library name)
  cmake_parse_arguments(A "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT srcs)
    message(FATAL_ERROR "${name}: ${CMAKE_CURRENT_SOURCE_DIR} holds no sources")
  endif()
  add_library(${name} STATIC ${srcs})
  game_publish_headers(${name} PUBLIC)
  # The warning flags are the project's own: a program that links an
  # installed library compiles with its own.
  target_link_libraries(${name} PRIVATE game_options)
  target_link_libraries(${name} PUBLIC ${A_DEPS})
  game_install_target(${name})
endfunction()

# game_headers(<target> DEPS <targets...>)
# A folder of headers only (no sources): an interface target with its own
# include root.
function(game_headers name)
  cmake_parse_arguments(A "" "" "DEPS" ${ARGN})
  add_library(${name} INTERFACE)
  game_publish_headers(${name} INTERFACE)
  target_link_libraries(${name} INTERFACE ${A_DEPS})
  game_install_target(${name})
endfunction()

# Installed with `cmake --install`: the library into lib/, its headers below
# include/gameclient/ at their path below src/ (so "engine/Log.h" and
# "system/lua/CLuaManager.h" read the same), and the target into the CMake
# package (find_package(gameclient) gives gameclient::<target>).
function(game_install_target name)
  file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR}/src ${CMAKE_CURRENT_SOURCE_DIR})
  install(TARGETS ${name} EXPORT gameclientTargets ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR})
  install(DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/ DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/gameclient/${rel}
          FILES_MATCHING PATTERN "*.h" PATTERN "CMakeFiles" EXCLUDE)
endfunction()

function(game_publish_headers name scope)
  file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR}/src ${CMAKE_CURRENT_SOURCE_DIR})
  set(root ${PROJECT_BINARY_DIR}/include/${name})
  get_filename_component(parent ${root}/${rel} DIRECTORY)
  file(MAKE_DIRECTORY ${parent})
  if(NOT IS_SYMLINK ${root}/${rel})
    file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR} ${root}/${rel} SYMBOLIC)
  endif()
  target_include_directories(${name} ${scope} $<BUILD_INTERFACE:${root}>
                             $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}/gameclient>)
endfunction()

# game_test(<target> DIR <folder> DEPS <targets...>)
# One GoogleTest executable per test folder; each test case is its own CTest
# entry so `ctest -R` picks single tests.
function(game_test name)
  cmake_parse_arguments(A "" "DIR" "DEPS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${A_DIR}/*.cpp)
  if(NOT srcs)
    return()
  endif()
  add_executable(${name} ${srcs})
  target_link_libraries(${name} PRIVATE game_options test_support ${A_DEPS} GTest::gmock GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE
    GAME_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    GAME_PEERS_DIR="${PROJECT_SOURCE_DIR}/tests/peers")
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
    PROPERTIES LABELS "${name}" TIMEOUT 120)
endfunction()
