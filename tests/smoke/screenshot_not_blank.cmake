# Renders one screenshot and checks it: the right size, not blank, no QML errors on the way.
get_filename_component(dir ${FILE} DIRECTORY)
file(MAKE_DIRECTORY ${dir})
file(REMOVE ${FILE})
# EXTRA: further arguments, e.g. "--folder samples --open detail".
separate_arguments(extra UNIX_COMMAND "${EXTRA}")
execute_process(COMMAND ${SHOT} ${FILE} --size ${SIZE} --theme ${THEME} ${extra}
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "velumo-screenshot failed (${rc}):\n${out}\n${err}")
endif()
if(err MATCHES "qrc:")
  message(FATAL_ERROR "QML errors while rendering:\n${err}")
endif()
execute_process(COMMAND ${CHECK} ${FILE} ${SIZE} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${FILE}: ${out}${err}")
endif()
