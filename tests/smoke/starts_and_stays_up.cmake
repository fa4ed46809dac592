# Runs PROGRAM for a few seconds: a QML load failure exits at once with status 1, a healthy start
# is still running when the timeout ends it.
execute_process(COMMAND timeout 4 ${PROGRAM} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 124)
  message(FATAL_ERROR "velumo exited early with ${rc}\n${out}\n${err}")
endif()
if(err MATCHES "qrc:|QQmlApplicationEngine failed")
  message(FATAL_ERROR "velumo reported QML errors:\n${err}")
endif()
