# Runs protogen into a folder whose last temporary file cannot be written: it must fail and leave
# the old generated files exactly as they were (no mix of old and new).
#   cmake -DPROTOGEN=<exe> -DSCHEMA=<schema> -DWORK=<folder> -P AllOrNone.cmake
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
foreach(f T.h T.cpp P.h P.cpp)
  file(WRITE "${WORK}/${f}" "old ${f}\n")
endforeach()
file(MAKE_DIRECTORY "${WORK}/P.cpp.tmp")  # a folder where the last temporary would go
execute_process(COMMAND "${PROTOGEN}" "${SCHEMA}" T P "${WORK}" gen RESULT_VARIABLE result)
if(result EQUAL 0)
  message(FATAL_ERROR "protogen succeeded although it could not write every file")
endif()
foreach(f T.h T.cpp P.h P.cpp)
  file(READ "${WORK}/${f}" text)
  if(NOT text STREQUAL "old ${f}\n")
    message(FATAL_ERROR "${f} was replaced by a run that failed")
  endif()
endforeach()
foreach(f T.h.tmp T.cpp.tmp P.h.tmp)
  if(EXISTS "${WORK}/${f}")
    message(FATAL_ERROR "${f} was left behind")
  endif()
endforeach()
