# Shared compile settings and helpers for the layer and subsystem targets.
add_library(game_options INTERFACE)
target_compile_options(game_options INTERFACE -Wall -Wextra -Wpedantic -Wno-missing-field-initializers)
if(GAME_WERROR)
  target_compile_options(game_options INTERFACE -Werror)
endif()
if(GAME_SANITIZE STREQUAL "address")
  target_compile_options(game_options INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  target_link_options(game_options INTERFACE -fsanitize=address,undefined)
elseif(GAME_SANITIZE STREQUAL "thread")
  # GCC's flow analysis under -fsanitize=thread at -O2 reports uninitialised
  # std::optional payloads that are never read; keep the warning off there.
  target_compile_options(game_options INTERFACE -fsanitize=thread -fno-omit-frame-pointer -Wno-maybe-uninitialized)
  target_link_options(game_options INTERFACE -fsanitize=thread)
endif()

# game_library(<target> DEPS <targets...>)
# One static library per layer / subsystem; sources are every .cpp below the
# folder, so adding a class never touches a CMake file.
function(game_library name)
  cmake_parse_arguments(A "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT srcs)
    set(stub ${CMAKE_CURRENT_BINARY_DIR}/${name}_empty.cpp)
    file(WRITE ${stub} "// no sources yet\n")
    set(srcs ${stub})
  endif()
  add_library(${name} STATIC ${srcs})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC game_options ${A_DEPS})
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
