# Every third-party library comes from a Debian package (see scripts/setup.sh).
include(${CMAKE_CURRENT_LIST_DIR}/gameclientDependencies.cmake)
if(GAME_BUILD_TESTS)
  find_package(GTest REQUIRED)
endif()
if(GAME_BUILD_BENCH)
  find_package(benchmark REQUIRED)
endif()
