# Builds one probe target and checks the outcome:
#   -DBUILD_DIR=... -DTARGET=... -DEXPECT=pass|missing-header
execute_process(COMMAND ${CMAKE_COMMAND} --build ${BUILD_DIR} --target ${TARGET}
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(EXPECT STREQUAL "pass")
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${TARGET} should build:\n${out}${err}")
  endif()
else()
  if(rc EQUAL 0)
    message(FATAL_ERROR "${TARGET} built, but it includes a header against the layering")
  endif()
  if(NOT "${out}${err}" MATCHES "system/core/settings/GlobalPath.h: No such file or directory")
    message(FATAL_ERROR "${TARGET} failed for another reason than the hidden header:\n${out}${err}")
  endif()
endif()
